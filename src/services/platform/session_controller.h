#pragma once

#include "core/async/clock.h"
#include "services/platform/platform_records.h"
#include "services/platform/session.h"
#include "store/records/sender_rule.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace fenro {

class PlatformApi;
class SecureStore;

// Owns the user's sign-in to the platform: restores it from the stored token
// at start, signs in and out, refreshes the account overview and hands out
// the short-lived token of the AI service. The state is loading, failed (with
// a message), or a Session; `changed` tells watchers of every new state.
class SessionController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool failed READ isFailed NOTIFY changed)
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QString accountName READ accountName NOTIFY changed)
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY changed)
    Q_PROPERTY(QString planName READ planName NOTIFY changed)
    Q_PROPERTY(qint64 creditBalance READ creditBalance NOTIFY changed)

public:
    enum class Status { loading, failed, signedOut, signedIn };
    Q_ENUM(Status)

    // The device name this client signs in with.
    static inline const QString deviceName = QStringLiteral("Fenro on linux");

    struct Services {
        std::shared_ptr<SecureStore> secureStore{};
        std::shared_ptr<PlatformApi> platformApi{};
        std::shared_ptr<Clock> clock{};
        // Arms the retry after a failed start; without it nothing retries.
        std::shared_ptr<TimerFactory> timers{};
    };

    // After a start that failed for any reason but a refused token, the
    // session is built again after this delay, doubling up to the longest.
    static constexpr std::chrono::seconds firstRetryDelay{30};
    static constexpr std::chrono::seconds longestRetryDelay{480};

    explicit SessionController(Services services, QObject* parent = nullptr);
    ~SessionController() override;

    // The session once known; none while loading or after a failure.
    std::optional<Session> session() const { return session_; }
    Status status() const;
    bool isLoading() const { return loading_; }
    bool isFailed() const { return errorMessage_.has_value(); }
    bool isSignedIn() const { return session_ && session_->signedIn; }
    // The failure's message: the platform's own message for a refusal,
    // otherwise the failure's text. Empty unless failed.
    QString errorMessage() const { return errorMessage_.value_or(QString()); }
    QString accountName() const;
    QString accountEmail() const;
    QString planName() const;
    qint64 creditBalance() const;

    // Restores the session from the stored platform token. A token the
    // platform refuses is deleted (signed out); any other failure leaves it
    // stored, makes the state failed and tries again later.
    QCoro::Task<> build();
    // Starts `build` without waiting for it.
    void start();
    // Never raises: a failure becomes the failed state.
    QCoro::Task<> signIn(QString deviceName, QString email, QString password);
    QCoro::Task<> signOut();
    // Replaces the overview while signed in; failures reach the caller and
    // leave the state as it was.
    QCoro::Task<> refreshAccount();
    // A cached AI service token until 30 seconds before it expires, then a
    // fresh one from the platform. Failures reach the caller.
    QCoro::Task<QString> intelligenceAccessToken();

    // Shares a screening decision with the platform while signed in. Runs in
    // the background; failures are dropped.
    void shareSenderRule(QString accountId, SenderRule rule);

    // For the settings screen: the e-mail is trimmed, the password taken as
    // typed.
    Q_INVOKABLE void requestSignIn(const QString& email, const QString& password);
    // For the settings screen: a failure to forget the stored token becomes
    // the failed state.
    Q_INVOKABLE void requestSignOut();

signals:
    void changed();

private:
    QCoro::Task<> runSignOut();
    void setLoading();
    void publish(Session session);
    void fail(std::exception_ptr failure);
    // Publishes the outcome of the operation that started `generation`,
    // unless a newer operation has changed the state since.
    void finish(quint64 generation, std::optional<Session> outcome, std::exception_ptr failure);
    void scheduleRetry();

    Services services_;
    bool loading_ = false;
    std::optional<Session> session_;
    std::optional<QString> errorMessage_;
    std::optional<IntelligenceToken> cachedToken_;
    // Bumped by every state-changing operation, so that a slower one that
    // started earlier cannot overwrite a newer state.
    quint64 generation_ = 0;
    std::unique_ptr<Timer> retry_;
    std::chrono::seconds retryDelay_ = firstRetryDelay;
};

}  // namespace fenro
