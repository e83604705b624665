/*
 * Answers the /api/v1 requests: it checks each body, calls the store and turns the outcome into an
 * envelope. Every route but the login is wrapped by signedIn, which turns the bearer token into a
 * user id before the handler runs. The login is guarded by two in-memory throttles instead, and
 * gives out the device token that the other routes ask for. Handlers return right after sending an
 * error, so one request gets one answer. The store must outlive the server, because the routes
 * keep a reference to it.
 */
#include "api_routes.h"

#include "credentials.h"
#include "envelope.h"
#include "login_throttle.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>

namespace fenro::platform_server {

namespace {

using Handler = std::function<void(std::int64_t userId, const httplib::Request&, httplib::Response&)>;

// Limits in bytes, not characters, so a name in a non-Latin script reaches them sooner.
// `maxBlobLength` also bounds a vault's kcv.
constexpr size_t maxNameLength = 200;
constexpr size_t maxTextLength = 4000;
constexpr size_t maxEntryIdLength = 512;
constexpr size_t maxBlobLength = 256 * 1024;

// Wall-clock time, because expiry times are stored in the database and must keep their meaning
// after a restart. The throttles use a steady clock instead, which does not jump when the system
// time is set.
std::int64_t secondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string isoTime(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    // The reentrant form writes into a local `utc`, so requests answered on several threads do not
    // share a buffer.
    gmtime_r(&time, &utc);
    // The format gives 20 characters for a four-digit year, which leaves room for the terminating
    // null.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Runs `handler` for the user whose device token the request carries; any
// other request gets 401 and touches nothing.
httplib::Server::Handler signedIn(PlatformStore& store, Handler handler)
{
    // The closure owns its copy of `handler` but only refers to `store`; it lives as long as the
    // route it is registered for.
    return [&store, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        const std::string token = bearerToken(request);
        // A missing token is refused without a query. Otherwise the lookup goes by hash, and the
        // store compares the expiry with the current time, so an expired token ends in the same
        // 401 as an unknown one.
        const auto userId = token.empty() ? std::nullopt : store.userOfDeviceToken(tokenHash(token), secondsNow());
        if (!userId) {
            sendError(response, 401, "unauthenticated", "Sign in to continue.");
            return;
        }
        handler(*userId, request, response);
    };
}

// Failed sign-ins slow down per account and per client address. An address
// may be shared by many people, so it is allowed more failures.
struct LoginThrottles {
    // The same delays, but a different number of free failures. After ten counted failures an
    // account waits 32 seconds (five doublings of one second), while an address with ten does not
    // wait yet.
    LoginThrottle accounts{5, std::chrono::seconds(1), std::chrono::minutes(15)};
    LoginThrottle addresses{20, std::chrono::seconds(1), std::chrono::minutes(15)};
};

std::string lowerCase(std::string text)
{
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Answers 429 with Retry-After while either key must wait; true then.
// Otherwise the attempt is counted against both keys before its password is
// checked, so that attempts at the same time cannot all slip past the limit.
bool refusedForNow(LoginThrottles& throttles, const std::string& account, const std::string& address,
                   httplib::Response& response)
{
    const auto now = LoginThrottle::Clock::now();
    // The longer of the two waits decides, so a client that waits for the time it is told
    // satisfies both keys.
    const auto wait = std::max(throttles.accounts.admit(account, now), throttles.addresses.admit(address, now));
    if (wait.count() == 0)
        return false;
    response.set_header("Retry-After", std::to_string(wait.count()));
    sendError(response, 429, "too_many_attempts",
              "Too many failed sign-ins. Try again in " + std::to_string(wait.count()) + " seconds.");
    return true;
}

void login(PlatformStore& store, LoginThrottles& throttles, const httplib::Request& request,
           httplib::Response& response)
{
    const auto body = jsonBody(request, response);
    if (!body)
        return;
    // These checks must come before the reads below: `at` and `get` throw when a field is missing
    // or is not a string.
    if (!hasText(*body, "email", maxNameLength) || !hasText(*body, "password", maxTextLength)
        || !hasText(*body, "device_name", maxNameLength) || !hasText(*body, "platform", maxNameLength)) {
        sendError(response, 400, "invalid_request", "E-mail, password, device name and platform are required.");
        return;
    }
    const std::string email = lowerCase(body->at("email").get<std::string>());
    // Comes before the account lookup and the costly password hash, so a refused attempt costs
    // little and e-mail addresses without an account are counted too. The lowered e-mail makes
    // "Ann@…" and "ann@…" share one count.
    if (refusedForNow(throttles, email, request.remote_addr, response))
        return;
    const std::string password = body->at("password").get<std::string>();
    const auto account = store.userWithPasswordHash(email);
    // An unknown e-mail costs the same hashing work as a wrong password and gets the same answer
    // below, so neither the time nor the text tells whether the account exists.
    if (!account)
        spendPasswordCheck(password);
    if (!account || !passwordMatches(account->second, password)) {
        // Counted already when it was let in.
        sendError(response, 401, "invalid_credentials", "The e-mail address or password is not correct.");
        return;
    }
    // A success clears the account's count, but the address gets back only this attempt: if it
    // stood at 7 with this one included, it goes to 6. Its failures on other accounts stay
    // counted.
    throttles.accounts.recordSuccess(email);
    throttles.addresses.withdrawAttempt(request.remote_addr);
    // The plain token exists only here and in the answer. The store gets its hash, so a lost token
    // cannot be looked up again and the device has to sign in anew.
    const std::string token = newToken();
    const std::int64_t expiresAt = secondsNow() + deviceTokenSeconds;
    const std::string deviceId = store.addDevice(account->first.id, body->at("device_name").get<std::string>(),
                                                 body->at("platform").get<std::string>(), tokenHash(token), expiresAt);
    sendData(response, {{"token", token}, {"expires_at", isoTime(expiresAt)}, {"device", {{"id", deviceId}}}});
}

void me(PlatformStore& store, std::int64_t userId, httplib::Response& response)
{
    const auto user = store.user(userId);
    // signedIn looked the user up in a separate call, so the user may be gone by now; that is
    // answered like a missing sign-in.
    if (!user) {
        sendError(response, 401, "unauthenticated", "Sign in to continue.");
        return;
    }
    sendData(response, {{"user", {{"public_id", user->publicId}, {"name", user->name}, {"email", user->email}}},
                        {"plan", {{"key", "development"}, {"name", "Development"}}},
                        {"ai", {{"credit_balance", user->creditBalance}, {"entitlements", {"compose", "rewrite"}}}}});
}

void createComposeAction(PlatformStore& store, std::int64_t userId, const httplib::Request& request,
                         httplib::Response& response)
{
    const auto body = jsonBody(request, response);
    if (!body)
        return;
    if (!hasText(*body, "name", maxNameLength) || !hasText(*body, "instruction", maxTextLength)) {
        sendError(response, 400, "invalid_request", "An action needs a name and an instruction.");
        return;
    }
    const auto action = store.addComposeAction(userId, body->at("name").get<std::string>(),
                                               body->at("instruction").get<std::string>());
    if (!action) {
        // The number in this text is not taken from `maxComposeActions`, so a change of the limit
        // has to be made in both places.
        sendError(response, 409, "limit_reached", "You can keep at most ten writing actions.");
        return;
    }
    sendData(response, *action, 201);
}

// Accepts a rule only when its four texts are present and the type and action are known words. The
// object and text checks run first because `at` and `get_ref` throw on anything else.
bool validRule(const Json& rule)
{
    if (!rule.is_object() || !hasText(rule, "account_ref", maxNameLength) || !hasText(rule, "normalized_value", maxNameLength)
        || !hasText(rule, "rule_type", maxNameLength) || !hasText(rule, "action", maxNameLength))
        return false;
    const auto& type = rule.at("rule_type").get_ref<const std::string&>();
    const auto& action = rule.at("action").get_ref<const std::string&>();
    return (type == "address" || type == "domain") && (action == "accept" || action == "block");
}

void pushSenderRules(PlatformStore& store, std::int64_t userId, const httplib::Request& request, httplib::Response& response)
{
    const auto body = jsonBody(request, response);
    if (!body)
        return;
    const auto rules = body->find("rules");
    // All rules are checked before the first is written, so one invalid rule rejects the whole
    // list and stores nothing. An empty list passes and is answered with 0 saved.
    if (rules == body->end() || !rules->is_array() || !std::all_of(rules->begin(), rules->end(), validRule)) {
        sendError(response, 400, "invalid_request",
                  "Rules need account_ref, rule_type (address or domain), normalized_value and action (accept or block).");
        return;
    }
    for (const Json& rule : *rules)
        store.upsertSenderRule(userId, rule);
    // Counts the rules received, not the rows changed: two rules for the same sender count as 2
    // although they end up in one row.
    sendData(response, {{"saved", rules->size()}});
}

void createVault(PlatformStore& store, std::int64_t userId, const httplib::Request& request, httplib::Response& response)
{
    const auto body = jsonBody(request, response);
    if (!body)
        return;
    const auto version = body->find("version");
    const auto replace = body->find("replace");
    // The comparison also fails for a version that is not a number, so a text "1" is refused.
    // After this check the version can only be 1, which is why the literal is passed to the store.
    if (!hasText(*body, "kcv", maxBlobLength) || version == body->end() || *version != 1
        || (replace != body->end() && !replace->is_boolean())) {
        sendError(response, 400, "invalid_request", "A vault needs a kcv and version 1; replace is true or false.");
        return;
    }
    // A missing `replace` means false, so an existing vault is given up only on an explicit
    // request.
    const bool replacing = replace != body->end() && replace->get<bool>();
    if (!store.createVault(userId, body->at("kcv").get<std::string>(), 1, replacing)) {
        sendError(response, 409, "vault_exists",
                  "This account already has a vault. Restore it with its recovery phrase, or ask to replace it.");
        return;
    }
    // Answers with the vault as stored, without its entries. The element belongs to a temporary
    // that lives until sendData returns.
    sendData(response, store.vault(userId)["vault"]);
}

void putVaultEntry(PlatformStore& store, std::int64_t userId, const httplib::Request& request, httplib::Response& response)
{
    const std::string entryId = request.matches[1];
    const auto body = jsonBody(request, response);
    if (!body)
        return;
    // The id comes from the path, not from the body, so its length is checked separately; the
    // route's pattern already guarantees that it is not empty.
    if (entryId.size() > maxEntryIdLength || !hasText(*body, "blob", maxBlobLength)) {
        sendError(response, 400, "invalid_request", "An entry needs an id and a blob.");
        return;
    }
    // Each outcome sends its own answer and returns. A new EntryStored value needs a case here, or
    // its request would end without an answer being set.
    switch (store.putVaultEntry(userId, entryId, body->at("blob").get<std::string>())) {
    case PlatformStore::EntryStored::noVault:
        sendError(response, 404, "vault_not_found", "Turn on the vault before adding entries.");
        return;
    case PlatformStore::EntryStored::limitReached:
        sendError(response, 409, "limit_reached", "The vault holds at most 200 entries.");
        return;
    case PlatformStore::EntryStored::stored:
        sendData(response, {{"id", entryId}});
        return;
    }
}

void issueIntelligenceToken(PlatformStore& store, const httplib::Request& request, httplib::Response& response)
{
    const std::string token = newToken();
    const std::int64_t expiresAt = secondsNow() + intelligenceTokenSeconds;
    // The new token is tied to the device whose token came with the request. The store returns
    // false when that device no longer exists, for example when it signed out after signedIn let
    // this request through.
    if (!store.addIntelligenceToken(tokenHash(bearerToken(request)), tokenHash(token), expiresAt)) {
        sendError(response, 401, "unauthenticated", "Sign in to continue.");
        return;
    }
    sendData(response, {{"token", token}, {"expires_at", isoTime(expiresAt)}});
}

}  // namespace

void addPlatformRoutes(httplib::Server& server, PlatformStore& store)
{
    using Request = httplib::Request;
    using Response = httplib::Response;
    // One pair of throttles serves all logins. The route's closure shares ownership and keeps it
    // alive after this function returns; the counts are held in memory and start empty with each
    // process.
    auto throttles = std::make_shared<LoginThrottles>();
    server.Post("/api/v1/auth/login", [&store, throttles](const Request& request, Response& response) {
        login(store, *throttles, request, response);
    });
    // Signs out the device whose token the request carries: the token stops working at once.
    server.Post("/api/v1/auth/logout", signedIn(store, [&store](std::int64_t, const Request& request, Response& response) {
                    // The row is found by the token's hash, so this signs out only the device that
                    // asks; the user's other devices stay signed in.
                    store.removeDevice(tokenHash(bearerToken(request)));
                    sendData(response, Json::object());
                }));
    server.Get("/api/v1/me", signedIn(store, [&store](std::int64_t user, const Request&, Response& response) {
                   me(store, user, response);
               }));
    server.Get("/api/v1/compose-actions", signedIn(store, [&store](std::int64_t user, const Request&, Response& response) {
                   sendData(response, store.composeActions(user));
               }));
    server.Post("/api/v1/compose-actions", signedIn(store, [&store](std::int64_t user, const Request& request, Response& response) {
                    createComposeAction(store, user, request, response);
                }));
    server.Get("/api/v1/sender-rules", signedIn(store, [&store](std::int64_t user, const Request&, Response& response) {
                   sendData(response, store.senderRules(user));
               }));
    server.Post("/api/v1/sender-rules", signedIn(store, [&store](std::int64_t user, const Request& request, Response& response) {
                    pushSenderRules(store, user, request, response);
                }));
    server.Get("/api/v1/vault", signedIn(store, [&store](std::int64_t user, const Request&, Response& response) {
                   sendData(response, store.vault(user));
               }));
    server.Put("/api/v1/vault", signedIn(store, [&store](std::int64_t user, const Request& request, Response& response) {
                   createVault(store, user, request, response);
               }));
    server.Delete("/api/v1/vault", signedIn(store, [&store](std::int64_t user, const Request&, Response& response) {
                      store.deleteVault(user);
                      sendData(response, Json::object());
                  }));
    // The group needs at least one character and also matches slashes, so an id such as "a/b"
    // arrives whole in `matches[1]`.
    server.Put(R"(/api/v1/vault/entries/(.+))", signedIn(store, [&store](std::int64_t user, const Request& request, Response& response) {
                   putVaultEntry(store, user, request, response);
               }));
    server.Delete(R"(/api/v1/vault/entries/(.+))", signedIn(store, [&store](std::int64_t user, const Request& request, Response& response) {
                      // The store does not report whether a row was there, so deleting an unknown
                      // id succeeds too and a repeated request does no harm.
                      store.deleteVaultEntry(user, request.matches[1]);
                      sendData(response, Json::object());
                  }));
    server.Post("/api/v1/intelligence/token", signedIn(store, [&store](std::int64_t, const Request& request, Response& response) {
                    issueIntelligenceToken(store, request, response);
                }));
}

}  // namespace fenro::platform_server
