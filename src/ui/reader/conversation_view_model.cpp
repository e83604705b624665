/*
 * Shows a conversation as a list of sections, one for each message, and handles what the reader
 * does with them. A new message or new services lead to load(), which empties the list and starts
 * loadThread(); that fills the sections and expands the newest and the chosen one, and expanding
 * fetches a section's body and attachments on first use. The work runs in coroutines, so
 * generation_ is raised on each load and compared after waits to drop answers for an earlier
 * conversation. Links pass through openLink(), which holds back a misleading one until the reader
 * confirms it.
 */
#include "ui/reader/conversation_view_model.h"

#include "mail/texts/shown_message_text.h"
#include "core/logging/log.h"
#include "core/async/blocking.h"
#include "core/async/clock.h"
#include "core/enum_names.h"
#include "core/native/url_launcher.h"
#include "ui/inbox/perform_message_action.h"
#include "ui/inbox/selected_message.h"
#include "mail/controller/mail_controller.h"
#include "mail/attachments/attachment_file_name.h"
#include "mail/attachments/executable_file.h"
#include "mail/texts/long_text.h"
#include "parsers/display_text.h"
#include "parsers/mailto_link.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace fenro {
namespace {

// The stored body of `message`; none when it cannot be read, and the preview
// stands in for it.
QCoro::Task<std::optional<StoredBody>> bodyOrNone(std::shared_ptr<MailController> mail, StoredMessage message)
{
    // Any failure becomes a log line and an empty result, so the caller goes on to shape the
    // preview instead of reporting an error. The controller is passed as a shared pointer, which
    // keeps it alive during the wait.
    try {
        co_return co_await mail->openMessage(message);
    } catch (...) {
        qCWarning(logUi) << "body of" << message.key() << "not opened:" << currentFailureKind();
        co_return std::nullopt;
    }
}

}  // namespace

ConversationViewModel::ConversationViewModel(QObject* parent) : InboxScopedViewModel(parent) {}

ConversationViewModel::~ConversationViewModel() = default;

void ConversationViewModel::useServices(InboxServices services)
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
    // Setting an equal message again changes nothing, so the sections the reader has opened are
    // not reset.
    if (next == message_)
        return;
    message_ = std::move(next);
    emit messageChanged();
    load();
}

void ConversationViewModel::load()
{
    // Raised before anything else: a coroutine begun under 4 finds 5 after its wait and returns
    // without touching the new sections.
    ++generation_;
    // The searched words are taken over only if the selection still names this very message;
    // otherwise words from another search would be marked in its text.
    matched_ = services_.selection && message_ && services_.selection->message()
                    && services_.selection->message()->key() == message_->key()
                 ? services_.selection->matchedTexts()
                 : std::vector<QString>{};
    // Emptied at once, so the earlier conversation does not stay visible while the new one loads.
    sections_.reset({}, {});
    loading_ = message_.has_value() && services_.mail;
    emit changed();
    if (loading_)
        work().run("thread load", loadThread(*message_));
}

QCoro::Task<> ConversationViewModel::loadThread(StoredMessage message)
{
    // Read before the first wait, while it still belongs to the load that started this coroutine.
    const int generation = generation_;
    auto mail = services_.mail;
    const std::vector<FoundMessage> thread = co_await work().guard(mail->threadFor(message));
    if (generation != generation_)
        co_return;
    std::vector<ThreadSection> sections;
    std::vector<StoredMessage> members;
    for (const FoundMessage& member : thread) {
        sections.push_back(
            ThreadSection{.message = member.message, .inTrash = member.folder == vocabulary::folder::trash});
        members.push_back(member.message);
    }
    // A thread that comes back empty still shows the chosen message, so there is at least one row
    // to expand below.
    if (sections.empty())
        sections.push_back(ThreadSection{.message = message});
    // The clock is used without a test, so the services must bring one whenever they bring mail.
    sections_.reset(std::move(sections), services_.clock->now());
    // Opening a conversation reads all of it, not only the messages opened.
    work().run("mark conversation read", mail->setReadAll(std::move(members), true));
    loading_ = false;
    emit changed();
    // The newest is always open; a message opened further up its
    // conversation (from the palette, say) is opened too.
    expand(sections_.rowCount() - 1);
    // When the chosen message is the newest, this second call finds its row already expanded and
    // does nothing.
    expand(openedRow());
}

