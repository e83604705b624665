/*
 * Runs the AI assistance of one composer sheet: it streams a suggestion for the sheet's body text
 * and keeps the action menu and the dialog for saving new actions. Improving, menu actions and
 * conversation requests each become a Run for start(), which chooses the remote service or the
 * local model by the settings. Both paths take a number from beginRun() and check it with
 * current() before they use an event, so a cancelled run no longer touches the suggestion. Views
 * read the state again on changed() and dialogChanged().
 */
#include "ui/composer/writing_assistant.h"

#include "services/ai/conversation_prompts.h"

#include "core/logging/log.h"
#include "net/network_exception.h"
#include "services/platform/api_exception.h"

#include <QVariantMap>

namespace fenro {

namespace {

const QString notSignedInText = QStringLiteral("Sign in from Settings to use Included AI.");
const QString serviceUnreachableText = QStringLiteral("The AI service is unreachable right now.");
const QString noLocalModelText = QStringLiteral("Set a local model in Settings first.");
const QString localUnreachableText = QStringLiteral("The local model is unreachable. Is Ollama running?");
// The limit is spelled out in the text, so it has to be kept in step with maxCustomComposeActions.
const QString tooManyActionsText = QStringLiteral("You can save up to 10 custom actions.");
const QString actionNotSavedText = QStringLiteral("Could not save the action. Are you online?");
const QString actionSavedText = QStringLiteral("Action saved to your account.");
constexpr std::chrono::seconds actionSavedTime{4};
constexpr int localTokenCap = 1024;

const QString builtInPrefix = QStringLiteral("builtin:");
const QString customPrefix = QStringLiteral("custom:");

QVariantMap menuRow(const QString& value, const QString& label)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

QVariantMap menuDivider()
{
    return {{QStringLiteral("divider"), true}};
}

// The action a menu value names, if any.
std::optional<ComposeActionSpec> actionAt(const std::vector<ComposeActionSpec>& actions, const QString& value,
                                          const QString& prefix)
{
    if (!value.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    // "custom:2" with the prefix "custom:" leaves "2", which needs at least three actions in the
    // list. Text that is no number clears ok and names no action.
    const int index = value.mid(prefix.size()).toInt(&ok);
    if (!ok || index < 0 || index >= static_cast<int>(actions.size()))
        return std::nullopt;
    return actions[static_cast<std::size_t>(index)];
}

}  // namespace

WritingAssistant::WritingAssistant(std::shared_ptr<WritingAssistanceServices> services, Sheet sheet, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , sheet_(std::move(sheet))
    , work_(this, logAi)
{
    work_.setNotices(sheet_.notices);
}

// Closing here cancels a remote request still running when the assistant is destroyed without its
// sheet having been closed first.
WritingAssistant::~WritingAssistant()
{
    sheetClosed();
}

QString WritingAssistant::improveLabel() const
{
    return busy_ ? runningName_ + QStringLiteral("…") : QStringLiteral("Improve writing");
}

QString WritingAssistant::creditsUsedText() const
{
    // Unset means no usage has been reported for this run and gives no text, while a reported 0
    // reads "0 credits used".
    return creditsUsed_ ? QString::number(*creditsUsed_) + QStringLiteral(" credits used") : QString();
}

// A menu value carries the action's position in its list, which choose() turns back into the
// action. Values for custom actions therefore hold only as long as customActions_ keeps its order.
QVariantList WritingAssistant::menuEntries() const
{
    QVariantList entries;
    const auto& builtIns = builtInComposeActions();
    for (std::size_t index = 0; index < builtIns.size(); ++index)
        entries.append(menuRow(builtInPrefix + QString::number(index), builtIns[index].name));
    if (!customActions_.empty()) {
        entries.append(menuDivider());
        for (std::size_t index = 0; index < customActions_.size(); ++index)
            entries.append(menuRow(customPrefix + QString::number(index), customActions_[index].name));
    }
    entries.append(menuDivider());
    entries.append(menuRow(*newComposeActionEntry().id, newComposeActionEntry().name));
    return entries;
}

bool WritingAssistant::signedIn() const
{
    return services_ && services_->signedIn();
}

QCoro::Task<> WritingAssistant::loadCustomActions()
{
    if (!signedIn())
        co_return;
    // The local copy keeps the services alive across the suspension, whatever happens to this
    // object meanwhile.
    auto services = services_;
    std::vector<ComposeActionSpec> loaded;
    try {
        // The entries are parsed into a separate list, so one that throws leaves the present
        // custom actions untouched.
        for (const auto& json : co_await work_.guard(services->composeActions()))
            loaded.push_back(ComposeActionSpec::fromJson(json));
    } catch (const std::exception&) {
        qCWarning(logAi) << "compose actions not loaded:" << currentFailureKind();
        co_return;  // the menu then offers the built-in actions only
    }
    if (!open_)
        co_return;
    customActions_ = std::move(loaded);
    emit changed();
}

QCoro::Task<> WritingAssistant::improveWriting()
{
    // Leaving the instruction empty is what makes remoteStream() ask for an improvement rather
    // than an instructed composition.
    return start(Run{.name = QStringLiteral("Improving"), .instruction = std::nullopt, .localPrompt = localRewritePrompt});
}

QCoro::Task<> WritingAssistant::runAction(ComposeActionSpec action)
{
    const QString instruction = action.instruction;
    // The prompt function captures its own copy of the instruction, because the Run is moved into
    // coroutines that outlast this call.
    return start(Run{
        .name = action.name,
        .instruction = instruction,
        .localPrompt = [instruction](const QString& draft) { return localComposePrompt(draft, instruction); },
    });
}

// The text worked on is still the sheet's body, read by start(). Only the local prompt differs
// from runAction(); remotely both send the instruction in the same way.
QCoro::Task<> WritingAssistant::runOverConversation(QString name, QString instruction)
{
    return start(Run{
        .name = std::move(name),
        .instruction = instruction,
        .localPrompt = [instruction](const QString& mail) { return localConversationPrompt(mail, instruction); },
    });
}

QCoro::Task<> WritingAssistant::start(Run run)
{
    const QString content = sheet_.body().trimmed();
    // The text is read before the first suspension, so typing done while the settings load does
    // not alter what is sent. An empty body or a run in progress ends the call without a message.
    if (content.isEmpty() || busy_)
        co_return;
    AiSettings settings;
    if (services_)
        settings = co_await services_->settings();
    // Decided before the sign-in test, because a local run needs no account.
    if (settings.mode == AiProviderMode::local) {
        co_await runLocally(std::move(run), content, settings);
        co_return;
    }
    if (!signedIn()) {
        sheet_.setError(notSignedInText);
        co_return;
    }
    co_await runRemotely(std::move(run), content);
}

// Clears what the last run left behind and returns the number that marks the new run as the
// current one.
int WritingAssistant::beginRun(const QString& name)
{
    busy_ = true;
    runningName_ = name;
    suggestion_.clear();
    creditsUsed_.reset();
    sheet_.setError(std::nullopt);
    emit changed();
    return ++runNumber_;
}

// If run 3 is cancelled, the counter moves to 4 and current(3) is false from then on; the next run
// gets 5. Closing the sheet makes every run outdated at once.
bool WritingAssistant::current(int run) const
{
    return open_ && run == runNumber_;
}

void WritingAssistant::finishRun(int run)
{
    // An outdated run must not reset busy_, which may by now belong to a newer one.
    if (!current(run))
        return;
    busy_ = false;
    emit changed();
}

void WritingAssistant::appendSuggestion(const QString& text)
{
    suggestion_ += text;
    emit changed();
}

// cancelToken_ must hold a value here; runRemotely() sets it before asking for the stream.
QCoro::AsyncGenerator<SseEvent> WritingAssistant::remoteStream(const Run& run, QString token,
                                                               std::optional<PersonalProvider> provider,
                                                               QString content)
{
    if (run.instruction)
        return services_->compose(std::move(token), *cancelToken_, *run.instruction, std::move(provider),
                                  std::move(content));
    return services_->improveWriting(std::move(token), *cancelToken_, std::move(provider), std::move(content));
}

QCoro::Task<> WritingAssistant::runRemotely(Run run, QString content)
{
    // The stream's steps are no tasks: each is checked against this copy of the runner.
    const ScreenWork work = work_;
    auto services = services_;
    // Started before the access token is fetched, so the sheet shows as busy, and can be
    // cancelled, during that wait too.
    const int number = beginRun(run.name);
    // Each run needs a fresh token, since the previous one may already be cancelled.
    cancelToken_ = CancelToken();
    try {
        QString token = co_await work.guard(services->intelligenceAccessToken());
        auto provider = co_await work.guard(services->personalProviderForRequest());
        // A run cancelled while the credentials were fetched ends here, before the service is
        // asked for anything.
        if (!current(number))
            co_return;
        auto events = remoteStream(run, std::move(token), std::move(provider), content);
        for (auto event = co_await events.begin(); event != events.end(); co_await ++event) {
            // This comes before current(), which reads members and so needs the object to exist
            // still.
            work.endIfGone();
            if (!current(number))
                co_return;
            // An error event does not end the loop: text received so far stays and later events
            // are still read. Credits are stored without a signal and become visible with the next
            // changed(), at the latest the one from finishRun().
            if (const auto* delta = std::get_if<SseDelta>(&*event))
                appendSuggestion(delta->text);
            else if (const auto* usage = std::get_if<SseUsage>(&*event))
                creditsUsed_ = usage->creditsUsed;
            else if (const auto* failure = std::get_if<SseError>(&*event))
                sheet_.setError(failure->message);
        }
        work.endIfGone();
        if (!current(number))
            co_return;
        // The run stays busy until the account is refreshed, so takeSuggestion() returns nothing
        // before that. A failure here is handled like one of the stream itself.
        co_await work.guard(services->refreshAccount());
    } catch (const ApiException& failure) {
        work.endIfGone();
        qCWarning(logAi) << "assistance refused:" << failure.httpStatus();
        if (current(number))
            sheet_.setError(failure.message());
    } catch (const NetworkException& failure) {
        work.endIfGone();
        qCWarning(logAi) << "assistance unreachable:" << currentFailureKind();
        // Cancelling also arrives as a network exception, and a stop the user asked for is not
        // shown as an error.
        if (current(number) && !failure.isCancellation())
            sheet_.setError(serviceUnreachableText);
    } catch (const ScreenGone&) {
        // Passed on before the general handler can call finishRun(), which would touch members of
        // an object that may be gone.
        throw;
    } catch (...) {
        // Unforeseen failures still release busy_ before they travel on; otherwise no further run
        // could start.
        finishRun(number);
        throw;
    }
    finishRun(number);
}

QCoro::Task<> WritingAssistant::runLocally(Run run, QString content, AiSettings settings)
{
    // Tested before beginRun(), so a missing model leaves the previous suggestion in place. The
    // localModel dereference below relies on this check.
    if (!settings.hasLocalEndpoint()) {
        sheet_.setError(noLocalModelText);
        co_return;
    }
    const ScreenWork work = work_;
    auto services = services_;
    const int number = beginRun(run.name);
    const LocalPrompt prompt = run.localPrompt(content);
    try {
        auto events = services->generateLocally(settings.localUrl, LocalGenerationRequest{
                                                                       .model = *settings.localModel,
                                                                       .system = prompt.system,
                                                                       .prompt = prompt.prompt,
                                                                       .numPredict = localTokenCap,
                                                                   });
        // A run given up is read to its end without a word: its stream
        // cannot be broken off from inside the reply handing it over.
        for (auto event = co_await events.begin(); event != events.end(); co_await ++event) {
            work.endIfGone();
            if (!current(number))
                continue;
            if (const auto* delta = std::get_if<LocalDelta>(&*event))
                appendSuggestion(delta->response);
            else if (const auto* failure = std::get_if<LocalFailed>(&*event))
                sheet_.setError(failure->message);
        }
    } catch (const ScreenGone&) {
        throw;
    } catch (...) {
        // Ends here if the object is gone, before any member is used. Other failures are not
        // passed on, so the run still reaches finishRun().
        work.endIfGone();
        qCWarning(logAi) << "local model unreachable:" << currentFailureKind();
        if (current(number))
            sheet_.setError(localUnreachableText);
    }
    finishRun(number);
}

void WritingAssistant::improve()
{
    work_.run("improve writing", improveWriting(), showOnErrorLine());
}

ScreenWork::FailureShower WritingAssistant::showOnErrorLine()
{
    return [this](const QString& reason) { sheet_.setError(reason); };
}

// The entry for a new action has an id of its own and is compared first. A value that matches no
// action, such as a position past the end of the list, does nothing.
void WritingAssistant::choose(const QString& value)
{
    if (value == *newComposeActionEntry().id) {
        openNewActionDialog();
        return;
    }
    auto action = actionAt(builtInComposeActions(), value, builtInPrefix);
    if (!action)
        action = actionAt(customActions_, value, customPrefix);
    if (action)
        work_.run("compose action", runAction(*action), showOnErrorLine());
}

// Text received so far stays in suggestion_, and with busy_ reset it can be taken or discarded
// like that of a finished run.
void WritingAssistant::cancel()
{
    if (!busy_)
        return;
    if (cancelToken_)
        cancelToken_->cancel();
    // A local stream cannot be aborted from here: it is left to end on its
    // own, and its remaining events are ignored.
    ++runNumber_;
    busy_ = false;
    emit changed();
}

QString WritingAssistant::takeSuggestion()
{
    // While a run is going on the text is left alone, as more may be appended. Once taken it is
    // cleared, so a second call returns an empty string.
    if (busy_)
        return {};
    QString taken = suggestion_;
    suggestion_.clear();
    emit changed();
    return taken;
}

void WritingAssistant::keepMine()
{
    if (busy_)
        return;
    suggestion_.clear();
    emit changed();
}

void WritingAssistant::openNewActionDialog()
{
    // With the list full the dialog stays closed, and the message therefore goes to the sheet's
    // error line.
    if (customActions_.size() >= maxCustomComposeActions) {
        sheet_.setError(tooManyActionsText);
        return;
    }
    dialogOpen_ = true;
    dialogError_.clear();
    emit dialogChanged();
}

void WritingAssistant::closeNewActionDialog()
{
    dialogOpen_ = false;
    dialogError_.clear();
    emit dialogChanged();
}

void WritingAssistant::setDialogError(const QString& text)
{
    dialogError_ = text;
    emit dialogChanged();
}

void WritingAssistant::saveNewAction(const QString& name, const QString& instruction)
{
    work_.run("compose action save", saveAction(name, instruction), showOnErrorLine());
}

QCoro::Task<> WritingAssistant::saveAction(QString name, QString instruction)
{
    // The instruction is checked only once the name has passed, so the dialog shows one problem at
    // a time.
    auto problem = validateComposeActionName(name);
    if (!problem)
        problem = validateComposeInstruction(instruction);
    if (problem) {
        setDialogError(*problem);
        co_return;
    }
    // A second save while the first is under way is turned down with the general message, which
    // prevents the same action from being created twice.
    if (!services_ || savingAction_) {
        setDialogError(actionNotSavedText);
        co_return;
    }
    auto services = services_;
    savingAction_ = true;
    emit dialogChanged();
    // The handlers only note the failure, so savingAction_ is reset in one place for both outcomes
    // and before the dialog is told to update.
    std::optional<QString> failure;
    std::optional<ComposeActionSpec> saved;
    try {
        saved = ComposeActionSpec::fromJson(
            co_await work_.guard(services->createComposeAction(instruction.trimmed(), name.trimmed())));
    } catch (const ApiException& refused) {
        qCWarning(logAi) << "compose action refused:" << refused.httpStatus();
        failure = refused.message();
    } catch (const std::exception&) {
        qCWarning(logAi) << "compose action not saved:" << currentFailureKind();
        failure = actionNotSavedText;
    }
    savingAction_ = false;
    if (failure) {
        setDialogError(*failure);
        co_return;
    }
    // saved holds a value here, because both handlers above set failure and so lead to the earlier
    // return.
    customActions_.push_back(*saved);
    closeNewActionDialog();
    emit changed();
    work_.notify({.text = actionSavedText, .shownFor = actionSavedTime});
}

// The open_ test lets the destructor call this again after the sheet has closed. From here on
// current() is false, so answers still arriving leave the suggestion and the error line alone.
void WritingAssistant::sheetClosed()
{
    if (!open_)
        return;
    open_ = false;
    if (cancelToken_)
        cancelToken_->cancel();
}

}  // namespace fenro
