/*
 * Runs the compose sheet's writing assistant against scripted services and checks what it streams,
 * reports and saves. A test queues events and an ending on the fake, starts a run, then compares
 * the suggestion, label and busy state with the error text handed back through the sheet. A run is
 * a task: a test passes it straight to runTask, or holds it to look at the state midway and
 * finishes it later. The fake records the calls it gets, so a test can also show that no request
 * was sent. Further tests cover the actions menu, the dialog for new actions and the reading of an
 * action from JSON.
 */
#include "net/network_exception.h"
#include "fakes/fake_writing_assistance.h"
#include "fakes/recording_notices.h"
#include "services/platform/api_exception.h"
#include "services/ai/local_prompts.h"
#include "ui/composer/writing_assistant.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace fenro {
namespace {

using test::FakeWritingAssistance;
using test::runTask;
using Ending = FakeWritingAssistance::Ending;

// Shared because the managed mode, the personal mode and an assistant without services must all
// end in the same text.
const QString notSignedIn = QStringLiteral("Sign in from Settings to use Included AI.");

// One assistant over the fake services, with the sheet's body, error line and
// notices kept here.
class WritingAssistantTest : public testing::Test {
protected:
    // The assistant holds this same object, so a test can change the sign-in flag, the settings or
    // the queued events after construction and the next run sees it.
    std::shared_ptr<FakeWritingAssistance> services = std::make_shared<FakeWritingAssistance>();
    // Has white space at both ends and a line break inside. Runs are expected to send "Hi
    // Ann,\nsee you at noon.", so the ends are trimmed and the inner break stays.
    QString body = QStringLiteral("  Hi Ann,\nsee you at noon.  \n");
    std::optional<QString> error;
    // Must stay above the reference and the assistant below: members are initialised in order of
    // declaration, and both use it.
    std::shared_ptr<test::RecordingNotices> recordedNotices = std::make_shared<test::RecordingNotices>();
    std::vector<Notice>& notices = recordedNotices->shown;
    // The callbacks read and write the fixture's members at call time, so a changed body counts
    // for the next run. Declared last, the assistant is destroyed first, while what its callbacks
    // touch still exists.
    WritingAssistant assistant{services, WritingAssistant::Sheet{
                                             .body = [this] { return body; },
                                             .setError = [this](std::optional<QString> text) { error = text; },
                                             .notices = recordedNotices,
                                         }};

    // Appends to the script and leaves what is queued, so text can be mixed with other events in
    // order. Tests that want a fresh script assign remoteEvents instead.
    void streamDeltas(std::initializer_list<const char*> pieces)
    {
        for (const char* piece : pieces)
            services->remoteEvents.push_back(SseDelta{QString::fromUtf8(piece)});
    }

    // Flattens the menu to one list, with "---" for a divider, so that a single comparison covers
    // labels, order and sections.
    QStringList menuLabels() const
    {
        QStringList labels;
        for (const QVariant& entry : assistant.menuEntries()) {
            const auto row = entry.toMap();
            labels << (row.value("divider").toBool() ? QStringLiteral("---") : row.value("label").toString());
        }
        return labels;
    }

