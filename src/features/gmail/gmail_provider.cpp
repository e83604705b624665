/*
 * Turns mail operations into Gmail API calls, with a history id as the sync position.
 * synchronize() chooses between a first listing of the inbox and the changes since the stored id,
 * and falls back to a reset when that id has expired; each result carries the cursor for the next
 * call. The other operations do not touch that position: they change labels, use the trash, or
 * pass messages and attachments through GmailCodec.
 */
#include "features/gmail/gmail_provider.h"

#include "core/logging/log.h"
#include "parsers/json_fields.h"
#include "features/gmail/gmail_codec.h"
#include "features/mail/domain/provider_errors.h"
#include "features/mail/domain/sync_cursor_keys.h"

namespace fenro {

namespace {

const QString inboxLabel = QStringLiteral("INBOX");
const QString unreadLabel = QStringLiteral("UNREAD");
const QString starredLabel = QStringLiteral("STARRED");
const QString spamLabel = QStringLiteral("SPAM");

// The position is a single entry of the cursor's values, under the same key that synchronize()
// reads back.
SyncCursorData cursorAt(const QString& historyId)
{
    SyncCursorData cursor;
    cursor.values[cursorKey::historyId] = json::text(historyId);
    return cursor;
}

// The ids of the messages named under `key` ("messagesAdded" or
// "messagesDeleted") of one history record, appended to `ids`.
void collectMessageIds(const nlohmann::ordered_json& record, const char* key, std::vector<QString>& ids)
{
    // A record without this key, or with something other than an array under it, adds nothing.
    const auto entries = record.find(key);
    if (entries == record.end() || !entries->is_array())
        return;
    for (const auto& entry : *entries)
        ids.push_back(json::requiredText(json::requiredObject(entry, "message"), "id"));
}

}  // namespace

GmailProvider::GmailProvider(std::unique_ptr<GmailApi> api)
    : api_(std::move(api))
{
}

QCoro::Task<SyncResult> GmailProvider::synchronize(SyncCursorData cursor)
{
    const auto historyId = json::optionalText(cursor.values, cursorKey::historyId);
    if (!historyId)
        co_return co_await initialSync();
    try {
        // The co_await has to stay inside the try: only then does an expired history id reach the
        // handler below.
        co_return co_await historySync(*historyId);
    } catch (const GmailHistoryExpired&) {
        qCInfo(logGmail) << "history" << *historyId << "expired; starting over";
    }
    // C++ allows no co_await in a catch block, so the recovery continues after it. The result
    // names no ids, only the reset and a fresh position.
    SyncCursorData current = co_await currentPosition();
    co_return SyncResult{.cursor = std::move(current), .reset = true};
}

QCoro::Task<SyncCursorData> GmailProvider::currentPosition()
{
    const auto profile = co_await api_->getProfile();
    co_return cursorAt(json::requiredText(profile, "historyId"));
}

QCoro::Task<SyncResult> GmailProvider::initialSync()
{
    // The position is taken before the listing: a message arriving between the two calls is then
    // still covered by the next history request. In the other order it could be missed by both.
    SyncCursorData current = co_await currentPosition();
    GmailIdPage inbox = co_await api_->listMessageIds();
    co_return SyncResult{.cursor = std::move(current), .changedIds = std::move(inbox.ids)};
}

QCoro::Task<SyncResult> GmailProvider::historySync(QString historyId)
{
    const GmailHistoryPage page = co_await api_->listHistory(historyId);
    // The new cursor comes from the page itself, so a listing without records still yields one.
    SyncResult result{.cursor = cursorAt(page.historyId)};
    // Ids are collected without removing duplicates; a message added and then deleted within the
    // range can appear in both lists.
    for (const auto& record : page.history) {
        collectMessageIds(record, "messagesAdded", result.changedIds);
        collectMessageIds(record, "messagesDeleted", result.removedIds);
    }
    co_return result;
}

QCoro::Task<MailMessage> GmailProvider::fetchMessage(QString remoteId)
{
    // One full download feeds all four parsers, so no further request is made; attachment contents
    // are fetched by downloadAttachment().
    const auto message = co_await api_->getMessageFull(remoteId);
    const GmailMessageMeta meta = GmailCodec::parseMetadata(message);
    const GmailBody body = GmailCodec::parseBody(message);
    const GmailThreading threading = GmailCodec::parseThreading(message);
    co_return MailMessage{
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
    };
}

QCoro::Task<> GmailProvider::send(DraftMessage draft)
{
    // The sender is the address of the account's own profile, asked for on each send, and not a
    // value of the draft.
    const auto profile = co_await api_->getProfile();
    const QString raw = GmailCodec::buildRawMessage(draft, json::requiredText(profile, "emailAddress"));
    co_await api_->sendRaw(raw, draft.threadRemoteId);
}

QCoro::Task<> GmailProvider::markRead(QString remoteId, bool read)
{
    // Gmail marks only the unread state, so reading a message means removing UNREAD. The second
    // argument lists labels to add, the third labels to remove.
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
    // The trash has a call of its own, and ARCHIVE is no Gmail label: archiving only takes INBOX
    // away. Other names are passed on unchanged as the label to add.
    if (mailbox == QLatin1String("TRASH"))
        return api_->trash(remoteId);
    if (mailbox == QLatin1String("ARCHIVE"))
        return api_->modifyLabels(remoteId, {}, {inboxLabel});
    return api_->modifyLabels(remoteId, {mailbox}, {inboxLabel});
}

// Does the same as move() to TRASH: the message goes to the trash and is not erased for good.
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
    // Untrashing finishes before INBOX is added, and the label is added wherever the message came
    // from. The last parameter is unnamed because the remote id alone finds the message.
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
