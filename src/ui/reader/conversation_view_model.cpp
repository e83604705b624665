#include "ui/reader/conversation_view_model.h"

#include "core/logging/log.h"
#include "core/async/blocking.h"
#include "core/async/clock.h"
#include "core/enum_names.h"
#include "core/native/url_launcher.h"
#include "ui/inbox/perform_message_action.h"
#include "ui/inbox/failure_notice.h"
#include "ui/inbox/selected_message.h"
#include "mail/controller/mail_controller.h"
#include "mail/attachments/attachment_file_name.h"
#include "mail/attachments/executable_file.h"
#include "mail/texts/long_text.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

namespace fenro {

ConversationViewModel::ConversationViewModel(QObject* parent) : InboxScopedViewModel(parent) {}

ConversationViewModel::~ConversationViewModel() = default;

void ConversationViewModel::setServices(InboxServices services)
{
    services_ = std::move(services);
    load();
}

QVariant ConversationViewModel::message() const
{
    return messageVariant(message_);
}

void ConversationViewModel::setMessage(const QVariant& message)
{
    std::optional<StoredMessage> next = messageFromVariant(message);
    if (next == message_)
        return;
    message_ = std::move(next);
    emit messageChanged();
    load();
}

void ConversationViewModel::load()
{
    ++generation_;
    matched_ = services_.selection && message_ && services_.selection->message()
                    && services_.selection->message()->key() == message_->key()
                 ? services_.selection->matchedTexts()
                 : std::vector<QString>{};
    sections_.reset({}, {});
    loading_ = message_.has_value() && services_.mail;
    emit changed();
    if (loading_)
        runShowingFailures(loadThread(*message_), services_);
}

QCoro::Task<> ConversationViewModel::loadThread(StoredMessage message)
{
    QPointer<ConversationViewModel> self(this);
    const int generation = generation_;
    auto mail = services_.mail;
    const std::vector<StoredMessage> thread = co_await mail->threadFor(message);
    if (!self || generation != generation_)
        co_return;
    std::vector<ThreadSection> sections;
    for (const StoredMessage& member : thread)
        sections.push_back(ThreadSection{.message = member});
    if (sections.empty())
        sections.push_back(ThreadSection{.message = message});
    sections_.reset(std::move(sections), services_.clock->now());
    loading_ = false;
    emit changed();
    // The newest is always open; a message opened further up its
    // conversation (from the palette, say) is opened too.
    expand(sections_.rowCount() - 1);
    expand(openedRow());
}

int ConversationViewModel::openedRow() const
{
    const int row = message_ ? sections_.rowOfKey(message_->key()) : -1;
    return row >= 0 ? row : sections_.rowCount() - 1;
}

QString ConversationViewModel::heading() const
{
    if (sections_.rowCount() == 0)
        return {};
    const StoredMessage& newest = sections_.at(sections_.rowCount() - 1).message;
    return newest.subject.value_or(QStringLiteral("(no subject)"));
}

QString ConversationViewModel::countText() const
{
    return QStringLiteral("%1 messages").arg(sections_.rowCount());
}

void ConversationViewModel::toggle(int row)
{
    if (!sections_.contains(row))
        return;
    if (sections_.at(row).expanded)
        sections_.update(row, [](ThreadSection& section) { section.expanded = false; });
    else
        expand(row);
}

void ConversationViewModel::expand(int row)
{
    if (!sections_.contains(row))
        return;
    const ThreadSection before = sections_.at(row);
    if (before.expanded)
        return;
    sections_.update(row, [](ThreadSection& section) {
        section.expanded = true;
        section.bodyRequested = true;
        section.attachmentsRequested = true;
    });
    if (!before.bodyRequested)
        runShowingFailures(loadBody(before.message), services_);
    if (!before.attachmentsRequested)
        runShowingFailures(loadAttachments(before.message), services_);
}

QCoro::Task<> ConversationViewModel::loadBody(StoredMessage message)
{
    QPointer<ConversationViewModel> self(this);
    const int generation = generation_;
    auto mail = services_.mail;
    std::optional<StoredBody> body;
    try {
        body = co_await mail->openMessage(message);
    } catch (...) {
        // The preview stands in for a body that cannot be read.
        qCWarning(logUi) << "body of" << message.key() << "not opened:" << currentFailureKind();
    }
    if (!self || generation != generation_)
        co_return;
    // Sanitising a large HTML body takes a while; the window stays live.
    auto shape = [body, message, matched = matched_] {
        return withMatchesMarked(readerBodyFor(body, message), matched);
    };
    const ReaderBody shown = co_await runBlocking(std::move(shape));
    if (!self || generation != generation_)
        co_return;
    sections_.update(sections_.rowOfKey(message.key()), [&](ThreadSection& section) { section.body = shown; });
}

QCoro::Task<> ConversationViewModel::loadAttachments(StoredMessage message)
{
    QPointer<ConversationViewModel> self(this);
    const int generation = generation_;
    auto mail = services_.mail;
    std::vector<MailAttachment> attachments = co_await mail->attachmentsFor(message);
    if (!self || generation != generation_)
        co_return;
    sections_.update(sections_.rowOfKey(message.key()),
                     [&](ThreadSection& section) { section.attachments = std::move(attachments); });
}

void ConversationViewModel::answer(const QString& kind)
{
    const auto action = enumFromName(messageActionNames, kind);
    const bool isAnswer =
        action == MessageAction::reply || action == MessageAction::replyAll || action == MessageAction::forward;
    if (!isAnswer || sections_.rowCount() == 0)
        return;
    performMessageAction(services_, sections_.at(sections_.rowCount() - 1).message, *action, this);
}

void ConversationViewModel::openAttachment(int row, const QString& attachmentId)
{
    if (!sections_.contains(row))
        return;
    const ThreadSection& section = sections_.at(row);
    if (section.opening.contains(attachmentId))
        return;
    for (const MailAttachment& attachment : section.attachments) {
        if (attachment.id == attachmentId) {
            setOpening(section.message.key(), attachmentId, true);
            runShowingFailures(openAttachmentOf(section.message, attachment), services_);
            return;
        }
    }
}

void ConversationViewModel::setOpening(const QString& key, const QString& attachmentId, bool opening)
{
    sections_.update(sections_.rowOfKey(key), [&](ThreadSection& section) {
        if (opening)
            section.opening.insert(attachmentId);
        else
            section.opening.remove(attachmentId);
    });
}

QCoro::Task<> ConversationViewModel::openAttachmentOf(StoredMessage message, MailAttachment attachment)
{
    QPointer<ConversationViewModel> self(this);
    const int generation = generation_;
    const InboxServices services = services_;
    try {
        const QString path = co_await services.mail->saveAttachmentToDisk(message, attachment);
        if (isExecutableFile(path)) {
            // A program from a stranger is never started on a click; the
            // user can still find the file where it was saved.
            services.showNotice(QStringLiteral("Saved to ") + path +
                                QStringLiteral(". Programs and scripts from mail are not opened."));
        } else {
            const bool opened = services.urlLauncher && services.urlLauncher->open(QUrl::fromLocalFile(path));
            if (!opened)
                services.showNotice(QStringLiteral("Saved to ") + path);
        }
    } catch (...) {
        services.showNotice(QStringLiteral("Could not download ") + readableAttachmentName(attachment.filename) +
                            QStringLiteral("."));
    }
    if (self && generation == generation_)
        setOpening(message.key(), attachment.id, false);
}

void ConversationViewModel::showWholeText(int row)
{
    if (!sections_.contains(row) || !sections_.at(row).body || !sections_.at(row).body->shortened())
        return;
    const ThreadSection& section = sections_.at(row);
    runShowingFailures(showWholeTextOf(section.message.key(), section.body->whole), services_);
}

QCoro::Task<> ConversationViewModel::showWholeTextOf(QString key, QString text)
{
    QPointer<ConversationViewModel> self(this);
    const int generation = generation_;
    auto cut = [text] { return textPieces(text); };
    QStringList pieces = co_await runBlocking(std::move(cut));
    if (!self || generation != generation_)
        co_return;
    sections_.update(sections_.rowOfKey(key), [&](ThreadSection& section) { section.wholePieces = std::move(pieces); });
}

void ConversationViewModel::openTextAsFile(int row)
{
    if (!sections_.contains(row) || !sections_.at(row).body || !sections_.at(row).body->shortened())
        return;
    const ThreadSection& section = sections_.at(row);
    runShowingFailures(openTextOf(section.message, section.body->whole), services_);
}

QCoro::Task<> ConversationViewModel::openTextOf(StoredMessage message, QString text)
{
    const InboxServices services = services_;
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("texts"));
    const QString path =
        QDir(folder).filePath(safeAttachmentName(message.subject.value_or(QStringLiteral("message"))) + ".txt");
    auto write = [folder, path, text] {
        QFile file(path);
        return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(text.toUtf8()) >= 0 && file.flush();
    };
    const bool written = co_await runBlocking(std::move(write));
    if (!written) {
        qCWarning(logUi) << "text of" << message.key() << "not written to a file";
        services.showNotice(QStringLiteral("Could not save the message as a file."));
        co_return;
    }
    if (!services.urlLauncher || !services.urlLauncher->open(QUrl::fromLocalFile(path)))
        services.showNotice(QStringLiteral("Saved to ") + path);
}

}  // namespace fenro
