/*
 * Runs the writing assistance over a conversation and turns its text into a kept summary or a
 * drafted reply. summarise() and replyWith() both go through run(), which builds a digest of the
 * thread and lets one shared WritingAssistant work on it. The assistant's changes arrive in
 * onAssistantChanged(), which saves a finished summary or hands a finished reply to the composer.
 * task_ tells which of the two the assistant's text belongs to. startOver() resets this state and
 * looks for a summary saved earlier.
 */
#include "ui/reader/conversation_assistant_view_model.h"

#include "mail/controller/mail_controller.h"
#include "mail/texts/conversation_digest.h"
#include "services/ai/conversation_prompts.h"
#include "store/records/mail_vocabulary.h"
#include "ui/composer/writing_assistance_services.h"
#include "ui/composer/writing_assistant.h"
#include "ui/inbox/answer_step.h"

namespace fenro {
namespace {

const QString summaryFeature = QStringLiteral("conversation_summary");

QString readerTextFor(const AiSettings& settings)
{
    switch (settings.mode) {
    case AiProviderMode::local:
        return QStringLiteral("Your local model at %1 reads the conversation; it goes nowhere else.")
            .arg(settings.localUrl);
    case AiProviderMode::personal:
        return QStringLiteral("When you ask, the conversation goes through Fenro's AI service to %1, with your key.")
            .arg(settings.provider);
    case AiProviderMode::managed:
        break;
    }
    return QStringLiteral("When you ask, the conversation goes to Fenro's AI service.");
}

}  // namespace

ConversationAssistantViewModel::ConversationAssistantViewModel(QObject* parent) : ShownMessageViewModel(parent) {}

ConversationAssistantViewModel::~ConversationAssistantViewModel() = default;

// Besides the sentence for the reader this fills engine_, the mode's name that keepSummary()
// stores with a summary; both stay empty until the settings have arrived.
QCoro::Task<> ConversationAssistantViewModel::describeReader()
{
    const AiSettings settings = co_await work().guard(assistance_->settings());
    readerText_ = readerTextFor(settings);
    engine_ = enumName(aiProviderModeNames, settings.mode);
    emit changed();
}

void ConversationAssistantViewModel::startOver()
{
    // The assistance is made once and then kept for later messages, so its settings are read here
    // only when it is first made.
    if (!assistance_ && services().assistance) {
        assistance_ = services().assistance();
        if (assistance_)
            work().runQuietly("assistance settings", describeReader());
    }
    // The earlier run is stopped and its text taken out, so it cannot appear under the new
    // message.
    if (assistant_) {
        assistant_->cancel();
        assistant_->takeSuggestion();
    }
    // With no task, summary() falls back to keptSummary_, which stays empty until a saved one is
    // found.
    task_ = Task::none;
    error_.clear();
    fingerprint_.clear();
    keptSummary_.clear();
    emit changed();
    if (shownMessage() && services().mail)
        work().runQuietly("kept summary", showKeptSummary(*shownMessage()));
}

QCoro::Task<> ConversationAssistantViewModel::showKeptSummary(StoredMessage message)
{
    std::vector<StoredMessage> thread;
    for (const FoundMessage& found : co_await work().guard(services().mail->threadFor(message)))
        thread.push_back(found.message);
    const QString fingerprint = conversationFingerprint(thread);
    const auto kept = co_await work().guard(services().mail->aiResultFor(summaryFeature, fingerprint));
    // Another message may have been chosen during the two waits; a late answer for the earlier one
    // is dropped.
    if (!shownMessage() || shownMessage()->key() != message.key())
        co_return;
    keptSummary_ = kept.value_or(QString());
    emit changed();
}

// The summary becomes the kept one after the save has succeeded; a save that throws leaves
// keptSummary_ as it was.
QCoro::Task<> ConversationAssistantViewModel::keepSummary(QString fingerprint, QString summary)
{
    co_await work().guard(services().mail->saveAiResult(summaryFeature, fingerprint, summary, engine_));
    keptSummary_ = summary;
}

bool ConversationAssistantViewModel::available() const
{
    return assistance_ && shownMessage() && services().mail;
}

// During and after a summary run this is the assistant's text as it grows; otherwise, also while a
// reply is being drafted, it is the kept summary.
QString ConversationAssistantViewModel::summary() const
{
    return task_ == Task::summary && assistant_ ? assistant_->suggestion() : keptSummary_;
}

bool ConversationAssistantViewModel::busy() const
{
    return assistant_ && assistant_->busy();
}

QVariantList ConversationAssistantViewModel::replyIntents() const
{
    QVariantList intents;
    for (const QString& key : replyIntentKeys())
        intents.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), replyIntentLabel(key)}});
    return intents;
}

