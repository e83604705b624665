#include "mail/gmail/gmail_provider.h"

#include "core/logging/log.h"
#include "parsers/json_fields.h"
#include "mail/composing/mime_message_builder.h"
#include "mail/gmail/gmail_codec.h"
#include "mail/provider/provider_errors.h"
#include "mail/provider/sync_cursor_keys.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace fenro {

namespace {

const QString inboxLabel = QStringLiteral("INBOX");
const QString unreadLabel = QStringLiteral("UNREAD");
const QString starredLabel = QStringLiteral("STARRED");
const QString spamLabel = QStringLiteral("SPAM");
const QString trashLabel = QStringLiteral("TRASH");

using Json = nlohmann::ordered_json;

constexpr int invalidRequest = 400;

// The header that carries the outbox's Message-ID of a sent message.
const QByteArray outboxIdHeader = "X-Outbox-Message-ID";
// How many of the latest sent messages a send check reads.
constexpr int recentSentChecked = 25;

// What the history asks of one message, the latest record winning.
struct HistoryAction {
    enum class Kind { fetch, update, remove } kind = Kind::fetch;
    ServerMessageState state{};
};

// Folds the history records into one action per message, in the order the
// messages first appear.
class HistoryFold {
public:
    void add(const Json& record)
    {
        forEachMessage(record, "messagesAdded", [this](const Json& message, const Json&) { added(message); });
        forEachMessage(record, "messagesDeleted", [this](const Json& message, const Json&) {
            set(json::requiredText(message, "id"), {.kind = HistoryAction::Kind::remove});
        });
        forEachMessage(record, "labelsAdded", [this](const Json& message, const Json&) { relabelled(message, false); });
        forEachMessage(record, "labelsRemoved", [this](const Json& message, const Json& change) {
            relabelled(message, leftDraftsOrSpam(change));
        });
    }

    void writeTo(SyncResult& result) const
    {
        for (const QString& id : order_) {
            const HistoryAction& action = actions_.value(id);
            switch (action.kind) {
            case HistoryAction::Kind::fetch:
                result.changedIds.push_back(id);
                break;
            case HistoryAction::Kind::update:
                result.stateChanges.push_back({.remoteId = id, .state = action.state});
                break;
            case HistoryAction::Kind::remove:
                result.removedIds.push_back(id);
                break;
            }
        }
    }

private:
    template <typename Visit>
    static void forEachMessage(const Json& record, const char* key, const Visit& visit)
    {
        const auto entries = record.find(key);
        if (entries == record.end() || !entries->is_array())
            return;
        for (const Json& entry : *entries)
            visit(json::requiredObject(entry, "message"), entry);
    }

    static bool leftDraftsOrSpam(const Json& change)
    {
        const auto labels = change.find("labelIds");
        if (labels == change.end() || !labels->is_array())
            return false;
        return std::find(labels->begin(), labels->end(), "SPAM") != labels->end()
               || std::find(labels->begin(), labels->end(), "DRAFT") != labels->end();
    }

    void added(const Json& message)
    {
        if (GmailCodec::stateOfLabels(message))
            set(json::requiredText(message, "id"), {.kind = HistoryAction::Kind::fetch});
    }

    // A message that comes out of Drafts or Spam is new locally and fetched;
    // one that goes into either leaves; any other change only updates it.
    void relabelled(const Json& message, bool cameOut)
    {
        const QString id = json::requiredText(message, "id");
        const auto state = GmailCodec::stateOfLabels(message);
        if (!state) {
            set(id, {.kind = HistoryAction::Kind::remove});
        } else if (cameOut) {
            set(id, {.kind = HistoryAction::Kind::fetch});
        } else if (!fetches(id)) {
            // A message about to be fetched comes with its newest state.
            set(id, {.kind = HistoryAction::Kind::update, .state = *state});
        }
    }

    bool fetches(const QString& id) const
    {
        const auto found = actions_.constFind(id);
        return found != actions_.constEnd() && found->kind == HistoryAction::Kind::fetch;
    }

    void set(const QString& id, HistoryAction action)
    {
        if (!actions_.contains(id))
            order_.push_back(id);
        actions_.insert(id, action);
    }