// Gives the chosen message's row, or the last row if it is not in the list; for an empty list that
// is -1, a row expand() must turn away.
int ConversationViewModel::openedRow() const
{
    const int row = message_ ? sections_.rowOfKey(message_->key()) : -1;
    return row >= 0 ? row : sections_.rowCount() - 1;
}

QString ConversationViewModel::heading() const
{
    if (sections_.rowCount() == 0)
        return {};
    // The last section is the newest message, here as in answer() and loadThread().
    const StoredMessage& newest = sections_.at(sections_.rowCount() - 1).message;
    return shownSubject(newest);
}

QString ConversationViewModel::countText() const
{
    return QStringLiteral("%1 messages").arg(sections_.rowCount());
}

void ConversationViewModel::toggle(int row)
{
    if (!sections_.contains(row))
        return;
    // Collapsing only clears the flag; the body and attachments stay in the section, so opening it
    // again needs no new request.
    if (sections_.at(row).expanded)
        sections_.update(row, [](ThreadSection& section) { section.expanded = false; });
    else
        expand(row);
}

void ConversationViewModel::expand(int row)
{
    if (!sections_.contains(row))
        return;
    // A copy, because the update below overwrites the very flags that tell whether this is the
    // first opening.
    const ThreadSection before = sections_.at(row);
    if (before.expanded)
        return;
    // The requests are noted before they start, so closing and reopening a section while it loads
    // does not fetch its contents twice.
    sections_.update(row, [](ThreadSection& section) {
        section.expanded = true;
        section.bodyRequested = true;
        section.attachmentsRequested = true;
    });
    if (!before.bodyRequested)
        work().run("body load", loadBody(before.message));
    if (!before.attachmentsRequested)
        work().run("attachment list", loadAttachments(before.message));
}

QCoro::Task<> ConversationViewModel::loadBody(StoredMessage message)
{
    const int generation = generation_;
    const std::optional<StoredBody> body = co_await work().guard(bodyOrNone(services_.mail, message));
    if (generation != generation_)
        co_return;
    // Sanitising a large HTML body takes a while; the window stays live.
    auto shape = [body, message, matched = matched_] {
        return withMatchesMarked(readerBodyFor(body, message), matched);
    };
    const ReaderBody shown = co_await work().guard(runBlocking(std::move(shape)));
    // Checked again because the shaping was a second wait. The row is then looked up by key, not
    // remembered from before.
    if (generation != generation_)
        co_return;
    sections_.update(sections_.rowOfKey(message.key()), [&](ThreadSection& section) { section.body = shown; });
}

QCoro::Task<> ConversationViewModel::loadAttachments(StoredMessage message)
{
    const int generation = generation_;
    auto mail = services_.mail;
    std::vector<MailAttachment> attachments = co_await work().guard(mail->attachmentsFor(message));
    if (generation != generation_)
        co_return;
    sections_.update(sections_.rowOfKey(message.key()),
                     [&](ThreadSection& section) { section.attachments = std::move(attachments); });
}

void ConversationViewModel::answer(const QString& kind)
{
    const auto action = enumFromName(messageActionNames, kind);
    // An unknown name gives an empty optional, which equals none of these, so `*action` below is
    // reached only with a value. Other message actions are turned away as well.
    const bool isAnswer =
        action == MessageAction::reply || action == MessageAction::replyAll || action == MessageAction::forward;
    if (!isAnswer || sections_.rowCount() == 0)
        return;
    // The answer goes to the newest message, whichever sections are open.
    performMessageAction(work(), services_, sections_.at(sections_.rowCount() - 1).message, *action);
}

