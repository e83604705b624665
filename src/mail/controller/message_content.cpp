/*
 * Supplies a message's body, its original and its attachments, using the local store and the
 * account's mail provider. bodyOf asks the store first and goes through fetchOriginal only when
 * nothing is stored, saving what it gets. fetchOriginal turns a failure into an empty result,
 * while saveAttachmentToDisk lets failures through to the caller.
 */
#include "mail/controller/message_content.h"

#include "core/logging/log.h"
#include "mail/attachments/attachment_file_name.h"
#include "mail/provider/mail_provider.h"
#include "store/contracts/mailbox_store.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace fenro {
namespace {

// On a folder the execute bit is what lets the owner enter it and reach the files inside.
constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates `folder` under `root` (and `root` itself) open to the user alone.
void makePrivateFolder(const QString& root, const QString& folder)
{
    // mkpath also succeeds for a folder that exists, so the permissions are set again on every
    // call, and on the root as well as the account's folder.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(root, ownerOnlyFolder) ||
        !QFile::setPermissions(folder, ownerOnlyFolder))
        throw std::runtime_error("Could not create the attachments folder");
}

// Writes `bytes` to a new file of the owner alone, named `name` or, when that
// exists, "name (2)", "name (3)"...: an existing file is never replaced.
QString writeNewPrivateFile(const QDir& folder, const QString& name, const QByteArray& bytes)
{
    constexpr int attempts = 1000;
    // With "report.pdf" and its number 2 already present, the first two rounds fail to open and
    // the third writes number 3.
    for (int n = 1; n <= attempts; ++n) {
        const QString path = folder.filePath(n == 1 ? name : numberedFileName(name, n));
        QFile file(path);
        // NewOnly makes the existence check and the creation one step, so a file that appears in
        // between is not overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyFile)) {
            // Only a taken name is worth another number; any other cause, such as a folder that
            // cannot be written, would fail for each name alike.
            if (file.exists())
                continue;
            throw std::runtime_error("Could not create the attachment file");
        }
        // The flush pushes Qt's buffer out, so that a full disk shows up here and not after the
        // path has been returned.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            // Removes the partial file, which would otherwise pass for a complete attachment and
            // occupy the name.
            file.remove();
            throw std::runtime_error("Could not write the attachment file");
        }
        return path;
    }
    throw std::runtime_error("Too many files of this name in the attachments folder");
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
    // The preview is not saved as the body, so the next call tries to fetch the original again.
    if (!fetched)
        co_return StoredBody{.plainText = message.preview, .html = std::nullopt};
    co_await store->saveBody(message.accountId, message.remoteId, fetched->plainText, fetched->html);
    co_await store->saveAttachments(message.accountId, message.remoteId, fetched->attachments);
    co_return StoredBody{.plainText = fetched->plainText, .html = fetched->html};
}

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
    // Downloaded before any folder is made, so a failed download leaves nothing on disk.
    const QByteArray bytes = co_await provider->downloadAttachment(message.remoteId, attachment.id);
    const QString folder = accountAttachmentFolder(attachmentsRoot_, message.accountId);
    makePrivateFolder(attachmentsRoot_, folder);
    // The name comes from the message, so it passes through safeAttachmentName before becoming
    // part of a path.
    co_return writeNewPrivateFile(QDir(folder), safeAttachmentName(attachment.filename), bytes);
}

}  // namespace fenro
