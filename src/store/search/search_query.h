#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// How many results a search shows at first, and how many more each page adds.
inline constexpr int searchPageSize = 50;

// What one term of a search asks of a message.
enum class SearchTermKind {
    words,          // the text in the sender, subject, preview or body
    from,           // the text in the sender's address or name
    to,             // the text in an address of the To header
    cc,             // the text in an address of the Cc header
    subject,        // the text in the subject
    filename,       // the text in an attachment's file name
    hasAttachment,  // at least one attachment
    unread,
    read,
    starred,
    snoozed,
    sentBefore,  // dated before `time`
    sentSince,   // dated at or after `time`
};

// One term; `text` is folded as the stores fold what they search.
struct SearchTerm {
    SearchTermKind kind = SearchTermKind::words;
    QString text{};
    QDateTime time{};
    bool excluded = false;  // "-term": the message must not match it

    bool operator==(const SearchTerm&) const = default;
};

// Terms joined by OR: a message matches when it matches any of them.
struct SearchClause {
    std::vector<SearchTerm> anyOf{};

    bool operator==(const SearchClause&) const = default;
};

// Where a search looks. `everywhere` is accepted mail in every folder but
// the trash; `anywhere` is every message, the trash and screening included.
enum class SearchScope { everywhere, inbox, archive, sent, trash, snoozed, screening, anywhere };

// A parsed search: a message matches when it lies in the scope and matches
// every clause.
struct MessageQuery {
    std::vector<SearchClause> clauses{};
    SearchScope scope = SearchScope::everywhere;
    bool scopeGiven = false;  // whether the text named the scope with in:

    bool operator==(const MessageQuery&) const = default;
};

// A search text read into a query, or the reason it cannot be read.
struct ParsedSearch {
    MessageQuery query{};
    QString error{};  // empty when the text was read

    bool ok() const { return error.isEmpty(); }
};

// Reads the search language: words in any order, "quoted phrases", -term to
// exclude, OR between terms, and the operators from:, to:, cc:, subject:, filename:,
// has:attachment, is:unread|read|starred|snoozed, in:<folder>, before: and
// after: (YYYY-MM-DD or YYYY/MM/DD, local days) and older_than: and
// newer_than: (7d, 2m, 1y, counted back from `now`).
ParsedSearch parseSearch(const QString& text, const QDateTime& now);

// Whether the query asks for nothing: no clause and no scope.
bool isBlank(const MessageQuery& query);

// The texts a message was found by, for highlighting: the folded texts of
// the terms that are not excluded.
std::vector<QString> matchedTexts(const MessageQuery& query);

}  // namespace fenro
