#include "features/graph/graph_provider.h"

#include "core/logging/log.h"
#include "parsers/json_fields.h"
#include "features/graph/graph_codec.h"
#include "features/mail/domain/provider_errors.h"
#include "features/mail/domain/sync_cursor_keys.h"

namespace fenro {

namespace {

// Lower case, since findDeletedItems lowers the display name before comparing. This is the name
// shown to users; the next constant is the identifier Graph accepts in place of a folder id.
const QString deletedItemsName = QStringLiteral("deleted items");
const QString deletedItemsWellKnown = QStringLiteral("deleteditems");

QString answerAction(DraftKind kind)
{
    switch (kind) {
    case DraftKind::replyAll:
        return QStringLiteral("createReplyAll");
    case DraftKind::forward:
        return QStringLiteral("createForward");
    // A plain reply ends up here. A fresh draft does not, because send passes only the other kinds
    // to sendAnswer.
    default:
        return QStringLiteral("createReply");
    }
}

}  // namespace

GraphProvider::GraphProvider(std::unique_ptr<GraphApi> api)
    : api_(std::move(api))
{
}

QCoro::Task<SyncResult> GraphProvider::synchronize(SyncCursorData cursor)
{
    std::optional<QString> deltaLink = json::optionalText(cursor.values, cursorKey::deltaLink);
    std::optional<GraphDeltaPage> pass;
    try {
        pass = co_await api_->delta(std::move(deltaLink));
    } catch (const GraphDeltaExpired&) {
        qCInfo(logGraph) << "delta link expired; starting over";
        co_return SyncResult{.reset = true};
    }
    SyncResult result{.removedIds = pass->removedIds};
    result.cursor.values[cursorKey::deltaLink] = json::text(pass->deltaLink);
    for (const auto& upsert : pass->upserts)
        result.changedIds.push_back(json::requiredText(upsert, "id"));
    co_return result;
}

QCoro::Task<MailMessage> GraphProvider::fetchMessage(QString remoteId)
{
    const auto resource = co_await api_->getMessage(remoteId);
    const GraphMessageData message = GraphCodec::parseMessage(resource);
    std::vector<MailAttachment> attachments;
    if (message.hasAttachments)
        attachments = GraphCodec::mapAttachments(co_await api_->listAttachments(remoteId));
    co_return MailMessage{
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
    };
}

QCoro::Task<> GraphProvider::send(DraftMessage draft)
{
    // An answer that does not know which message it replies to has nothing to create a draft from,
    // so it goes out like new mail.
    if (draft.kind != DraftKind::fresh && draft.inReplyTo)
        return sendAnswer(std::move(draft));
    return api_->sendMail(GraphCodec::buildSendPayload(draft));
}

// Answers through a draft the server creates, so that it carries the
// conversation and the quoted original the way Outlook expects.
QCoro::Task<> GraphProvider::sendAnswer(DraftMessage draft)
{
    const QString draftId = co_await api_->createAnswerDraft(*draft.inReplyTo, answerAction(draft.kind));
    GraphCodec::Json update = GraphCodec::buildDraftUpdate(draft);
    co_await api_->updateDraft(draftId, std::move(update));
    for (const auto& attachment : draft.attachments) {
        GraphCodec::Json file = GraphCodec::fileAttachment(attachment);
        co_await api_->addDraftAttachment(draftId, std::move(file));
    }
    co_await api_->sendDraft(draftId);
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
    return api_->move(remoteId, mailbox);
}

QCoro::Task<> GraphProvider::deleteMessage(QString remoteId)
{
    // Looked up at the first deletion and kept for later ones. Deleting is a move to this folder,
    // so the message remains on the server; the permanent delete of GraphApi serves only the
    // drafts of failed answers.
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
    // Display names depend on the mailbox language, so a mailbox may have no folder called
    // "Deleted Items". The well-known name works as a move destination in its place.
    co_return QString(deletedItemsWellKnown);
}

QCoro::Task<> GraphProvider::markSpam(QString remoteId)
{
    return api_->move(remoteId, QStringLiteral("junkemail"));
}

QCoro::Task<> GraphProvider::restoreToInbox(QString remoteId, QString, std::optional<QString>)
{
    // The message id is all the move needs, so the former mailbox and the RFC message id go
    // unused.
    return api_->move(remoteId, QStringLiteral("inbox"));
}

QCoro::Task<QByteArray> GraphProvider::downloadAttachment(QString remoteId, QString attachmentId)
{
    const auto attachment = co_await api_->getAttachment(remoteId, attachmentId);
    // The content arrives as base64 within the JSON, so the whole attachment is held in memory,
    // encoded and decoded. Base64 is plain ASCII, which makes the Latin-1 conversion lossless.
    co_return QByteArray::fromBase64(json::requiredText(attachment, "contentBytes").toLatin1());
}

}  // namespace fenro
