/*
 * Plays back scripted answers and streams and records what was asked. The two remote operations
 * differ in the call they record and then share remoteStream(); local generation has a stream of
 * its own. A stream yields its scripted events with a short pause before each, then finishes,
 * throws or waits, depending on its ending.
 */
#include "fakes/fake_writing_assistance.h"

#include "parsers/format_exception.h"
#include "net/network_exception.h"
#include "services/platform/api_exception.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <stdexcept>

namespace fenro::test {

namespace {

using namespace std::chrono_literals;

// Throws the exception that matches a failing ending. Callers must deal with `complete` and
// `waitForCancel` first, because the default branch would report either of them as a refused
// connection.
[[noreturn]] void endWith(FakeWritingAssistance::Ending ending)
{
    using Ending = FakeWritingAssistance::Ending;
    switch (ending) {
    case Ending::refused:
        throw ApiException(QStringLiteral("insufficient_credits"), QStringLiteral("You are out of credits."));
    case Ending::malformed:
        throw FormatException(QStringLiteral("broken stream"));
    default:
        throw NetworkException(QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused"));
    }
}

}  // namespace

QCoro::Task<QString> FakeWritingAssistance::intelligenceAccessToken()
{
    co_return QStringLiteral("ai-token");
}

QCoro::Task<> FakeWritingAssistance::refreshAccount()
{
    ++refreshes;
    co_return;
}

QCoro::Task<std::vector<WritingAssistanceServices::Json>> FakeWritingAssistance::composeActions()
{
    if (actionsFail)
        throw NetworkException(QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused"));
    co_return std::vector<Json>(actions);
}

QCoro::Task<WritingAssistanceServices::Json> FakeWritingAssistance::createComposeAction(QString instruction,
                                                                                       QString name)
{
    // The request is recorded before `onCreate` runs, so it is kept even when the callback throws.
    // A test must set `onCreate` first, since calling an empty std::function throws.
    created.emplace_back(instruction, name);
    co_return onCreate(instruction, name);
}

QCoro::Task<std::optional<PersonalProvider>> FakeWritingAssistance::personalProviderForRequest()
{
    co_return std::optional<PersonalProvider>(personal);
}

QCoro::AsyncGenerator<SseEvent> FakeWritingAssistance::compose(QString accessToken, CancelToken cancel,
                                                               QString instruction,
                                                               std::optional<PersonalProvider> provider,
                                                               QString content)
{
    // This function is not a coroutine itself, so the call is recorded as soon as it is made, even
    // if nobody reads the stream.
    remoteCalls.push_back({accessToken, instruction, provider, content});
    return remoteStream(cancel);
}

QCoro::AsyncGenerator<SseEvent> FakeWritingAssistance::improveWriting(QString accessToken, CancelToken cancel,
                                                                      std::optional<PersonalProvider> provider,
                                                                      QString content)
{
    // The absent instruction is what tells this call apart from compose() in `remoteCalls`.
    remoteCalls.push_back({accessToken, std::nullopt, provider, content});
    return remoteStream(cancel);
}

QCoro::AsyncGenerator<SseEvent> FakeWritingAssistance::remoteStream(CancelToken cancel)
{
    // The script is copied because the stream suspends between events, and a test may change
    // `remoteEvents` or `remoteEnding` meanwhile.
    auto events = remoteEvents;
    const Ending ending = remoteEnding;
    for (SseEvent& event : events) {
        co_await QCoro::sleepFor(1ms);
        co_yield event;
    }
    if (ending == Ending::waitForCancel) {
        // The token is polled every 2 ms, and only after the scripted events have been yielded;
        // cancelling earlier does not cut them short. The stream then ends with the error of a
        // cancelled network request.
        while (!cancel.isCancelled())
            co_await QCoro::sleepFor(2ms);
        throw NetworkException(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
    }
    if (ending != Ending::complete)
        endWith(ending);
}

QCoro::AsyncGenerator<LocalGenerationEvent> FakeWritingAssistance::generateLocally(QString localUrl,
                                                                                   LocalGenerationRequest request)
{
    localCalls.emplace_back(localUrl, request);
    auto events = localEvents;
    const Ending ending = localEnding;
    for (LocalGenerationEvent& event : events) {
        co_await QCoro::sleepFor(1ms);
        co_yield event;
    }
    if (ending == Ending::waitForCancel) {
        // There is no cancel token here: the stream waits until the test sets `localReleased`,
        // yields one more delta and ends normally. A test can thus see how its reader treats text
        // that arrives late.
        while (!localReleased)
            co_await QCoro::sleepFor(2ms);
        LocalGenerationEvent late = LocalDelta{QStringLiteral(" late")};
        co_yield late;
    } else if (ending != Ending::complete) {
        endWith(ending);
    }
}

}  // namespace fenro::test