    // Builds an action record in the JSON form the fake service hands out. The instruction is the
    // same for each record, so tests tell actions apart by name.
    static nlohmann::ordered_json action(const QString& id, const QString& name)
    {
        return {{"id", id.toStdString()}, {"name", name.toStdString()}, {"instruction", "Make it a list."}};
    }
};

// Being signed out is part of the test: the blank check has to come before the sign-in check, or
// the sign-in error would show up here.
TEST_F(WritingAssistantTest, ABlankBodyStartsNothingAtAll)
{
    services->signedInFlag = false;
    for (const QString& blank : {QString(), QStringLiteral(" \n\t ")}) {
        body = blank;
        runTask(assistant.improveWriting());
        runTask(assistant.runAction(builtInComposeActions()[0]));
    }
    EXPECT_TRUE(services->remoteCalls.empty());
    EXPECT_FALSE(error.has_value());
    EXPECT_FALSE(assistant.busy());
}

TEST_F(WritingAssistantTest, ThePlatformModesNeedASignIn)
{
    services->signedInFlag = false;
    for (const AiProviderMode mode : {AiProviderMode::managed, AiProviderMode::personal}) {
        // Without this the text from the managed pass would still be there and satisfy the check
        // for the personal pass.
        error.reset();
        services->aiSettings.mode = mode;
        runTask(assistant.improveWriting());
        EXPECT_EQ(error, notSignedIn);
    }
    EXPECT_TRUE(services->remoteCalls.empty());
}

// A null services pointer is a supported setup: the run ends with the sign-in text and does not
// dereference the pointer. The sheet has no notices object either.
TEST_F(WritingAssistantTest, WithoutAnyServicesTheAssistanceActsSignedOut)
{
    WritingAssistant unwired{nullptr, WritingAssistant::Sheet{
                                          .body = [] { return QStringLiteral("Text"); },
                                          .setError = [this](std::optional<QString> text) { error = text; },
                                          .notices = {},
                                      }};
    runTask(unwired.improveWriting());
    EXPECT_EQ(error, notSignedIn);
}

TEST_F(WritingAssistantTest, ImprovingStreamsTheSuggestionAndFollowsTheCredits)
{
    streamDeltas({"Hi Ann, ", "see you at noon!"});
    // The deltas are already queued, so the start event has to be put in front of them.
    services->remoteEvents.insert(services->remoteEvents.begin(), SseStarted{});
    services->remoteEvents.push_back(SseUsage{3});
    services->remoteEvents.push_back(SseCompleted{});
    // A leftover error, to show that starting a run clears it.
    error = QStringLiteral("an earlier failure");

    // The call alone enters the busy state and clears the error, before runTask drives the rest.
    // That is why the task is held in a variable here.
    auto run = assistant.improveWriting();
    EXPECT_TRUE(assistant.busy());
    EXPECT_EQ(assistant.improveLabel(), QStringLiteral("Improving…"));
    EXPECT_FALSE(error.has_value());
    runTask(std::move(run));

    EXPECT_FALSE(assistant.busy());
    EXPECT_EQ(assistant.improveLabel(), QStringLiteral("Improve writing"));
    EXPECT_EQ(assistant.suggestion(), QStringLiteral("Hi Ann, see you at noon!"));
    EXPECT_EQ(assistant.creditsUsedText(), QStringLiteral("3 credits used"));
    // A completed run refreshes once. The tests for failed and closed runs expect no refresh.
    EXPECT_EQ(services->refreshes, 1);
    ASSERT_EQ(services->remoteCalls.size(), 1u);
    EXPECT_EQ(services->remoteCalls[0].content, QStringLiteral("Hi Ann,\nsee you at noon."));
    EXPECT_EQ(services->remoteCalls[0].token, QStringLiteral("ai-token"));
    // Plain improving carries no instruction, and without the personal mode no provider is sent
    // along.
    EXPECT_FALSE(services->remoteCalls[0].instruction.has_value());
    EXPECT_FALSE(services->remoteCalls[0].provider.has_value());
}

TEST_F(WritingAssistantTest, AnActionSendsItsInstructionAndThePersonalKey)
{
    services->aiSettings.mode = AiProviderMode::personal;
    services->personal = PersonalProvider{.provider = "openai", .apiKey = "sk-mine"};
    streamDeltas({"Shorter."});
    // Index 2 is "Make it shorter" in the built-in order that the menu test lists. Its name with
    // an ellipsis becomes the label while it runs.
    const ComposeActionSpec shorter = builtInComposeActions()[2];

    auto run = assistant.runAction(shorter);
    EXPECT_EQ(assistant.improveLabel(), QStringLiteral("Make it shorter…"));
    runTask(std::move(run));

    ASSERT_EQ(services->remoteCalls.size(), 1u);
    EXPECT_EQ(services->remoteCalls[0].instruction, shorter.instruction);
    ASSERT_TRUE(services->remoteCalls[0].provider.has_value());
    EXPECT_EQ(services->remoteCalls[0].provider->apiKey, QStringLiteral("sk-mine"));
}

// An error event does not end the stream. The deltas on either side of it join to "First second",
// and the error text stays up although more text follows it.
TEST_F(WritingAssistantTest, AnErrorInsideTheStreamShowsWhileLaterTextStillArrives)
{
    streamDeltas({"First "});
    services->remoteEvents.push_back(SseError{QStringLiteral("Something went wrong.")});
    streamDeltas({"second"});
    runTask(assistant.improveWriting());
    EXPECT_EQ(error, QStringLiteral("Something went wrong."));
    EXPECT_EQ(assistant.suggestion(), QStringLiteral("First second"));
}

TEST_F(WritingAssistantTest, FailedRemoteRunsKeepTheTextThatArrivedAndSayWhy)
{
    struct Case {
        Ending ending;
        // Optional like the fixture's own error, so the two compare directly and a missing error
        // counts as a mismatch.
        std::optional<QString> error;
    };
    const Case cases[] = {
        {Ending::refused, QStringLiteral("You are out of credits.")},
        {Ending::unreachable, QStringLiteral("The AI service is unreachable right now.")},
    };
    for (const Case& c : cases) {
        error.reset();
        // Assigning replaces the script of the case before, so each run has a single delta to
        // deliver.
        services->remoteEvents = {SseDelta{QStringLiteral("Partial")}};
        services->remoteEnding = c.ending;
        runTask(assistant.improveWriting());
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(assistant.suggestion(), QStringLiteral("Partial"));
        EXPECT_FALSE(assistant.busy());
    }
    EXPECT_EQ(services->refreshes, 0);
}

// A malformed remote answer is not turned into an error text but leaves the task as an exception.
// The busy state has to be cleared on that path too. A local run treats the same ending as an
// unreachable model.
TEST_F(WritingAssistantTest, AnUnexpectedFailureIsPassedOnAfterLeavingTheBusyState)
{
    services->remoteEnding = Ending::malformed;
    EXPECT_ANY_THROW(runTask(assistant.improveWriting()));
    EXPECT_FALSE(assistant.busy());
}

TEST_F(WritingAssistantTest, CancellingKeepsTheStreamedTextWithoutAnError)
{
    streamDeltas({"So far"});
    services->remoteEnding = Ending::waitForCancel;
    auto run = assistant.improveWriting();
    // Pumps the event loop until the first delta is visible. Cancelling sooner would leave no
    // streamed text to keep.
    while (assistant.suggestion().isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    // Cancelling ends the busy state at once, while the task itself is still unfinished. runTask
    // then lets it wind down before the fixture goes away.
    assistant.cancel();
    EXPECT_FALSE(assistant.busy());
    runTask(std::move(run));

    EXPECT_EQ(assistant.suggestion(), QStringLiteral("So far"));
    EXPECT_FALSE(error.has_value());
    EXPECT_FALSE(assistant.busy());
}

TEST_F(WritingAssistantTest, ANewRunClearsThePreviousSuggestionErrorAndCredits)
{
    // Gives the first run a suggestion, credits and an error, so that each has something to clear.
    // The second script holds text alone, so no new value hides an old one.
    services->remoteEvents = {SseDelta{QStringLiteral("Old")}, SseUsage{2}, SseError{QStringLiteral("Oops")}};
    runTask(assistant.improveWriting());
    services->remoteEvents = {SseDelta{QStringLiteral("New")}};
    runTask(assistant.improveWriting());
    EXPECT_EQ(assistant.suggestion(), QStringLiteral("New"));
    EXPECT_EQ(assistant.creditsUsedText(), QString());
    EXPECT_FALSE(error.has_value());
}

TEST_F(WritingAssistantTest, LocalRunsNeedNoSignInButAModel)
{
    services->signedInFlag = false;
    // Signed out and without a model: the error must be about the model, which shows that the
    // sign-in check is not applied to local runs.
    services->aiSettings = {.mode = AiProviderMode::local, .localUrl = "http://127.0.0.1:1", .localModel = std::nullopt};
    runTask(assistant.improveWriting());
    EXPECT_EQ(error, QStringLiteral("Set a local model in Settings first."));
    EXPECT_TRUE(services->localCalls.empty());

    services->aiSettings.localModel = QStringLiteral("llama3.2");
    services->localEvents = {LocalDelta{QStringLiteral("Better ")}, LocalDelta{QStringLiteral("text")},
                             LocalCompleted{}};
    runTask(assistant.runAction(builtInComposeActions()[3]));

    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(assistant.suggestion(), QStringLiteral("Better text"));
    ASSERT_EQ(services->localCalls.size(), 1u);
    const auto& [url, request] = services->localCalls[0];
    EXPECT_EQ(url, QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(request.model, QStringLiteral("llama3.2"));
    EXPECT_EQ(request.numPredict, 1024);
    // Built by the same prompt function from the trimmed body, so the test follows changes in
    // wording and checks that body and instruction reach the request.
    const LocalPrompt expected =
        localComposePrompt(QStringLiteral("Hi Ann,\nsee you at noon."), builtInComposeActions()[3].instruction);
    EXPECT_EQ(request.system, expected.system);
    EXPECT_EQ(request.prompt, expected.prompt);
    EXPECT_TRUE(services->remoteCalls.empty());
}

TEST_F(WritingAssistantTest, LocalFailuresShowTheirTexts)
{
    services->aiSettings = {.mode = AiProviderMode::local, .localUrl = "http://x", .localModel = "m"};
    struct Case {
        std::vector<LocalGenerationEvent> events;
        Ending ending;
        QString error;
    };
    // A failure event shows the model's own text. A lost connection and a malformed answer share
    // one fixed text, and neither leaves the task as an exception.
    const Case cases[] = {
        {{LocalFailed{QStringLiteral("Ollama responded with 404.")}}, Ending::complete,
         QStringLiteral("Ollama responded with 404.")},
        {{LocalDelta{QStringLiteral("Half")}}, Ending::unreachable,
         QStringLiteral("The local model is unreachable. Is Ollama running?")},
        {{}, Ending::malformed, QStringLiteral("The local model is unreachable. Is Ollama running?")},
    };
    for (const Case& c : cases) {
        services->localEvents = c.events;
        services->localEnding = c.ending;
        runTask(assistant.improveWriting());
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(assistant.busy());
    }
}

TEST_F(WritingAssistantTest, CancellingALocalRunIgnoresWhatItStillSends)
{
    services->aiSettings = {.mode = AiProviderMode::local, .localUrl = "http://x", .localModel = "m"};
    services->localEvents = {LocalDelta{QStringLiteral("Kept")}};
    services->localEnding = Ending::waitForCancel;
    auto run = assistant.improveWriting();
    while (assistant.suggestion().isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    assistant.cancel();
    EXPECT_FALSE(assistant.busy());
    // Raised after the cancel, so whatever the fake does next meets a run that is already over.
    services->localReleased = true;
    runTask(std::move(run));
    EXPECT_EQ(assistant.suggestion(), QStringLiteral("Kept"));
}

TEST_F(WritingAssistantTest, ClosingTheSheetCancelsTheRunAndIgnoresLaterEvents)
{
    streamDeltas({"Before close"});
    services->remoteEnding = Ending::waitForCancel;
    auto run = assistant.improveWriting();
    while (assistant.suggestion().isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Closing acts as a cancel: the held task still finishes, but it sets no error and refreshes
    // nothing.
    assistant.sheetClosed();
    runTask(std::move(run));
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(services->refreshes, 0);
}

TEST_F(WritingAssistantTest, TheSuggestionIsTakenOrDroppedOnlyWhileIdle)
{
    services->remoteEvents = {SseDelta{QStringLiteral("Suggested")}};
    services->remoteEnding = Ending::waitForCancel;
    auto run = assistant.improveWriting();
    while (assistant.suggestion().isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // While the run is busy, taking returns an empty string and keepMine does nothing, so a
    // half-streamed text cannot be used or lost. Once idle, taking returns the text and clears it.
    EXPECT_EQ(assistant.takeSuggestion(), QString());
    assistant.keepMine();
    EXPECT_EQ(assistant.suggestion(), QStringLiteral("Suggested"));

    assistant.cancel();
    runTask(std::move(run));
    EXPECT_EQ(assistant.takeSuggestion(), QStringLiteral("Suggested"));
    EXPECT_EQ(assistant.suggestion(), QString());
}

TEST_F(WritingAssistantTest, TheMenuListsBuiltInThenCustomActionsThenNewAction)
{
    EXPECT_EQ(menuLabels(), (QStringList{"Summarize", "Add a TL;DR", "Make it shorter", "Warmer tone", "---",
                                         "New action…"}));
    // Custom actions get a section of their own with a second divider; with none loaded there is
    // just one.
    services->actions = {action("a1", "Bullets"), action("a2", "Formal")};
    runTask(assistant.loadCustomActions());
    EXPECT_EQ(menuLabels(), (QStringList{"Summarize", "Add a TL;DR", "Make it shorter", "Warmer tone", "---",
                                         "Bullets", "Formal", "---", "New action…"}));
    streamDeltas({"- one"});

    // The number is a zero-based index into the custom actions, so "custom:1" is "Formal". Both
    // actions share an instruction, so the label is what shows which one ran.
    assistant.choose(QStringLiteral("custom:1"));
    ASSERT_EQ(services->remoteCalls.size(), 1u);
    EXPECT_EQ(services->remoteCalls[0].instruction, QStringLiteral("Make it a list."));
    EXPECT_EQ(assistant.improveLabel(), QStringLiteral("Formal…"));
    // choose returns no task to wait for, so the run is cancelled and the event loop drained
    // before the fixture is destroyed.
    assistant.cancel();
    test::drainEvents();
}

TEST_F(WritingAssistantTest, CustomActionsAreLoadedOnlyWhenSignedInAndFailuresAreIgnored)
{
    services->actions = {action("a1", "Bullets")};
    services->signedInFlag = false;
    runTask(assistant.loadCustomActions());
    EXPECT_TRUE(assistant.customActions().empty());

    services->signedInFlag = true;
    services->actionsFail = true;
    runTask(assistant.loadCustomActions());
    EXPECT_TRUE(assistant.customActions().empty());

    services->actionsFail = false;
    // One record without an instruction spoils the whole load: "Bullets" is valid, yet the list
    // stays empty.
    services->actions.push_back({{"id", "a2"}, {"name", "No instruction"}});
    runTask(assistant.loadCustomActions());
    EXPECT_TRUE(assistant.customActions().empty());
}

TEST_F(WritingAssistantTest, TenCustomActionsRefuseTheDialog)
{
    for (int index = 0; index < 10; ++index)
        services->actions.push_back(action(QString::number(index), QStringLiteral("Action %1").arg(index)));
    runTask(assistant.loadCustomActions());
    // With ten actions loaded the dialog does not open at all, so the reason goes to the sheet's
    // error line and not to the dialog's.
    assistant.choose(QStringLiteral("new"));
    EXPECT_FALSE(assistant.dialogOpen());
    EXPECT_EQ(error, QStringLiteral("You can save up to 10 custom actions."));
}

TEST_F(WritingAssistantTest, TheDialogChecksNameAndInstruction)
{
    // One character over each limit, 41 against 40 and 501 against 500.
    const QString fortyOne(41, u'n');
    const QString fiveHundredOne(501, u'i');
    struct Case {
        QString name;
        QString instruction;
        QString message;
    };
    // The third case breaks both rules and expects the name's message, so the name is checked
    // first. Blank means empty after trimming, as "  " and " \n " show.
    const Case cases[] = {
        {"  ", "Do it", "Give the action a name."},
        {fortyOne, "Do it", "Names are limited to 40 characters."},
        {fortyOne, "", "Names are limited to 40 characters."},
        {"Bullets", " \n ", "Describe what the action should do."},
        {"Bullets", fiveHundredOne, "Instructions are limited to 500 characters."},
    };
    assistant.openNewActionDialog();
    for (const Case& c : cases) {
        runTask(assistant.saveAction(c.name, c.instruction));
        EXPECT_EQ(assistant.dialogError(), c.message) << c.name.toStdString();
        EXPECT_TRUE(assistant.dialogOpen());
    }
    EXPECT_TRUE(services->created.empty());
}

TEST_F(WritingAssistantTest, SavingAnActionTrimsItAddsItToTheMenuAndSaysSo)
{
    // Takes the instruction first and the name second, the same order as the pairs in created. It
    // answers like a server that has given the record an id.
    services->onCreate = [](QString instruction, QString name) {
        return nlohmann::ordered_json{
            {"id", "a9"}, {"name", name.toStdString()}, {"instruction", instruction.toStdString()}};
    };
    assistant.openNewActionDialog();
    // The raw name is 43 characters, 2 + 40 + 1, and passes because the limit counts the 40 left
    // after trimming.
    runTask(assistant.saveAction(QStringLiteral("  ") + QString(40, u'n') + QStringLiteral(" "),
                                 QStringLiteral("  Bullet it. ")));

    ASSERT_EQ(services->created.size(), 1u);
    EXPECT_EQ(services->created[0], std::make_pair(QStringLiteral("Bullet it."), QString(40, u'n')));
    EXPECT_FALSE(assistant.dialogOpen());
    ASSERT_EQ(assistant.customActions().size(), 1u);
    EXPECT_EQ(assistant.customActions()[0].id, QStringLiteral("a9"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, QStringLiteral("Action saved to your account."));
    EXPECT_EQ(notices[0].shownFor, std::chrono::seconds(4));
}

TEST_F(WritingAssistantTest, AFailedSaveKeepsTheDialogOpenWithTheReason)
{
    struct Case {
        // The answers below spell out their return type: a lambda that just throws would deduce
        // void, which does not convert to this one.
        std::function<nlohmann::ordered_json(QString, QString)> answer;
        QString message;
    };
    const Case cases[] = {
        {[](QString, QString) -> nlohmann::ordered_json {
             throw ApiException(QStringLiteral("limit_reached"), QStringLiteral("Too many actions."));
         },
         "Too many actions."},
        {[](QString, QString) -> nlohmann::ordered_json {
             throw NetworkException(QNetworkReply::HostNotFoundError, QStringLiteral("Host not found"));
         },
         "Could not save the action. Are you online?"},
    };
    // A refusal by the service shows its own message, while a network failure gets a fixed text.
    // Both leave the dialog open and add neither action nor notice.
    for (const Case& c : cases) {
        services->onCreate = c.answer;
        assistant.openNewActionDialog();
        runTask(assistant.saveAction(QStringLiteral("Bullets"), QStringLiteral("Make a list.")));
        EXPECT_TRUE(assistant.dialogOpen());
        EXPECT_EQ(assistant.dialogError(), c.message);
    }
    EXPECT_TRUE(assistant.customActions().empty());
    EXPECT_TRUE(notices.empty());
}

// A null id reads as no id. A name of the wrong type or a missing instruction throws, which is
// what lets a load reject such a record.
TEST(ComposeActionSpecTest, ReadsTheServersRecordAndRefusesOneWithoutNameOrInstruction)
{
    EXPECT_EQ(ComposeActionSpec::fromJson({{"id", nullptr}, {"name", "N"}, {"instruction", "I"}}),
              (ComposeActionSpec{.id = std::nullopt, .name = "N", .instruction = "I"}));
    EXPECT_ANY_THROW(ComposeActionSpec::fromJson({{"id", "x"}, {"name", 3}, {"instruction", "I"}}));
    EXPECT_ANY_THROW(ComposeActionSpec::fromJson({{"id", "x"}, {"name", "N"}}));
}

}  // namespace
}  // namespace fenro
