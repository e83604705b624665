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

bool isDraft(const Json& message)
{
    const auto found = message.find("isDraft");
    return found != message.end() && found->is_boolean() && found->get<bool>();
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
        std::optional<Json> found;
        try {
            found = co_await api_->mailFolder(wellKnown);
        } catch (const StatusException& error) {
            // Not every mailbox has every well-known folder (many have no
            // Archive): the others are synchronised without it.
            if (!isMessageGone(error))
                throw;
            qCInfo(logGraph) << "mailbox has no well-known folder of one tracked kind";
        }
        if (!found)
            continue;
        const Json& folder = *found;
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

// Every message goes out through a draft that carries its Message-ID: a send
// cut off at any step is found again by it, and attachments of any size can
// be added to it.
QCoro::Task<> GraphProvider::send(DraftMessage draft)
{
    if (draft.rfcMessageId && co_await wentOutBefore(*draft.rfcMessageId))
        co_return;
    const QString draftId = co_await createDraftFor(draft);
    std::exception_ptr failure;
    try {
        for (const auto& attachment : draft.attachments)
            co_await attach(draftId, attachment);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing was sent: the draft goes, so that a retry leaves no second.
        co_await discardDraft(draftId);
        std::rethrow_exception(failure);
    }
    // Whatever becomes of this call, the draft stays: once /send was asked,
    // it may be the message that went out.
    co_await api_->sendDraft(draftId);
}

QCoro::Task<bool> GraphProvider::wentOutBefore(QString rfcMessageId)
{
    bool sent = false;
    for (const auto& earlier : co_await api_->messagesWithInternetId(rfcMessageId)) {
        if (isDraft(earlier))
            co_await discardDraft(json::requiredText(earlier, "id"));
        else
            sent = true;
    }
    co_return sent;
}

QCoro::Task<QString> GraphProvider::createDraftFor(DraftMessage draft)
{
    if (draft.kind == DraftKind::fresh || !draft.inReplyTo)
        co_return co_await api_->createDraft(GraphCodec::buildNewDraft(draft));
    std::optional<QString> draftId;
    try {
        draftId = co_await api_->createAnswerDraft(*draft.inReplyTo, answerAction(draft.kind));
    } catch (const StatusException& error) {
        if (!isMessageGone(error))
            throw;
        // The answered message is gone from the server: the answer goes out
        // as a message of its own, with its headers and quoted text.
        qCInfo(logGraph) << "answered message gone; sending the answer as a new message";
    }
    if (!draftId)
        co_return co_await api_->createDraft(GraphCodec::buildNewDraft(draft));
    std::exception_ptr failure;
    try {
        co_await api_->updateDraft(*draftId, GraphCodec::buildDraftUpdate(draft));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await discardDraft(*draftId);
        std::rethrow_exception(failure);
    }
    co_return *draftId;
}

// Graph takes a file attachment of less than 3 MB in the request that adds
// it, and a larger one through an upload session in ranges
// (learn.microsoft.com/graph/outlook-large-attachments).
QCoro::Task<> GraphProvider::attach(QString draftId, DraftAttachmentData attachment)
{
    constexpr qint64 inlineLimit = 3 * 1024 * 1024;
    // A multiple of 320 KiB, as the upload session asks, under 4 MB.
    constexpr qint64 rangeSize = 10 * 320 * 1024;
    const qint64 total = attachment.bytes.size();
    if (total < inlineLimit) {
        co_await api_->addDraftAttachment(draftId, GraphCodec::fileAttachment(attachment));
        co_return;
    }
    const QString uploadUrl = co_await api_->createUploadSession(draftId, attachment.name, total);
    for (qint64 start = 0; start < total; start += rangeSize)
        co_await api_->uploadRange(uploadUrl, attachment.bytes.mid(start, rangeSize), start, total);
}

QCoro::Task<> GraphProvider::discardDraft(QString draftId)
{
    try {
        co_await api_->deleteMessage(std::move(draftId));
    } catch (const std::exception&) {
        qCWarning(logGraph) << "could not delete the draft of a failed send";
    }
}

// Outlook files the Sent Items copy a while after /send answers: the message
// is looked for anywhere in the mailbox, sent once it is no draft.
QCoro::Task<bool> GraphProvider::hasSentMessage(QString rfcMessageId)
{
    for (const auto& found : co_await api_->messagesWithInternetId(rfcMessageId)) {
        if (!isDraft(found))
            co_return true;
    }
    co_return false;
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
    // An attached message or event has no contentBytes; its MIME content is
    // its raw value.
    if (const auto bytes = json::optionalText(attachment, "contentBytes"))
        co_return QByteArray::fromBase64(bytes->toLatin1());
    co_return co_await api_->getAttachmentContent(remoteId, attachmentId);
}

}  // namespace fenro
