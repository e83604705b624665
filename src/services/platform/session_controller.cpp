/*
 * Keeps the platform sign-in as one published state and changes it through coroutines that wait on
 * the secure store and the platform. `build` and `signIn` call `setLoading`, remember the
 * generation it set, do their waiting and give the result to `finish`, which drops it if a newer
 * operation has begun. `publish` and `fail` then set the new state and emit `changed`. A failed
 * `build` also arms a retry. The platform client holds the active token, so it has to be set or
 * cleared in step with the stored one.
 */
#include "services/platform/session_controller.h"

#include "core/logging/log.h"
#include "core/logging/error_text.h"

#include "core/storage/secure_store.h"
#include "services/platform/api_exception.h"
#include "services/platform/platform_api.h"
#include "services/platform/sender_rule_json.h"

#include <QPointer>

#include <algorithm>

namespace fenro {
namespace {

// A 401, or a refusal whose code says the token is not valid, as a bearer
// token's refusal is named (RFC 6750).
bool refusesToken(const ApiException& refusal)
{
    // Either sign is enough, since a refusal may carry the code with another status, or with
    // status 0 when it is unknown.
    return refusal.httpStatus() == 401 || refusal.code() == QStringLiteral("invalid_token");
}

QString failureMessage(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& refused) {
        // `message()` is the server's text alone; `what()` would put "ApiException(code): " in
        // front of it.
        return refused.message();
    } catch (...) {
        return errorText(std::current_exception());
    }
}

// Runs detached: the caller never waits and nothing it raises matters.
QCoro::Task<> pushRules(std::shared_ptr<PlatformApi> api, std::vector<nlohmann::ordered_json> rules)
{
    try {
        co_await api->pushSenderRules(std::move(rules));
    } catch (...) {
        // Sharing a rule is best effort; the rule already decides mail here.
        qCWarning(logPlatform) << rules.size() << "sender rules not shared:" << currentFailureKind();
    }
}

}  // namespace

SessionController::SessionController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
}

SessionController::~SessionController() = default;

// Loading wins over failed, and failed over the session, so exactly one status holds at any time.
SessionController::Status SessionController::status() const
{
    if (loading_)
        return Status::loading;
    if (errorMessage_)
        return Status::failed;
    return isSignedIn() ? Status::signedIn : Status::signedOut;
}

QString SessionController::accountName() const
{
    return isSignedIn() && session_->account ? session_->account->name : QString();
}

QString SessionController::accountEmail() const
{
    return isSignedIn() && session_->account ? session_->account->email : QString();
}

QString SessionController::planName() const
{
    return isSignedIn() && session_->account ? session_->account->planName : QString();
}

qint64 SessionController::creditBalance() const
{
    return isSignedIn() && session_->account ? session_->account->creditBalance : 0;
}

void SessionController::setLoading()
{
    // Cancelled, not destroyed: this may run inside the retry's own timeout.
    if (retry_)
        retry_->cancel();
    // Makes every operation still waiting stale. Callers read `generation_` after this call, or
    // they would hold the old number and have their own result dropped.
    ++generation_;
    loading_ = true;
    session_.reset();
    errorMessage_.reset();
    emit changed();
}

void SessionController::publish(Session session)
{
    // Any published session ends the series of failures, so the next one starts again at 30
    // seconds.
    retryDelay_ = firstRetryDelay;
    loading_ = false;
    session_ = std::move(session);
    errorMessage_.reset();
    emit changed();
}

// Leaves `retryDelay_` alone, so that repeated failures keep lengthening the wait.
void SessionController::fail(std::exception_ptr failure)
{
    loading_ = false;
    session_.reset();
    errorMessage_ = failureMessage(failure);
    emit changed();
}

void SessionController::finish(quint64 generation, std::optional<Session> outcome, std::exception_ptr failure)
{
    // If `build` started as generation 1 and a sign-in made it 2, the late result of `build` is
    // discarded here, whether success or failure.
    if (generation != generation_)
        return;
    if (outcome)
        publish(std::move(*outcome));
    else
        fail(failure);
}

