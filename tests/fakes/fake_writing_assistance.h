/*
 * Public fields are both the script and the record: a test fills the answers and endings before
 * the code under test runs, then reads the recorded calls. The simple getters return the fields
 * directly, while the asynchronous operations and streams are implemented in the source file.
 */
#pragma once

#include "ui/composer/writing_assistance_services.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace fenro::test {

// Writing-assistance services with scripted answers and recorded calls.
class FakeWritingAssistance final : public WritingAssistanceServices {
public:
    // How a scripted stream ends after its events.
    enum class Ending { complete, refused, unreachable, waitForCancel, malformed };

    // One compose() or improveWriting() call, with its arguments as received except for the cancel
    // token.
    struct RemoteCall {
        QString token{};
        std::optional<QString> instruction{};  // absent for "improve writing"
        std::optional<PersonalProvider> provider{};
        QString content{};
    };

    bool signedInFlag = true;
    // No value means that the balance is not known, which differs from a balance of 0.
    std::optional<qint64> balance{};
    AiSettings aiSettings{};
    std::optional<PersonalProvider> personal{};

    std::vector<SseEvent> remoteEvents{};
    // With `waitForCancel` the remote stream stays open until its cancel token is cancelled, and
    // then throws.
    Ending remoteEnding = Ending::complete;
    std::vector<LocalGenerationEvent> localEvents{};
    // With `waitForCancel` the local stream stays open until `localReleased` is set, and then
    // yields one last delta without an error.
    Ending localEnding = Ending::complete;

    std::vector<Json> actions{};
    bool actionsFail = false;
    // Answers a create request; may throw to refuse it.
    std::function<Json(QString instruction, QString name)> onCreate{};

    std::vector<RemoteCall> remoteCalls{};
    std::vector<std::pair<QString, LocalGenerationRequest>> localCalls{};
    std::vector<std::pair<QString, QString>> created{};
    // Counts refreshAccount() calls, which change nothing else: a new balance has to be set by the
    // test.
    int refreshes = 0;
    // Lets a local stream that waits for release go on to its end.
    bool localReleased = false;

    bool signedIn() const override { return signedInFlag; }
    std::optional<qint64> creditBalance() const override { return balance; }
    QCoro::Task<QString> intelligenceAccessToken() override;
    QCoro::Task<> refreshAccount() override;
    QCoro::Task<std::vector<Json>> composeActions() override;
    QCoro::Task<Json> createComposeAction(QString instruction, QString name) override;
    QCoro::Task<AiSettings> settings() override { co_return AiSettings(aiSettings); }
    QCoro::Task<std::optional<PersonalProvider>> personalProviderForRequest() override;
    QCoro::AsyncGenerator<SseEvent> compose(QString accessToken, CancelToken cancel, QString instruction,
                                            std::optional<PersonalProvider> provider, QString content) override;
    QCoro::AsyncGenerator<SseEvent> improveWriting(QString accessToken, CancelToken cancel,
                                                   std::optional<PersonalProvider> provider, QString content) override;
    QCoro::AsyncGenerator<LocalGenerationEvent> generateLocally(QString localUrl,
                                                                LocalGenerationRequest request) override;

    // Only emits the signal. Set `signedInFlag` or `balance` before calling it if the listeners
    // are to read new values.
    void changeSession() { emit sessionChanged(); }

private:
    // Common stream behind compose() and improveWriting(), so both follow `remoteEvents` and
    // `remoteEnding`.
    QCoro::AsyncGenerator<SseEvent> remoteStream(CancelToken cancel);
};

}  // namespace fenro::test
