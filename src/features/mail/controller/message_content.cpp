/*
 * Supplies a message's body and writes its attachments to disk. A body comes from the local store
 * if it is there, otherwise from the account's provider, and is then stored so that later calls
 * need no server. When the provider cannot deliver, the message's preview stands in. Attachments
 * always come from the provider, and their failures reach the caller as exceptions.
 */
#include "features/mail/controller/message_content.h"

#include "core/logging/log.h"
#include "features/mail/domain/attachment_file_name.h"
#include "features/mail/domain/mail_provider.h"
#include "features/mail/domain/mailbox_store.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

namespace fenro {
namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a failed open, a short
    // write or a failed commit leaves an existing file at this path as it was. The conditions run
    // in this order, so commit is reached only once all bytes are written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(("Could not save " + path + ": " + file.errorString()).toStdString());
}

}  // namespace

MessageContent::MessageContent(StoreSource<MailboxStore> store, ProviderSource providers, QString attachmentsRoot)
    : store_(std::move(store)), providers_(std::move(providers)), attachmentsRoot_(std::move(attachmentsRoot))
{
}

QCoro::Task<StoredBody> MessageContent::bodyOf(StoredMessage message)
{
    auto store = co_await store_();
    const std::optional<StoredBody> stored = co_await store->bodyFor(message.accountId, message.remoteId);
    if (stored)
        co_return StoredBody(*stored);
    const std::optional<MailMessage> fetched = co_await fetchOriginal(message);
    // The preview is returned but not saved. Saving it would make the lookup above find it next
    // time, and the real body would never be fetched.
    if (!fetched)
        co_return StoredBody{.plainText = message.preview, .html = std::nullopt};
    co_await store->saveBody(message.accountId, message.remoteId, fetched->plainText, fetched->html);
    co_await store->saveAttachments(message.accountId, message.remoteId, fetched->attachments);
    co_return StoredBody{.plainText = fetched->plainText, .html = fetched->html};
}

// Turns a failure of either the provider lookup or the fetch into an empty result, which lets
// bodyOf fall back on the preview instead of raising.
QCoro::Task<std::optional<MailMessage>> MessageContent::fetchOriginal(StoredMessage message)
{
    std::optional<MailMessage> fetched;
    try {
        auto provider = co_await providers_(message.accountId);
        fetched = co_await provider->fetchMessage(message.remoteId);
    } catch (...) {
        // Offline or refused: the caller works without the original.
        qCInfo(logSync) << "original of" << message.key() << "not fetched:" << currentFailureKind();
    }
    co_return fetched;
}

QCoro::Task<QString> MessageContent::saveAttachmentToDisk(StoredMessage message, MailAttachment attachment)
{
    auto provider = co_await providers_(message.accountId);
    const QByteArray bytes = co_await provider->downloadAttachment(message.remoteId, attachment.id);
    // The download comes first, so when it fails no folder or file has been created.
    const QString folder = accountAttachmentFolder(attachmentsRoot_, message.accountId);
    if (!QDir().mkpath(folder))
        throw std::runtime_error(("Could not create the folder " + folder).toStdString());
    // QDir::filePath returns an absolute name unchanged, and the file name comes from the message,
    // so it goes through safeAttachmentName before it becomes part of a path.
    const QString path = QDir(folder).filePath(safeAttachmentName(attachment.filename));
    writeFile(path, bytes);
    co_return path;
}

}  // namespace fenro
