#include "mail/graph/graph_provider.h"

#include "core/logging/log.h"
#include "parsers/json_fields.h"
#include "mail/graph/graph_codec.h"
#include "mail/provider/provider_errors.h"
#include "store/records/mail_vocabulary.h"
#include "mail/provider/sync_cursor_keys.h"

#include <QSet>

#include <algorithm>
#include <exception>

namespace fenro {

namespace {

using Json = nlohmann::ordered_json;

// The folders synchronised, by well-known name, with their local names
// (spelt out: another file's constants may not exist yet while this array is
// initialised).
const std::pair<QString, QString> trackedFolders[] = {
    {QStringLiteral("inbox"), QStringLiteral("INBOX")},
    {QStringLiteral("sentitems"), QStringLiteral("SENT")},
    {QStringLiteral("deleteditems"), QStringLiteral("TRASH")},
    {QStringLiteral("archive"), QStringLiteral("ARCHIVE")},
};

// Delta pages read per folder in one step.
constexpr int pagesPerStep = 2;

// Each tracked folder's link; a cursor of older versions held the inbox's
// delta link alone.
Json linksOf(const SyncCursorData& cursor)
{
    const auto links = cursor.values.find(cursorKey::folderLinks);
    if (links != cursor.values.end() && links->is_object())
        return *links;
    Json fromInboxLink = Json::object();
    if (const auto inboxLink = json::optionalText(cursor.values, cursorKey::deltaLink))
        fromInboxLink["inbox"] = json::text(*inboxLink);
    return fromInboxLink;
}

const QString deletedItemsName = QStringLiteral("deleted items");
const QString deletedItemsWellKnown = QStringLiteral("deleteditems");

QString answerAction(DraftKind kind)
{
    switch (kind) {
    case DraftKind::replyAll:
        return QStringLiteral("createReplyAll");
    case DraftKind::forward:
        return QStringLiteral("createForward");
    default:
        return QStringLiteral("createReply");
    }
}

}  // namespace

GraphProvider::GraphProvider(std::unique_ptr<GraphApi> api)
    : api_(std::move(api))
{
}

struct GraphProvider::DeltaStep {
    Json links = Json::object();
    std::vector<QString> changedIds{};
    QSet<QString> seen{};
    std::vector<QString> removedIds{};
    bool hasMore = false;
};

QCoro::Task<SyncResult> GraphProvider::synchronize(SyncCursorData cursor)
{
    co_await lookUpFolders();
    DeltaStep step;
    step.links = linksOf(cursor);
    for (const TrackedFolder& folder : folders_)
        co_await readFolderDelta(folder, step);

    SyncResult result{.changedIds = std::move(step.changedIds), .hasMore = step.hasMore};
    for (const QString& removed : step.removedIds) {
        if (!step.seen.contains(removed))
            co_await placeRemoved(removed, result);
    }
    qint64 total = 0;
    for (const TrackedFolder& folder : folders_)
        total += folder.totalItemCount;
    const qint64 listed = json::truncatedInteger(json::optionalNumber(cursor.values, cursorKey::listed).value_or(0))
                          + qint64(result.changedIds.size());
    result.cursor.values[cursorKey::folderLinks] = std::move(step.links);
    result.cursor.values[cursorKey::listed] = listed;
    result.progress = SyncProgress{.stored = step.hasMore ? std::min(listed, total) : total, .total = total};
    co_return result;
}

QCoro::Task<> GraphProvider::lookUpFolders()
{
    if (!folders_.empty())
        co_return;
    std::vector<TrackedFolder> folders;
    for (const auto& [wellKnown, local] : trackedFolders) {
        const Json folder = co_await api_->mailFolder(wellKnown);
        folders.push_back({.wellKnownName = wellKnown,
                           .localName = local,
                           .id = json::requiredText(folder, "id"),
                           .totalItemCount = json::truncatedInteger(json::optionalNumber(folder, "totalItemCount").value_or(0))});
    }
    folders_ = std::move(folders);
}

QCoro::Task<> GraphProvider::readFolderDelta(TrackedFolder folder, DeltaStep& step)
{
    std::optional<QString> link = json::optionalText(step.links, folder.wellKnownName.toStdString().c_str());
    for (int page = 0; page < pagesPerStep; ++page) {
        std::optional<GraphDeltaPage> answer;
        try {
            if (link)
                answer = co_await api_->continueDelta(*link);
            else
                answer = co_await api_->startDelta(folder.wellKnownName);
        } catch (const GraphDeltaExpired&) {
            // A new round lists the folder again; what is stored stays.
            qCInfo(logGraph) << "delta of a folder expired; listing it again";
        }
        if (!answer)
            answer = co_await api_->startDelta(folder.wellKnownName);
        for (const auto& upsert : answer->upserts) {
            const QString id = json::requiredText(upsert, "id");
            if (!step.seen.contains(id))
                step.changedIds.push_back(id);
            step.seen.insert(id);
        }
        step.removedIds.insert(step.removedIds.end(), answer->removedIds.begin(), answer->removedIds.end());
        link = answer->nextLink;
        step.links[folder.wellKnownName.toStdString()] = json::text(*link);
        if (answer->complete)
            co_return;
    }
    step.hasMore = true;
}

QCoro::Task<> GraphProvider::placeRemoved(QString remoteId, SyncResult& result)
{
    std::optional<QString> folderId;
    try {
        folderId = co_await api_->messageFolderId(remoteId);
    } catch (const StatusException& error) {
        if (!isMessageGone(error))
            throw;
    }
    const std::optional<QString> local = folderId ? localFolderOf(*folderId) : std::nullopt;
    if (local)
        result.stateChanges.push_back({.remoteId = remoteId, .state = {.folder = *local}});
    else
        result.removedIds.push_back(remoteId);
}

std::optional<QString> GraphProvider::localFolderOf(const QString& folderId) const
{
    for (const TrackedFolder& folder : folders_) {
        if (folder.id == folderId)
            return folder.localName;
    }
    return std::nullopt;
}

QCoro::Task<MailMessage> GraphProvider::fetchMessage(QString remoteId)
{
    co_await lookUpFolders();
    const auto resource = co_await api_->getMessage(remoteId);
    const GraphMessageData message = GraphCodec::parseMessage(resource);
    std::vector<MailAttachment> attachments;
    if (message.hasAttachments)
        attachments = GraphCodec::mapAttachments(co_await api_->listAttachments(remoteId));
    co_return messageOf(message, std::move(attachments));
}

QCoro::Task<std::vector<MailMessage>> GraphProvider::fetchMessages(std::vector<QString> remoteIds)
{
    co_await lookUpFolders();
    const auto resources = co_await api_->getMessages(std::move(remoteIds));
    std::vector<GraphMessageData> found;
    for (const auto& resource : resources) {
        if (resource)
            found.push_back(GraphCodec::parseMessage(*resource));
    }
    std::vector<QString> withAttachments;
    for (const GraphMessageData& message : found) {
        if (message.hasAttachments)
            withAttachments.push_back(message.id);
    }
    auto attachmentLists = co_await api_->listAttachmentsOfEach(withAttachments);
    std::vector<MailMessage> messages;
    auto lists = attachmentLists.begin();
    for (const GraphMessageData& message : found) {
        std::vector<MailAttachment> attachments;
        if (message.hasAttachments) {
            const auto list = std::move(*lists++);
            // Gone between the two reads: left out like any message gone.
            if (!list)
                continue;
            attachments = GraphCodec::mapAttachments(*list);
        }
        messages.push_back(messageOf(message, std::move(attachments)));
    }
    co_return messages;
}

MailMessage GraphProvider::messageOf(const GraphMessageData& message, std::vector<MailAttachment> attachments) const
{
    return MailMessage{
        .remoteId = message.id,
        .fromAddress = message.fromAddress,
        .fromName = message.fromName,
        .subject = message.subject,
        .plainText = message.textContent ? message.textContent : message.bodyPreview,
        .html = message.htmlContent,
        .date = message.receivedDateTime,
        .to = message.to,
        .cc = message.cc,
        .rfcMessageId = message.internetMessageId,
        .rfcReferences = {},
        .attachments = std::move(attachments),
        .threadId = message.conversationId,
        .serverState = {.isRead = message.isRead,
                        .isStarred = message.isFlagged,
                        .folder = message.parentFolderId ? localFolderOf(*message.parentFolderId) : std::nullopt},
    };
}

QCoro::Task<> GraphProvider::send(DraftMessage draft)
{
    if (draft.kind != DraftKind::fresh && draft.inReplyTo)
        return sendAnswer(std::move(draft));
    return api_->sendMail(GraphCodec::buildSendPayload(draft));
}

// Answers through a draft the server creates, so that it carries the
// conversation and the quoted original the way Outlook expects.
QCoro::Task<> GraphProvider::sendAnswer(DraftMessage draft)
{
    const QString draftId = co_await api_->createAnswerDraft(*draft.inReplyTo, answerAction(draft.kind));
    std::exception_ptr failure;
    bool refusedOrUnsent = true;
    try {
        GraphCodec::Json update = GraphCodec::buildDraftUpdate(draft);
        co_await api_->updateDraft(draftId, std::move(update));
        for (const auto& attachment : draft.attachments) {
            GraphCodec::Json file = GraphCodec::fileAttachment(attachment);
            co_await api_->addDraftAttachment(draftId, std::move(file));
        }
        refusedOrUnsent = false;
        co_await api_->sendDraft(draftId);
    } catch (const StatusException&) {
        failure = std::current_exception();
        refusedOrUnsent = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The draft of a failed answer goes, so that a retry leaves no second
    // one behind. A send whose answer was lost may have gone out: its draft
    // is now the sent message and stays.
    if (refusedOrUnsent)
        co_await discardDraft(draftId);
    std::rethrow_exception(failure);
}

QCoro::Task<> GraphProvider::discardDraft(QString draftId)
{
    try {
        co_await api_->deleteMessage(std::move(draftId));
    } catch (const std::exception&) {
        qCWarning(logGraph) << "could not delete the draft of a failed answer";
    }
}

QCoro::Task<bool> GraphProvider::hasSentMessage(QString rfcMessageId)
{
    return api_->sentItemsHold(std::move(rfcMessageId));
}

QCoro::Task<> GraphProvider::markRead(QString remoteId, bool read)
{
    return api_->updateIsRead(remoteId, read);
}

QCoro::Task<> GraphProvider::setStarred(QString remoteId, bool starred)
{
    return api_->updateFlag(remoteId, starred);
}

QCoro::Task<> GraphProvider::move(QString remoteId, QString mailbox)
{
    // Local folder names travel as Graph's well-known names; any other
    // mailbox is already a folder id.
    for (const auto& [wellKnown, local] : trackedFolders) {
        if (mailbox == local)
            return api_->move(remoteId, wellKnown);
    }
    return api_->move(remoteId, mailbox);
}

QCoro::Task<> GraphProvider::deleteMessage(QString remoteId)
{
    if (deletedItemsId_.isEmpty())
        deletedItemsId_ = co_await findDeletedItems();
    co_await api_->move(remoteId, QString(deletedItemsId_));
}

QCoro::Task<QString> GraphProvider::findDeletedItems()
{
    const auto folders = co_await api_->listMailFolders();
    for (const auto& folder : folders) {
        if (json::optionalText(folder, "displayName").value_or(QString()).toLower() == deletedItemsName)
            co_return json::requiredText(folder, "id");
    }
    co_return QString(deletedItemsWellKnown);
}

QCoro::Task<> GraphProvider::markSpam(QString remoteId)
{
    return api_->move(remoteId, QStringLiteral("junkemail"));
}

QCoro::Task<> GraphProvider::restoreToInbox(QString remoteId, QString, std::optional<QString>)
{
    return api_->move(remoteId, QStringLiteral("inbox"));
}

QCoro::Task<QByteArray> GraphProvider::downloadAttachment(QString remoteId, QString attachmentId)
{
    const auto attachment = co_await api_->getAttachment(remoteId, attachmentId);
    co_return QByteArray::fromBase64(json::requiredText(attachment, "contentBytes").toLatin1());
}

}  // namespace fenro
