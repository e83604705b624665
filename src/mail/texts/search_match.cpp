/*
 * Decides in memory whether one message answers a search. The scope is checked first; then every
 * clause must hold, and a clause holds as soon as one of its terms matches. A term is tested
 * plainly before its exclusion flag is applied. Search texts must arrive already folded, because
 * only the message's side is folded here.
 */
#include "mail/texts/search_match.h"

#include "core/text_folding.h"
#include "store/records/mail_vocabulary.h"

#include <algorithm>

namespace fenro {
namespace {

namespace folder = vocabulary::folder;
namespace screening = vocabulary::screening;

// A missing text matches nothing, not even an empty search text, which a present but empty text
// does contain.
bool holds(const std::optional<QString>& text, const QString& folded)
{
    return text && foldCase(*text).contains(folded);
}

bool holds(const QString& text, const QString& folded)
{
    return foldCase(text).contains(folded);
}

bool fromMatches(const StoredMessage& message, const QString& text)
{
    return holds(message.fromAddress, text) || holds(message.fromDisplay, text);
}

bool anyHolds(const std::vector<QString>& addresses, const QString& folded)
{
    return std::any_of(addresses.begin(), addresses.end(),
                       [&](const QString& address) { return holds(address, folded); });
}

bool wordsMatch(const SearchedMessage& searched, const QString& text)
{
    const StoredMessage& message = searched.message;
    // The body is the costliest text to fold, so it comes last, and without one only the sender,
    // subject and preview are searched.
    return fromMatches(message, text) || holds(message.subject, text) || holds(message.preview, text)
        || (searched.body != nullptr && holds(searched.body->plainText, text));
}

bool filenameMatches(const SearchedMessage& searched, const QString& text)
{
    return searched.attachments != nullptr
        && std::any_of(searched.attachments->begin(), searched.attachments->end(),
                       [&](const MailAttachment& attachment) { return holds(attachment.filename, text); });
}

bool termHolds(const SearchTerm& term, const SearchedMessage& searched)
{
    const StoredMessage& message = searched.message;
    switch (term.kind) {
    case SearchTermKind::words:
        return wordsMatch(searched, term.text);
    case SearchTermKind::from:
        return fromMatches(message, term.text);
    case SearchTermKind::to:
        return anyHolds(message.to, term.text);
    case SearchTermKind::cc:
        return anyHolds(message.cc, term.text);
    case SearchTermKind::subject:
        return holds(message.subject, term.text);
    case SearchTermKind::filename:
        return filenameMatches(searched, term.text);
    case SearchTermKind::hasAttachment:
        // A null list counts the same as an empty one, so the excluded term matches a message
        // passed in without attachments.
        return searched.attachments != nullptr && !searched.attachments->empty();
    case SearchTermKind::unread:
        return !message.isRead;
    case SearchTermKind::read:
        return message.isRead;
    case SearchTermKind::starred:
        return message.isStarred;
    case SearchTermKind::snoozed:
        return searched.folder == folder::snoozed;
    case SearchTermKind::sentBefore:
        // An undated message fails both time terms, and so matches either one when it is excluded.
        // The two bounds meet without overlap: a message sent exactly at `term.time` counts as
        // since, not before.
        return message.sentAt && *message.sentAt < term.time;
    case SearchTermKind::sentSince:
        return message.sentAt && *message.sentAt >= term.time;
    }
    return false;
}

bool termMatches(const SearchTerm& term, const SearchedMessage& searched)
{
    // Works as an exclusive or: for a read message the `unread` test gives false, which matches
    // only if the term is excluded.
    return termHolds(term, searched) != term.excluded;
}

bool inFolder(const SearchedMessage& searched, const QString& name)
{
    // The folder alone is not enough: a pending or blocked message is not found under its folder's
    // scope.
    return searched.message.screeningState == screening::accepted && searched.folder == name;
}

bool inScope(SearchScope scope, const SearchedMessage& searched)
{
    switch (scope) {
    case SearchScope::everywhere:
        return searched.message.screeningState == screening::accepted && searched.folder != folder::trash;
    case SearchScope::inbox:
        return inFolder(searched, folder::inbox);
    case SearchScope::archive:
        return inFolder(searched, folder::archive);
    case SearchScope::sent:
        return inFolder(searched, folder::sent);
    case SearchScope::trash:
        return inFolder(searched, folder::trash);
    case SearchScope::snoozed:
        return inFolder(searched, folder::snoozed);
    case SearchScope::screening:
        // Goes by the screening state whatever the folder. Blocked mail is not pending either, so
        // `anywhere` is the only scope that finds it.
        return searched.message.screeningState == screening::pending;
    case SearchScope::anywhere:
        return true;
    }
    return false;
}

}  // namespace

bool matchesSearch(const MessageQuery& query, const SearchedMessage& searched)
{
    // A query without clauses matches everything in scope, since `all_of` is true for an empty
    // range, while a clause without terms matches nothing, since `any_of` is false for one.
    return inScope(query.scope, searched)
        && std::all_of(query.clauses.begin(), query.clauses.end(), [&](const SearchClause& clause) {
               return std::any_of(clause.anyOf.begin(), clause.anyOf.end(),
                                  [&](const SearchTerm& term) { return termMatches(term, searched); });
           });
}

}  // namespace fenro