    std::vector<QString> order_;
    QHash<QString, HistoryAction> actions_;
};

qint64 integerAt(const SyncCursorData& cursor, const char* key)
{
    return json::truncatedInteger(json::optionalNumber(cursor.values, key).value_or(0));
}

bool listing(const SyncCursorData& cursor)
{
    return cursor.values.contains(cursorKey::listPageToken) || cursor.values.contains(cursorKey::listLabel);
}

// Where the listing goes after a page that ended with `nextPageToken`: the
// next page; after the last page outside Spam and Trash, the Trash; after
// the Trash, nowhere.
void advanceListing(nlohmann::ordered_json& cursor, const std::optional<QString>& nextPageToken)
{
    const bool inTrash = cursor.contains(cursorKey::listLabel);
    cursor.erase(cursorKey::listPageToken);
    if (nextPageToken)
        cursor[cursorKey::listPageToken] = json::text(*nextPageToken);
    else if (inTrash)
        cursor.erase(cursorKey::listLabel);
    else
        cursor[cursorKey::listLabel] = json::text(trashLabel);
}

MailMessage messageOf(const Json& message)
{
    const GmailMessageMeta meta = GmailCodec::parseMetadata(message);
    const GmailBody body = GmailCodec::parseBody(message);
    const GmailThreading threading = GmailCodec::parseThreading(message);
    return MailMessage{
        .remoteId = meta.id,
        .fromAddress = meta.fromAddress,
        .fromName = meta.fromName,
        .subject = meta.subject,
        .plainText = body.plainText,
        .html = body.html,
        .date = meta.date,
        .to = threading.to,
        .cc = threading.cc,
        .rfcMessageId = threading.rfcMessageId,
        .rfcReferences = threading.rfcReferences,
        .attachments = GmailCodec::parseAttachments(message),
        .threadId = json::optionalText(message, "threadId"),
        .serverState = GmailCodec::stateOfLabels(message).value_or(ServerMessageState{}),
        .mailingList = GmailCodec::parseMailingList(message),
    };
}

void setListingProgress(SyncResult& result)
{
    const qint64 total = integerAt(result.cursor, cursorKey::total);
    const qint64 listed = integerAt(result.cursor, cursorKey::listed);
    result.hasMore = listing(result.cursor);
    result.progress = SyncProgress{.stored = result.hasMore ? listed : std::max(listed, total), .total = total};
}

}  // namespace

GmailProvider::GmailProvider(std::unique_ptr<GmailApi> api)
    : api_(std::move(api))
{
}

QCoro::Task<SyncResult> GmailProvider::synchronize(SyncCursorData cursor)
{
    if (!json::optionalText(cursor.values, cursorKey::historyId))
        co_return co_await startListing();
    std::optional<SyncResult> result;
    try {
        result = co_await historySync(cursor);
    } catch (const GmailHistoryExpired&) {
        // Listing again refills the mailbox; what is stored stays until then.
        qCInfo(logGmail) << "history expired; listing the mailbox again";
    }
    if (!result)
        co_return co_await startListing();
    if (listing(result->cursor))
        co_await continueListing(*result);
    co_return std::move(*result);
}

QCoro::Task<SyncResult> GmailProvider::startListing()
{
    const auto profile = co_await api_->getProfile();
    SyncResult result;
    result.cursor.values[cursorKey::historyId] = json::text(json::requiredText(profile, "historyId"));
    result.cursor.values[cursorKey::listed] = 0;
    result.cursor.values[cursorKey::total] = json::truncatedInteger(json::optionalNumber(profile, "messagesTotal").value_or(0));
    co_await continueListing(result);
    co_return result;
}

QCoro::Task<> GmailProvider::continueListing(SyncResult& result)
{
    Json& cursor = result.cursor.values;
    const auto label = json::optionalText(cursor, cursorKey::listLabel);
    const auto pageToken = json::optionalText(cursor, cursorKey::listPageToken);
    std::optional<GmailIdPage> listed;
    try {
        listed = co_await api_->listMessageIds(label, pageToken);
    } catch (const GmailApiException& error) {
        // A page token kept from an earlier pass can be refused ("Invalid
        // pageToken"): the listing of this label starts again.
        if (error.statusCode() != invalidRequest || !pageToken)
            throw;
        qCInfo(logGmail) << "listing page token refused; listing again from the first page";
    }
    if (!listed)
        listed = co_await api_->listMessageIds(label, std::nullopt);
    GmailIdPage page = std::move(*listed);
    cursor[cursorKey::listed] = integerAt(result.cursor, cursorKey::listed) + qint64(page.ids.size());
    advanceListing(cursor, page.nextPageToken);
    result.changedIds.insert(result.changedIds.end(), page.ids.begin(), page.ids.end());
    setListingProgress(result);
}