void ConversationViewModel::openAttachment(int row, const QString& attachmentId)
{
    if (!sections_.contains(row))
        return;
    const ThreadSection& section = sections_.at(row);
    // An attachment that is already being opened is not downloaded a second time on another click.
    if (section.opening.contains(attachmentId))
        return;
    for (const MailAttachment& attachment : section.attachments) {
        if (attachment.id == attachmentId) {
            // Marked before the download starts. openAttachmentOf() removes the mark when it ends
            // normally, the handler below when it fails.
            setOpening(section.message.key(), attachmentId, true);
            const QString key = section.message.key();
            work().run("attachment download", openAttachmentOf(section.message, attachment),
                       [this, generation = generation_, key, attachment](const QString&) {
                           // The failure is reported even if the reader has moved on to another
                           // conversation; the mark is touched only if the sections are still the
                           // same ones.
                           work().notify({.text = QStringLiteral("Could not download ") +
                                                  readableAttachmentName(attachment.filename) + QStringLiteral(".")});
                           if (generation == generation_)
                               setOpening(key, attachment.id, false);
                       });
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
    const int generation = generation_;
    const QString path = co_await work().guard(services_.mail->saveAttachmentToDisk(message, attachment));
    // Judged by the file as saved, and before the launcher is asked.
    if (isExecutableFile(path)) {
        // A program from a stranger is never started on a click; the
        // user can still find the file where it was saved.
        work().notify({.text = QStringLiteral("Saved to ") + path +
                               QStringLiteral(". Programs and scripts from mail are not opened.")});
    } else {
        // Without a launcher, or when it refuses, the reader is told where the file is.
        const bool opened = services_.urlLauncher && services_.urlLauncher->open(QUrl::fromLocalFile(path));
        if (!opened)
            work().notify({.text = QStringLiteral("Saved to ") + path});
    }
    if (generation == generation_)
        setOpening(message.key(), attachment.id, false);
}

void ConversationViewModel::showWholeText(int row)
{
    // Only a body that was shortened for display has more text to show; rows without a loaded body
    // are skipped.
    if (!sections_.contains(row) || !sections_.at(row).body || !sections_.at(row).body->shortened())
        return;
    const ThreadSection& section = sections_.at(row);
    // The key and the text are handed over as copies, because the sections may be replaced while
    // the coroutine waits.
    work().run("whole text", showWholeTextOf(section.message.key(), section.body->whole));
}

QCoro::Task<> ConversationViewModel::showWholeTextOf(QString key, QString text)
{
    const int generation = generation_;
    // The cutting runs through runBlocking() like the body's shaping, so a very long text does not
    // hold up the window.
    auto cut = [text] { return textPieces(text); };
    QStringList pieces = co_await work().guard(runBlocking(std::move(cut)));
    if (generation != generation_)
        co_return;
    sections_.update(sections_.rowOfKey(key), [&](ThreadSection& section) { section.wholePieces = std::move(pieces); });
}

void ConversationViewModel::openTextAsFile(int row)
{
    if (!sections_.contains(row) || !sections_.at(row).body || !sections_.at(row).body->shortened())
        return;
    const ThreadSection& section = sections_.at(row);
    work().run("text as file", openTextOf(section.message, section.body->whole));
}

QCoro::Task<> ConversationViewModel::openTextOf(StoredMessage message, QString text)
{
    // Opening the file goes on when the reader closes meanwhile.
    const ScreenWork work = this->work();
    // Copied before the wait, as `work` is: after it the coroutine uses its own locals and
    // parameters and no member, since this object may be gone by then. For the same reason the
    // wait is not guarded.
    const std::shared_ptr<UrlLauncher> launcher = services_.urlLauncher;
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("texts"));
    // The name comes from the subject, so messages whose subjects give the same name share one
    // file, and the later text replaces the earlier.
    const QString path =
        QDir(folder).filePath(safeAttachmentName(message.subject.value_or(QStringLiteral("message"))) + ".txt");
    auto write = [folder, path, text] {
        QFile file(path);
        // The steps stop at the first failure, with the folder made before the file is opened. The
        // flush is part of the result because a buffered write can succeed before the data reaches
        // the disk.
        return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(text.toUtf8()) >= 0 && file.flush();
    };
    const bool written = co_await runBlocking(std::move(write));
    if (!written) {
        qCWarning(logUi) << "text of" << message.key() << "not written to a file";
        work.notify({.text = QStringLiteral("Could not save the message as a file.")});
        co_return;
    }
    if (!launcher || !launcher->open(QUrl::fromLocalFile(path)))
        work.notify({.text = QStringLiteral("Saved to ") + path});
}

std::optional<MailLink> ConversationViewModel::linkAt(int row, const QString& reference) const
{
    if (!sections_.contains(row) || !sections_.at(row).body)
        return std::nullopt;
    const std::vector<MailLink>& links = sections_.at(row).body->links;
    const qsizetype index = linkIndexOf(reference);
    // A reference comes from the displayed text, so its index is tested at both ends: with 3
    // links, 0 to 2 are accepted, while -1 and 3 give none.
    if (index < 0 || index >= static_cast<qsizetype>(links.size()))
        return std::nullopt;
    return links[static_cast<std::size_t>(index)];
}

void ConversationViewModel::pointAtLink(int row, const QString& reference)
{
    const std::optional<MailLink> link = linkAt(row, reference);
    // No known link gives an empty target, which is how the display is cleared when the pointer
    // leaves a link.
    const QString target = link ? shownTarget(link->target) : QString();
    // Movement within the same link changes nothing, so no signal is sent for it.
    if (target == pointedTarget_)
        return;
    pointedTarget_ = target;
    emit linkChanged();
}

void ConversationViewModel::openLink(int row, const QString& reference)
{
    const std::optional<MailLink> link = linkAt(row, reference);
    if (!link) {
        qCWarning(logUi) << "link" << reference << "of row" << row << "not known";
        return;
    }
    // The link is kept and not opened; it now waits for openWarnedLink() or dismissLinkWarning(),
    // and warnedText() and warnedTarget() give both sides for the warning.
    if (misleads(*link)) {
        warnedLink_ = link;
        emit linkChanged();
        return;
    }
    launch(*link);
}

QString ConversationViewModel::warnedText() const
{
    return warnedLink_ ? displayText(warnedLink_->text) : QString();
}

QString ConversationViewModel::warnedTarget() const
{
    return warnedLink_ ? shownTarget(warnedLink_->target) : QString();
}

void ConversationViewModel::openWarnedLink()
{
    // Taken out before the signal and the launch, so the warning is already gone when listeners
    // look, and a second call finds nothing to open.
    const std::optional<MailLink> link = std::exchange(warnedLink_, std::nullopt);
    emit linkChanged();
    if (link)
        launch(*link);
}

void ConversationViewModel::dismissLinkWarning()
{
    if (!warnedLink_)
        return;
    warnedLink_.reset();
    emit linkChanged();
}

void ConversationViewModel::launch(const MailLink& link)
{
    // Mail links go to the composer and not to the system's launcher; the return applies even if
    // the link cannot be parsed or no handler is set.
    if (link.target.scheme().toLower() == QLatin1String("mailto")) {
        // Passed on percent-encoded, so the parser receives the escapes still in place.
        const std::optional<MailtoLink> mailto = parseMailtoLink(link.target.toString(QUrl::FullyEncoded));
        if (mailto && services_.openMailto)
            services_.openMailto(*mailto);
        return;
    }
    if (!services_.urlLauncher || !services_.urlLauncher->open(link.target))
        work().notify({.text = QStringLiteral("No application could open ") + shownTarget(link.target)});
}

}  // namespace fenro
