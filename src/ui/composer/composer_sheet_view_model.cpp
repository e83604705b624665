/*
 * Keeps the text, sender and attachments of one message being written and decides what becomes of
 * it: queued for sending, saved, deleted or dropped. The constructor fills the fields from a seed
 * or a draft, and start() picks the sender, without which canSend() stays false. send(), close()
 * and discard() start coroutines that meet at leave(), which lets just one of them close the
 * sheet. closed() is emitted first, and finished() once the draft is settled. A send under way
 * takes the settling over from dismiss(), so sending_, sent_ and open_ must change in the order
 * sendMessage() uses.
 */
#include "ui/composer/composer_sheet_view_model.h"

#include "core/logging/log.h"
#include "core/logging/error_text.h"

#include "mail/composing/attachment_chip_name.h"
#include "mail/composing/draft_composer.h"
#include "mail/controller/mail_controller.h"
#include "store/contracts/account_store.h"

#include <QFileInfo>
#include <QLocale>

namespace fenro {

namespace {

const QString noRecipientText = QStringLiteral("Add at least one recipient.");
// The text names the same ten seconds as sendingNoticeTime, so the two have to be changed
// together.
const QString sendingNoticeText = QStringLiteral("Sending in 10 seconds…");
const QString alreadySentText = QStringLiteral("Already sent");
constexpr std::chrono::seconds sendingNoticeTime{10};
constexpr std::chrono::seconds failureNoticeTime{5};

// Takes the queued send back and opens the message again to go on writing;
// when that is too late, says so instead. The sheet has gone by then: only
// its notices are used.
QCoro::Task<> undoSend(ScreenWork work, std::shared_ptr<MailController> mail, LocalDraft queued,
                       std::function<void(LocalDraft)> reopen)
{
    // Starts as false so that a cancelSend() that throws ends in the same notice as one that
    // answers false; the message is reopened only after a confirmed stop.
    bool stopped = false;
    try {
        stopped = co_await mail->cancelSend(queued.accountId, queued.id);
    } catch (...) {
        qCWarning(logOutbox) << "undo of a send failed:" << currentFailureKind();
    }
    if (!stopped) {
        work.notify({.text = alreadySentText, .shownFor = failureNoticeTime});
        co_return;
    }
    if (reopen)
        reopen(queued);
}

QString joined(const std::vector<QString>& addresses)
{
    return QStringList(addresses.begin(), addresses.end()).join(QStringLiteral(", "));
}

// What a saved or sent draft carries over from the seed or the opened draft.
struct Carried {
    DraftKind kind = DraftKind::fresh;
    std::optional<QString> inReplyTo{};
    std::optional<QString> threadRemoteId{};
    std::optional<QString> rfcInReplyTo{};
    std::vector<QString> rfcReferences{};
    std::optional<QString> forwardOf{};
};

// One template serves both ReplySeed and LocalDraft, which share these member names, so an answer
// keeps its threading data when it is saved and again when the saved draft is reopened.
template <typename Origin>
Carried carriedFrom(const Origin& origin)
{
    return Carried{
        .kind = origin.kind,
        .inReplyTo = origin.inReplyTo,
        .threadRemoteId = origin.threadRemoteId,
        .rfcInReplyTo = origin.rfcInReplyTo,
        .rfcReferences = origin.rfcReferences,
        .forwardOf = origin.forwardOf,
    };
}

}  // namespace

// A seed wins when both are passed, and the draft is then dropped. The initializer of draft_ tests
// seed_, not the moved-from parameter, so seed_ must stay declared before draft_ in the class. The
// body reads services_ for the same reason, and needs its clock and mail to be set.
ComposerSheetViewModel::ComposerSheetViewModel(ComposerSheetServices services, std::optional<ReplySeed> seed,
                                               std::optional<LocalDraft> draft, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , seed_(std::move(seed))
    , draft_(seed_ ? std::nullopt : std::move(draft))
    , work_(this, logUi)
{
    work_.setNotices(services_.notices);
    // A reopened draft keeps its id, so saving or sending it refers to the stored entry instead of
    // making a second one.
    draftId_ = draft_ ? draft_->id : newDraftId(*services_.clock);
    if (draft_) {
        to_ = joined(draft_->to);
        cc_ = joined(draft_->cc);
        bcc_ = joined(draft_->bcc);
        subject_ = draft_->subject.value_or(QString());
        body_ = draft_->body;
        includeSignature_ = draft_->includeSignature;
        attachmentPaths_ = draft_->attachmentPaths;
        // A draft the server refused says why, until it is sent again.
        if (draft_->sendFailure)
            errorText_ = QStringLiteral("Not sent: ") + *draft_->sendFailure;
    } else if (seed_) {
        to_ = joined(seed_->to);
        cc_ = joined(seed_->cc);
        subject_ = seed_->subject;
        // The two line breaks leave room above the seed's text for the answer; caretAtStart() is
        // true for the same seeded sheets.
        body_ = QStringLiteral("\n\n") + seed_->body;
    }
    for (const QString& account : services_.mail->state().accounts)
        accounts_.append(account);
    completion_ = new RecipientCompletion(services_.correspondents, this);
    assistant_ = new WritingAssistant(services_.assistance,
                                      WritingAssistant::Sheet{
                                          .body = [this] { return body_; },
                                          .setError = [this](std::optional<QString> text) { setError(std::move(text)); },
                                          .notices = services_.notices,
                                      },
                                      this);
    // Passing this as the context ends the connection with the sheet, since the assistance
    // services are shared and can outlive it.
    if (services_.assistance)
        connect(services_.assistance.get(), &WritingAssistanceServices::sessionChanged, this,
                &ComposerSheetViewModel::creditsChanged);
}

ComposerSheetViewModel::~ComposerSheetViewModel() = default;

QString ComposerSheetViewModel::newDraftId(const Clock& clock)
{
    // The clock's milliseconds are multiplied by 1000, so a reading of 1700000000000 gives
    // "d-1700000000000000".
    return QStringLiteral("d-") + QString::number(clock.now().toMSecsSinceEpoch() * 1000);
}

QString ComposerSheetViewModel::title() const
{
    if (!seed_)
        return QStringLiteral("New message");
    // A reply and a reply to all share one title. Only a seed is looked at, so a reopened draft
    // has the plain title whatever its kind.
    return seed_->kind == DraftKind::forward ? QStringLiteral("Forward") : QStringLiteral("Reply");
}

void ComposerSheetViewModel::setField(QString& field, const QString& text)
{
    // Writing back the value a field already holds emits nothing, which keeps a two-way QML
    // binding from looping. The text setters all pass through here and share one change signal.
    if (text == field)
        return;
    field = text;
    emit fieldsChanged();
}

void ComposerSheetViewModel::setTo(const QString& text)
{
    setField(to_, text);
}

void ComposerSheetViewModel::setCc(const QString& text)
{
    setField(cc_, text);
}

void ComposerSheetViewModel::setBcc(const QString& text)
{
    setField(bcc_, text);
}

void ComposerSheetViewModel::setSubject(const QString& text)
{
    setField(subject_, text);
}

void ComposerSheetViewModel::setBody(const QString& text)
{
    setField(body_, text);
}

void ComposerSheetViewModel::setIncludeSignature(bool include)
{
    if (include == includeSignature_)
        return;
    includeSignature_ = include;
    emit fieldsChanged();
}

QString ComposerSheetViewModel::signatureLine() const
{
    if (!signature_)
        return {};
    // Markup is stripped before the cut, so the first line is that of the readable text:
    // "Ann\nSales" shows as "Ann".
    return stripHtml(*signature_).section(u'\n', 0, 0);
}

QStringList ComposerSheetViewModel::attachmentNames() const
{
    QStringList names;
    for (const QString& path : attachmentPaths_)
        names.append(attachmentChipName(path));
    return names;
}

QStringList ComposerSheetViewModel::attachmentSizes() const
{
    QStringList sizes;
    // Sizes are read from disk on each call. The traditional format divides by 1024, so 12288
    // bytes count as 12 kilobytes, and a file that no longer exists counts as 0 bytes.
    for (const QString& path : attachmentPaths_)
        sizes.append(QLocale().formattedDataSize(QFileInfo(path).size(), 0, QLocale::DataSizeTraditionalFormat));
    return sizes;
}

QString ComposerSheetViewModel::creditsText() const
{
    const auto balance = services_.assistance ? services_.assistance->creditBalance() : std::nullopt;
    // The test is for a known balance, not a positive one: zero shows as "0 credits", an unknown
    // balance as empty text.
    return balance ? QString::number(*balance) + QStringLiteral(" credits") : QString();
}

LocalDraft ComposerSheetViewModel::editorState(const QString& status) const
{
    const QString trimmedSubject = subject_.trimmed();
    // Threading data comes from whichever origin the sheet has; a new message gets the defaults,
    // with kind fresh and no references.
    const Carried carried = seed_ ? carriedFrom(*seed_) : draft_ ? carriedFrom(*draft_) : Carried{};
    return LocalDraft{
        .id = draftId_,
        .accountId = fromAccount_.value_or(QString()),
        .to = parseAddresses(to_),
        .cc = parseAddresses(cc_),
        .bcc = parseAddresses(bcc_),
        .subject = trimmedSubject.isEmpty() ? std::nullopt : std::optional<QString>(trimmedSubject),
        .body = body_,
        .status = status,
        .kind = carried.kind,
        .inReplyTo = carried.inReplyTo,
        .threadRemoteId = carried.threadRemoteId,
        .rfcInReplyTo = carried.rfcInReplyTo,
        .rfcReferences = carried.rfcReferences,
        .includeSignature = includeSignature_,
        .attachmentPaths = attachmentPaths_,
        .forwardOf = carried.forwardOf,
        .sendAfter = std::nullopt,
        .updatedAt = services_.clock->now(),
    };
}

void ComposerSheetViewModel::start()
{
    work_.run("sender choice", selectInitialAccount());
    assistant_->loadCustomActions();
}

QCoro::Task<> ComposerSheetViewModel::selectInitialAccount()
{
    // An opened draft goes out from its own account and an answer from the
    // account that received the message, while it is connected; anything
    // else from the first account.
    if (accounts_.isEmpty())
        co_return;
    const QString own = draft_ ? draft_->accountId : seed_ ? seed_->accountId : QString();
    // With accounts A and B, a draft of B selects B, while a draft of a disconnected C selects A.
    // The empty id of a new message matches no account and also leads to A.
    co_await selectAccount(accounts_.contains(own) ? own : accounts_.first());
}

// The id is taken by value because the coroutine outlives the call: a reference handed on from
// chooseAccount() could dangle after the first await.
QCoro::Task<> ComposerSheetViewModel::selectAccount(QString accountId)
{
    std::optional<QString> signature;
    try {
        auto accounts = co_await work_.guard(services_.accountStore());
        signature = co_await work_.guard(accounts->signatureOf(accountId));
    } catch (const std::exception&) {
        qCWarning(logUi) << "signature of account" << accountId << "not read:" << currentFailureKind();
        co_return;  // the sender stays as it was
    }
    // Sender and signature are set together, only after the read has succeeded, so the sheet
    // doesn't show one account with another's signature.
    fromAccount_ = accountId;
    signature_ = signature;
    emit accountChanged();
    // canSend() depends on the sender but is announced through sendingChanged, so without this
    // signal the send button would not notice the first choice.
    emit sendingChanged();
}

QCoro::Task<> ComposerSheetViewModel::attachFiles()
{
    if (!services_.pickFiles || sending_)
        co_return;
    const auto picked = co_await work_.guard(services_.pickFiles());
    // Giving up in the picker changes nothing, not even the error on show.
    if (picked.empty())
        co_return;
    setError(std::nullopt);
    for (const QString& path : picked) {
        if (!path.isEmpty())
            attachmentPaths_.push_back(path);
    }
    emit attachmentsChanged();
}

QCoro::Task<> ComposerSheetViewModel::sendMessage()
{
    // canSend() also refuses a second send while the first is waiting, and open_ refuses one after
    // the sheet was dismissed.
    if (!canSend() || !open_)
        co_return;
    if (parseAddresses(to_).empty()) {
        setError(noRecipientText);
        co_return;
    }
    // The To field alone must hold an address, but all three are checked for malformed text. The
    // first problem found is shown and nothing is queued.
    for (const QString* field : {&to_, &cc_, &bcc_}) {
        if (const auto problem = addressProblem(*field)) {
            setError(*problem);
            co_return;
        }
    }
    // Has to be set before the first await: from here on dismiss() leaves the draft to this
    // coroutine and discardDraft() refuses to run.
    setSending(true);
    setError(std::nullopt);
    // Taken once, so that what is queued and what Undo reopens are the same message, even if the
    // fields are edited meanwhile.
    const LocalDraft snapshot = editorState(vocabulary::draftStatus::draft);
    auto mail = services_.mail;
    // The failure is carried out of the handler because C++ allows no co_await inside a catch
    // block, and the dismissed case below has to await.
    std::optional<QString> failure;
    try {
        co_await work_.guard(mail->sendLater(snapshot));
    } catch (const std::exception& refused) {
        qCWarning(logOutbox) << "send of draft" << snapshot.id << "not queued:" << currentFailureKind();
        failure = fenro::errorText(refused);
    }
    if (failure) {
        setSending(false);
        if (open_) {
            setError(QStringLiteral("Could not send: ") + *failure);
            co_return;
        }
        // Dismissed while the send was under way: keep the text as a draft.
        co_await work_.guard(settleDismissedDraft());
        emit finished();
        co_return;
    }
    // Set before sending_ is cleared, so a dismissal triggered by the sendingChanged signal still
    // finds one of the two flags true and doesn't save the sent message as a draft.
    sent_ = true;
    setSending(false);
    offerUndo(snapshot);
    // When the sheet was dismissed during the send, dismiss() has already emitted closed(), and
    // only finished() is left to emit.
    if (leave())
        emit closed();
    emit finished();
}

void ComposerSheetViewModel::offerUndo(const LocalDraft& queued)
{
    // The action captures copies and not this, since the notice stays up after the sheet has
    // closed and may be pressed when it no longer exists.
    work_.notify({.text = sendingNoticeText,
                  .actionLabel = QStringLiteral("Undo"),
                  .action = [work = work_, mail = services_.mail, queued, reopen = services_.reopen] {
                      undoSend(work, mail, queued, reopen);
                  },
                  .shownFor = sendingNoticeTime});
}

// Text of white space alone counts as empty, so the line breaks put before a seed's body don't
// count as writing.
bool ComposerSheetViewModel::editorEmpty() const
{
    for (const QString* field : {&to_, &cc_, &bcc_, &subject_, &body_}) {
        if (!field->trimmed().isEmpty())
            return false;
    }
    return true;
}

// The one place where open_ turns false. Callers emit closed() only on true, which keeps the
// signal to one per sheet.
bool ComposerSheetViewModel::leave()
{
    if (!open_)
        return false;
    open_ = false;
    assistant_->sheetClosed();
    return true;
}

QCoro::Task<> ComposerSheetViewModel::dismiss()
{
    if (!leave())
        co_return;
    emit closed();
    // A send under way settles the draft itself.
    if (sent_ || sending_)
        co_return;
    co_await work_.guard(settleDismissedDraft());
    emit finished();
}

QCoro::Task<> ComposerSheetViewModel::discardDraft()
{
    // sending_ is tested first so that a refused discard doesn't call leave(), and the sheet stays
    // open.
    if (sending_ || !leave())
        co_return;
    emit closed();
    // Only a sheet opened on a stored draft has something to delete; a new message or an answer is
    // simply dropped.
    const auto opened = draft_;
    if (opened) {
        auto mail = services_.mail;
        const ScreenWork work = work_;
        std::optional<QString> failure;
        try {
            co_await mail->deleteEditorDraft(opened->accountId, opened->id);
        } catch (const std::exception& refused) {
            qCWarning(logUi) << "draft" << opened->id << "not discarded:" << currentFailureKind();
            failure = fenro::errorText(refused);
        }
        if (failure)
            work.notify({.text = QStringLiteral("Could not delete the draft: ") + *failure, .shownFor = failureNoticeTime});
    }
    emit finished();
}

// Ends in one of three ways: empty text deletes the opened draft, text without a sender is left
// unsaved, and the rest is saved. A failure becomes a notice instead of being thrown on, so the
// callers still reach finished().
QCoro::Task<> ComposerSheetViewModel::settleDismissedDraft()
{
    auto mail = services_.mail;
    const ScreenWork work = work_;
    const QString draftId = draftId_;
    const auto opened = draft_;
    std::optional<QString> failure;
    try {
        if (editorEmpty()) {
            if (opened)
                co_await mail->deleteEditorDraft(opened->accountId, opened->id);
            co_return;
        }
        // Without a sender there is nowhere to file the text; an opened draft stays as it was.
        if (!fromAccount_)
            co_return;
        // A message that was waiting in the outbox goes back there with its edits; saved as a
        // plain draft it would lose its place in the queue.
        const bool wasOutbox = opened && opened->status == vocabulary::draftStatus::outbox;
        const LocalDraft snapshot =
            editorState(wasOutbox ? vocabulary::draftStatus::outbox : vocabulary::draftStatus::draft);
        co_await mail->saveEditorDraft(snapshot);
    } catch (const std::exception& refused) {
        qCWarning(logUi) << "draft" << draftId << "not settled:" << currentFailureKind();
        failure = fenro::errorText(refused);
    }
    if (failure)
        work.notify({.text = QStringLiteral("Could not save the draft: ") + *failure, .shownFor = failureNoticeTime});
}

void ComposerSheetViewModel::setError(std::optional<QString> text)
{
    // Passing nullopt clears the error; an unchanged text emits nothing.
    if (text == errorText_)
        return;
    errorText_ = std::move(text);
    emit errorChanged();
}

void ComposerSheetViewModel::setSending(bool sending)
{
    sending_ = sending;
    emit sendingChanged();
}

void ComposerSheetViewModel::showCc()
{
    // Stays set for the life of the sheet, so the field remains visible after its text is cleared.
    showCc_ = true;
    emit fieldsChanged();
}

void ComposerSheetViewModel::showBcc()
{
    showBcc_ = true;
    emit fieldsChanged();
}

void ComposerSheetViewModel::chooseAccount(const QString& accountId)
{
    if (accounts_.contains(accountId))
        work_.run("sender choice", selectAccount(accountId));
}

void ComposerSheetViewModel::attach()
{
    work_.run("file pick", attachFiles());
}

void ComposerSheetViewModel::attachDropped(const QList<QUrl>& urls)
{
    if (sending_)
        return;
    qsizetype added = 0;
    for (const QUrl& url : urls) {
        const QFileInfo file(url.toLocalFile());
        // toLocalFile() gives an empty path for a web address, and isFile() is false for a folder,
        // so both are skipped while the other dropped items are still attached.
        if (!url.isLocalFile() || !file.isFile())
            continue;
        attachmentPaths_.push_back(file.absoluteFilePath());
        ++added;
    }
    qCInfo(logUi) << "dropped" << urls.size() << "items onto the composer," << added << "attached";
    if (added > 0)
        emit attachmentsChanged();
}

void ComposerSheetViewModel::removeAttachment(int index)
{
    // The size is cast to int to keep the comparison signed. With three attachments the valid
    // indexes are 0 to 2.
    if (index < 0 || index >= static_cast<int>(attachmentPaths_.size()))
        return;
    attachmentPaths_.erase(attachmentPaths_.begin() + index);
    emit attachmentsChanged();
}

void ComposerSheetViewModel::send()
{
    work_.run("send", sendMessage());
}

void ComposerSheetViewModel::close()
{
    work_.run("dismissal", dismiss());
}

void ComposerSheetViewModel::discard()
{
    work_.run("discard", discardDraft());
}

void ComposerSheetViewModel::useSuggestion()
{
    if (assistant_->busy() || assistant_->suggestion().isEmpty())
        return;
    // Going through setBody() emits fieldsChanged(), so the editor shows the new text.
    setBody(assistant_->takeSuggestion());
}

}  // namespace fenro