QCoro::Task<SyncResult> GmailProvider::historySync(SyncCursorData cursor)
{
    HistoryFold fold;
    std::optional<QString> pageToken;
    const QString startId = json::requiredText(cursor.values, cursorKey::historyId);
    // The next step starts at the mailbox's history id from before the
    // pages are read: a change that lands while they are read is read again
    // next time rather than skipped.
    const auto profile = co_await api_->getProfile();
    const QString historyId = json::optionalText(profile, "historyId").value_or(startId);
    do {
        // Every page answers the same start id.
        const GmailHistoryPage page = co_await api_->listHistory(startId, pageToken);
        for (const auto& record : page.history)
            fold.add(record);
        pageToken = page.nextPageToken;
    } while (pageToken);
    SyncResult result{.cursor = std::move(cursor)};
    result.cursor.values[cursorKey::historyId] = json::text(historyId);
    fold.writeTo(result);
    setListingProgress(result);
    co_return result;
}

QCoro::Task<std::vector<MailMessage>> GmailProvider::fetchMessages(std::vector<QString> remoteIds)
{
    const auto resources = co_await api_->getMessagesFull(std::move(remoteIds));
    std::vector<MailMessage> messages;
    for (const auto& resource : resources) {
        if (!resource)
            continue;
        MailMessage message = messageOf(*resource);
        // Only drafts and spam come back without a local folder.
        if (message.serverState.folder)
            messages.push_back(std::move(message));
    }
    co_return messages;
}

QCoro::Task<MailMessage> GmailProvider::fetchMessage(QString remoteId)
{
    const Json message = co_await api_->getMessageFull(remoteId);
    co_return messageOf(message);
}

QCoro::Task<> GmailProvider::send(DraftMessage draft)
{
    const auto profile = co_await api_->getProfile();
    QByteArray message = buildOutgoingMessage(draft, json::requiredText(profile, "emailAddress"), BccHeader::written);
    // Gmail may give a message sent through its API a Message-ID of its own:
    // this header keeps the one the outbox knows it by.
    if (draft.rfcMessageId)
        message.prepend(outboxIdHeader + ": " + headerSafe(*draft.rfcMessageId).toUtf8() + "\r\n");
    co_await api_->sendMessage(std::move(message), draft.threadRemoteId);
}

QCoro::Task<bool> GmailProvider::hasSentMessage(QString rfcMessageId)
{
    // The search operator takes the Message-ID without its angle brackets.
    static const QRegularExpression brackets(QStringLiteral("^\\s*<|>\\s*$"));
    const QString bare = QString(rfcMessageId).remove(brackets);
    if (co_await api_->anyMessageMatches(QStringLiteral("in:sent rfc822msgid:") + bare))
        co_return true;
    // A message whose Message-ID Gmail replaced is found by the outbox's own
    // header among the latest sent mail.
    const auto recent = co_await api_->messagesMatching(QStringLiteral("in:sent newer_than:7d"), recentSentChecked);
    for (const QString& id : recent) {
        const auto values = co_await api_->headerValues(id, QString::fromLatin1(outboxIdHeader));
        if (std::find(values.begin(), values.end(), rfcMessageId.trimmed()) != values.end())
            co_return true;
    }
    co_return false;
}

QCoro::Task<> GmailProvider::markRead(QString remoteId, bool read)
{
    if (read)
        return api_->modifyLabels(remoteId, {}, {unreadLabel});
    return api_->modifyLabels(remoteId, {unreadLabel}, {});
}

QCoro::Task<> GmailProvider::setStarred(QString remoteId, bool starred)
{
    if (starred)
        return api_->modifyLabels(remoteId, {starredLabel}, {});
    return api_->modifyLabels(remoteId, {}, {starredLabel});
}

QCoro::Task<> GmailProvider::move(QString remoteId, QString mailbox)
{
    if (mailbox == QLatin1String("TRASH"))
        return api_->trash(remoteId);
    if (mailbox == QLatin1String("ARCHIVE"))
        return api_->modifyLabels(remoteId, {}, {inboxLabel});
    return api_->modifyLabels(remoteId, {mailbox}, {inboxLabel});
}

QCoro::Task<> GmailProvider::deleteMessage(QString remoteId)
{
    return api_->trash(remoteId);
}

QCoro::Task<> GmailProvider::markSpam(QString remoteId)
{
    return api_->modifyLabels(remoteId, {spamLabel}, {inboxLabel});
}

QCoro::Task<> GmailProvider::restoreToInbox(QString remoteId, QString from, std::optional<QString>)
{
    if (from == QLatin1String("TRASH"))
        co_await api_->untrash(remoteId);
    std::vector<QString> add{inboxLabel};
    co_await api_->modifyLabels(remoteId, std::move(add));
}

QCoro::Task<QByteArray> GmailProvider::downloadAttachment(QString remoteId, QString attachmentId)
{
    const auto attachment = co_await api_->getAttachment(remoteId, attachmentId);
    co_return GmailCodec::decodeBase64Url(json::requiredText(attachment, "data"));
}

}  // namespace fenro