QCoro::Task<> SessionController::build()
{
    setLoading();
    const quint64 generation = generation_;
    // The controller may go while the keyring or the platform answers; what
    // the answer needs is held here, and the controller is asked after.
    const QPointer<SessionController> self(this);
    const std::shared_ptr<SecureStore> secureStore = services_.secureStore;
    const std::shared_ptr<PlatformApi> platformApi = services_.platformApi;
    std::optional<Session> outcome;
    bool tokenRefused = false;
    std::exception_ptr failure;
    try {
        const std::optional<QString> token = co_await secureStore->platformToken();
        if (!self || generation != generation_)
            co_return;  // signed in or out meanwhile: the stored token is not ours to use
        if (token) {
            // The client needs the token before `me` is called, because that request is what
            // proves the token still valid.
            platformApi->setToken(*token);
            AccountOverview overview = co_await platformApi->me();
            if (!self)
                co_return;
            outcome = Session::signedInAs(std::move(overview));
        } else {
            outcome = Session::signedOut();
        }
    } catch (const ApiException& refusal) {
        // Only a refusal of the token itself signs the user out; any other
        // (a server error, say) keeps it for the next start or retry.
        if (refusesToken(refusal))
            tokenRefused = true;
        else
            failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A sign-in or sign-out since then owns the stored token now.
    if (tokenRefused && generation == generation_) {
        // The token is cleared here and not in the handler above, because `co_await` is not
        // allowed inside a catch block. If clearing fails, `outcome` stays empty and the state
        // becomes failed.
        try {
            co_await secureStore->clearPlatformToken();
            outcome = Session::signedOut();
        } catch (...) {
            failure = std::current_exception();
        }
        platformApi->setToken(std::nullopt);
        if (!self)
            co_return;
    }
    // Decided before `outcome` is handed over. A run that a newer operation has overtaken arms no
    // retry.
    const bool failed = !outcome && generation == generation_;
    finish(generation, std::move(outcome), failure);
    if (failed)
        scheduleRetry();
}

void SessionController::scheduleRetry()
{
    if (!services_.timers)
        return;
    // The current delay is used first and doubled afterwards, which gives waits of 30, 60, 120,
    // 240 and 480 seconds, then 480 each time.
    retry_ = services_.timers->singleShot(retryDelay_, [this] { build(); });
    retryDelay_ = std::min(retryDelay_ * 2, longestRetryDelay);
}

void SessionController::start()
{
    // The task is dropped on purpose: a QCoro task runs at once up to its first wait and carries
    // on without its handle. `build` turns failures into state, so none is lost.
    build();
}

QCoro::Task<> SessionController::signIn(QString deviceName, QString email, QString password)
{
    setLoading();
    const quint64 generation = generation_;
    std::optional<Session> outcome;
    std::exception_ptr failure;
    try {
        // `login` also sets the token on the client, which the `me` call below depends on. The
        // token is saved before `me`, so if `me` fails the state is failed but a later `build` can
        // still restore the sign-in.
        const LoginResult login = co_await services_.platformApi->login(deviceName, email, password);
        co_await services_.secureStore->savePlatformToken(login.token);
        AccountOverview overview = co_await services_.platformApi->me();
        outcome = Session::signedInAs(std::move(overview));
    } catch (...) {
        failure = std::current_exception();
    }
    finish(generation, std::move(outcome), failure);
}

QCoro::Task<> SessionController::signOut()
{
    // Comes first: if the stored token cannot be cleared, this raises with the client's token, the
    // cached token and the session unchanged.
    co_await services_.secureStore->clearPlatformToken();
    services_.platformApi->setToken(std::nullopt);
    cachedToken_.reset();
    // This path does not go through `setLoading`, so it bumps the generation itself to stop an
    // answer still on its way from signing the user back in.
    ++generation_;
    publish(Session::signedOut());
}

QCoro::Task<> SessionController::refreshAccount()
{
    if (!isSignedIn())
        co_return;
    const quint64 generation = generation_;
    // The state is not set to loading, so watchers keep the old overview meanwhile, and an
    // exception leaves before anything has changed.
    AccountOverview overview = co_await services_.platformApi->me();
    // A sign-out or a new sign-in during the wait makes this overview stale, and it is dropped
    // without notice.
    if (generation == generation_ && isSignedIn())
        publish(Session::signedInAs(std::move(overview)));
}

QCoro::Task<QString> SessionController::intelligenceAccessToken()
{
    // For a token expiring at 12:00:00 the cached one is used up to and including 11:59:30; after
    // that a new one is requested.
    if (cachedToken_ && !cachedToken_->isExpired(services_.clock->now()))
        co_return QString(cachedToken_->token);
    IntelligenceToken fresh = co_await services_.platformApi->intelligenceToken();
    cachedToken_ = fresh;
    co_return QString(fresh.token);
}

void SessionController::shareSenderRule(QString accountId, SenderRule rule)
{
    if (!isSignedIn())
        return;
    // Passing the shared pointer keeps the client alive until the detached push ends, even if this
    // controller is gone by then.
    pushRules(services_.platformApi, {senderRuleJson(accountId, rule)});
}

void SessionController::requestSignIn(const QString& email, const QString& password)
{
    // Not awaited: the result reaches the screen through `changed`.
    signIn(deviceName, email.trimmed(), password);
}

void SessionController::requestSignOut()
{
    runSignOut();
}

QCoro::Task<> SessionController::runSignOut()
{
    std::exception_ptr failure;
    try {
        co_await signOut();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Makes operations still in flight stale, so that none of them can replace the failure
        // shown next.
        ++generation_;
        fail(failure);
    }
}

}  // namespace fenro
