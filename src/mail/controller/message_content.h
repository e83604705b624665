#pragma once

#include "store/queries/mail_sources.h"
#include "store/records/stored_message.h"
#include "parsers/mail_message.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace fenro {

class MailboxStore;

// What one message holds beyond its header: its body, kept locally once
// fetched, its original on the server, and its attachments saved to disk.
class MessageContent {
public:
    // `attachmentsRoot` holds the saved attachments, one folder per account.
    MessageContent(StoreSource<MailboxStore> store, ProviderSource providers, QString attachmentsRoot);

    // The stored body; else the original's, fetched and kept with its
    // attachment list; else, when the original cannot be had, the preview.
    QCoro::Task<StoredBody> bodyOf(StoredMessage message);
    // The message as the server has it; none when it cannot be fetched.
    QCoro::Task<std::optional<MailMessage>> fetchOriginal(StoredMessage message);
    // Downloads the attachment into a new file of the account's attachment
    // folder (both open to the user alone; an existing file of the same name
    // is kept and the new one numbered) and returns the file's path. Raises
    // any failure.
    QCoro::Task<QString> saveAttachmentToDisk(StoredMessage message, MailAttachment attachment);

private:
    StoreSource<MailboxStore> store_;
    ProviderSource providers_;
    QString attachmentsRoot_;
};

}  // namespace fenro
