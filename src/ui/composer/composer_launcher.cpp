/*
 * Opens composer sheets and keeps the current one in sheet_. New mails, drafts, mailto links and
 * answers are each turned into a reply seed, a draft or neither, and all end in open, which closes
 * the current sheet, builds the next from the launcher's services, announces it and starts it. A
 * closed sheet leaves sheet_ at once but is deleted only after its finished signal.
 */
#include "ui/composer/composer_launcher.h"

#include "core/logging/log.h"
#include "mail/composing/reply_builder.h"
#include "mail/controller/mail_controller.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

#include <algorithm>

namespace fenro {

namespace {

// A QPointer, so a destroyed launcher leaves null here instead of a dangling pointer.
QPointer<ComposerLauncher> installedLauncher;

}  // namespace

ComposerLauncher::ComposerLauncher(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , work_(this, logUi)
{
}

ComposerLauncher::~ComposerLauncher() = default;

void ComposerLauncher::install(ComposerLauncher* launcher)
{
    installedLauncher = launcher;
}

ComposerLauncher* ComposerLauncher::installed()
{
    return installedLauncher;
}

ComposerLauncher* ComposerLauncher::create(QQmlEngine*, QJSEngine*)
{
    Q_ASSERT_X(installedLauncher, "ComposerLauncher", "install a launcher before loading QML");
    QJSEngine::setObjectOwnership(installedLauncher, QJSEngine::CppOwnership);
    return installedLauncher;
}

ComposerSheetViewModel* ComposerLauncher::open(std::optional<ReplySeed> seed, std::optional<LocalDraft> draft,
                                               std::function<void()> finished)
{
    if (sheet_)
        sheet_->close();
    // services_.mail() is called for each sheet, so a sheet gets the controller it returns at that
    // moment. The reopen callback does nothing once the launcher has gone.
    auto* opened = new ComposerSheetViewModel(
        ComposerSheetServices{
            .mail = services_.mail(),
            .accountStore = services_.accountStore,
            .pickFiles = services_.pickFiles,
            .notices = services_.notices,
            .assistance = services_.assistance ? services_.assistance() : nullptr,
            .clock = services_.clock,
            .reopen = work_.whileOpen([this](LocalDraft draft) { openDraft(std::move(draft), {}); }),
            .correspondents = services_.correspondents,
        },
        std::move(seed), std::move(draft), this);
    connect(opened, &ComposerSheetViewModel::closed, this, [this, opened] { release(opened); });
    connect(opened, &ComposerSheetViewModel::finished, this, [opened, finished] {
        if (finished)
            finished();
        // The sheet is still emitting finished here, so deleting it directly would destroy the
        // sender in the middle of its own signal.
        opened->deleteLater();
    });
    // Set before start, so that release recognises a sheet that closes while it is starting.
    sheet_ = opened;
    emit sheetChanged();
    opened->start();
    return opened;
}

void ComposerLauncher::release(ComposerSheetViewModel* closing)
{
    // If sheet A reports closed after B has replaced it, sheet_ is B and must stay.
    if (sheet_ != closing)
        return;
    sheet_ = nullptr;
    emit sheetChanged();
}

void ComposerLauncher::openNew()
{
    open(std::nullopt, std::nullopt);
}

void ComposerLauncher::openDraft(LocalDraft draft, std::function<void()> finished)
{
    open(std::nullopt, std::move(draft), std::move(finished));
}

void ComposerLauncher::openMailtoLink(const MailtoLink& link)
{
    // The link becomes a local draft with a new id; an empty subject is stored as absent, not as
    // empty text.
    open(std::nullopt, LocalDraft{
                           .id = ComposerSheetViewModel::newDraftId(*services_.clock),
                           .to = link.to,
                           .cc = link.cc,
                           .bcc = link.bcc,
                           .subject = link.subject.isEmpty() ? std::nullopt : std::optional<QString>(link.subject),
                           .body = link.body,
                           .rfcInReplyTo = link.inReplyTo,
                           .updatedAt = services_.clock->now(),
                       });
}

// Takes the message by value: the coroutine suspends during the fetch, and the list the message
// came from may change meanwhile.
QCoro::Task<> ComposerLauncher::openAnswer(StoredMessage message, DraftKind kind)
{
    auto mail = services_.mail();
    std::optional<MailMessage> full;
    try {
        // ScreenGone is not a std::exception, so when the launcher has gone it passes the handler
        // below and ends the work before open is reached.
        full = co_await work_.guard(mail->fetchOriginal(message));
    } catch (const std::exception&) {
        qCInfo(logUi) << "original of" << message.key() << "not fetched:" << currentFailureKind();
        full.reset();  // the answer then quotes the list entry's preview
    }
    open(buildReplySeed(full, kind, message, message.accountId), std::nullopt);
}

void ComposerLauncher::answer(const QString& accountId, const QString& remoteId, const QString& kind)
{
    // An unknown kind name is ignored just as `fresh` is, which answers no message.
    const auto parsedKind = enumFromName(draftKindNames, kind);
    if (!parsedKind || *parsedKind == DraftKind::fresh)
        return;
    const auto& listed = services_.mail()->state().messages;
    // Both ids are compared, so equal remote ids in two accounts stay apart; a message not in the
    // current list is not answered.
    const auto message = std::find_if(listed.begin(), listed.end(), [&](const StoredMessage& candidate) {
        return candidate.accountId == accountId && candidate.remoteId == remoteId;
    });
    if (message != listed.end())
        work_.run("answer", openAnswer(*message, *parsedKind));
}

}  // namespace fenro