// Made on first use and owned by this object. The sheet's body reads digest_ when it is called,
// not when the assistant is made, so one assistant serves later conversations too; digest_ must be
// filled before a run starts.
WritingAssistant* ConversationAssistantViewModel::assistant()
{
    if (!assistant_) {
        assistant_ = new WritingAssistant(assistance_,
                                          WritingAssistant::Sheet{
                                              .body = [this] { return digest_; },
                                              .setError =
                                                  [this](std::optional<QString> text) {
                                                      error_ = text.value_or(QString());
                                                      emit changed();
                                                  },
                                              .notices = services().notices,
                                          },
                                          this);
        connect(assistant_, &WritingAssistant::changed, this, &ConversationAssistantViewModel::onAssistantChanged);
    }
    return assistant_;
}

void ConversationAssistantViewModel::summarise()
{
    if (!available() || busy())
        return;
    work().run("conversation summary",
               run(*shownMessage(), Task::summary, conversationSummaryInstruction(), QStringLiteral("Summarising")),
               [this](const QString& reason) {
                   error_ = reason;
                   emit changed();
               });
}

void ConversationAssistantViewModel::replyWith(const QString& intent)
{
    const QString instruction = replyIntentInstruction(intent);
    // An intent without an instruction starts nothing, so an empty instruction never reaches the
    // assistant.
    if (!available() || busy() || instruction.isEmpty())
        return;
    work().run("reply drafting", run(*shownMessage(), Task::reply, instruction, QStringLiteral("Drafting")),
               [this](const QString& reason) {
                   error_ = reason;
                   emit changed();
               });
}

void ConversationAssistantViewModel::cancel()
{
    if (assistant_)
        assistant_->cancel();
}

// The arguments are taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<> ConversationAssistantViewModel::run(StoredMessage message, Task task, QString instruction, QString name)
{
    error_.clear();
    // Set before the first wait, so that summary() turns to the right text at once.
    task_ = task;
    emit changed();
    digest_ = co_await digestOf(message);
    WritingAssistant* writer = assistant();
    writer->takeSuggestion();
    // Marks a run as under way for onAssistantChanged(). It is set after the old suggestion is
    // taken out, so a change signalled by that step is not mistaken for the end of this run.
    wasBusy_ = true;
    co_await work().guard(writer->runOverConversation(name, instruction));
}

// The conversation's mail as the assistance reads it, from the bodies kept
// locally (a message whose body is not kept yet gives its preview); its read
// state stays as it is.
QCoro::Task<QString> ConversationAssistantViewModel::digestOf(StoredMessage message)
{
    std::vector<StoredMessage> thread;
    for (const FoundMessage& found : co_await work().guard(services().mail->threadFor(message))) {
        if (found.folder != vocabulary::folder::trash)
            thread.push_back(found.message);
    }
    std::vector<DigestMessage> messages;
    for (const StoredMessage& each : thread) {
        const std::optional<StoredBody> body = co_await work().guard(services().mail->storedBodyOf(each));
        const std::optional<QString> text = body ? body->plainText : std::nullopt;
        // The text is the kept body's plain text, else the preview, else empty, so each message
        // keeps its place in the digest.
        messages.push_back(DigestMessage{.message = each, .text = text.value_or(each.preview.value_or(QString()))});
    }
    // The thread's last message counts as its newest.
    if (!thread.empty())
        newest_ = thread.back();
    fingerprint_ = conversationFingerprint(thread);
    co_return conversationDigest(messages, mailLimit);
}

// A drafted reply goes into the composer once it is written out, as the
// answer to the conversation's newest message, for the person to edit.
void ConversationAssistantViewModel::onAssistantChanged()
{
    // The assistant signals many changes during one run; this is true at the step from busy to
    // idle. Clearing wasBusy_ straight away keeps later signals, including any raised further
    // down, from handling the same end twice.
    const bool finished = wasBusy_ && !assistant_->busy();
    if (finished)
        wasBusy_ = false;
    // A blank summary, or one without a fingerprint to find it by, is not saved.
    if (finished && task_ == Task::summary && !assistant_->suggestion().trimmed().isEmpty() && !fingerprint_.isEmpty())
        work().runQuietly("summary keeping", keepSummary(fingerprint_, assistant_->suggestion()));
    // The reply is taken out and the task cleared before anything is opened, so the draft is not
    // left behind as the assistant's suggestion. The answered message and the text are copied into
    // the queued call, because newest_ may have changed by the time it runs.
    if (finished && task_ == Task::reply && newest_) {
        const QString reply = assistant_->takeSuggestion();
        task_ = Task::none;
        // Opened from the event loop, not from inside the network reply that
        // handed over the last piece: building the composer's window runs
        // events that may delete that reply while it is still signalling.
        if (!reply.trimmed().isEmpty())
            QMetaObject::invokeMethod(
                this,
                [this, answered = *newest_, reply] {
                    work().run("drafted reply", answerInComposer(work(), services(), answered, DraftKind::reply, reply));
                },
                Qt::QueuedConnection);
    }
    emit changed();
}

}  // namespace fenro
