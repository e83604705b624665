/*
 * Runs a real mail controller with the Gmail and Microsoft providers against scripted HTTP
 * services, from refresh token to stored and screened message. The fixture stores one refresh
 * token per account and scripts the token and mail endpoints; a test then registers accounts or
 * connects one, and reads the result from the in-memory store and the controller's state. Accounts
 * and sender rules go into the store before the sync pass that is to use them.
 */
#include "core/storage/secure_store.h"
#include "fakes/fake_secure_storage.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_http_service.h"
#include "services/signin/google_auth.h"
#include "services/signin/microsoft_auth.h"
#include "services/signin/oauth_account_providers.h"
#include "mail/sync/in_memory_message_store.h"
#include "store/records/mail_vocabulary.h"
#include "mail/controller/mail_controller.h"
#include "support/run_task.h"
#include "unit/accounts/oauth_peers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace fenro {
namespace {

using test::runTask;
using Json = nlohmann::ordered_json;

// An accounts service that serves Gmail and Microsoft accounts only.
class OAuthOnlyAccounts final : public MailAccounts {
public:
    explicit OAuthOnlyAccounts(std::shared_ptr<OAuthAccountProviders> oauth) : oauth_(std::move(oauth)) {}

    std::shared_ptr<MailProvider> providerFor(QString accountId, QString providerType) override
    {
        return oauth_->providerFor(accountId, providerType);
    }
    QCoro::Task<ConnectedAccount> connectImap(ImapConfig) override
    {
        // The co_return after the throw is never reached, but it makes this function a coroutine.
        // The exception therefore travels in the returned task and surfaces when that is awaited,
        // instead of leaving the call itself.
        throw std::runtime_error("IMAP is not served here");
        co_return ConnectedAccount{};
    }

private:
    std::shared_ptr<OAuthAccountProviders> oauth_;
};

const QString gmailAccount = QStringLiteral("me@gmail.test");
const QString outlookAccount = QStringLiteral("me@outlook.test");

// Builds a Gmail API message with the body in base64url, as that API sends it. The size counts the
// plain text: "Body of g1" gives 10, not the longer encoded length.
Json gmailMessage(const std::string& id, const std::string& from, const std::string& subject)
{
    const std::string text = "Body of " + id;
    return Json{{"id", id},
                {"threadId", id},
                {"labelIds", {"INBOX", "UNREAD"}},
                {"internalDate", "1773475200000"},
                {"payload",
                 {{"mimeType", "text/plain"},
                  {"filename", ""},
                  {"headers", {{{"name", "From"}, {"value", from}}, {{"name", "Subject"}, {"value", subject}}}},
                  {"body", {{"size", text.size()}, {"data", QByteArray::fromStdString(text).toBase64(QByteArray::Base64UrlEncoding).toStdString()}}}}}};
}

// Builds a Microsoft Graph message. The same shape serves as an entry in the inbox delta list and
// as the reply to a request for that single message.
Json graphMessage(const std::string& id, const std::string& from)
{
    return Json{{"id", id},
                {"subject", "Hello " + id},
                {"bodyPreview", "Preview " + id},
                {"receivedDateTime", "2026-03-14T08:00:00Z"},
                {"hasAttachments", false},
                {"internetMessageId", "<" + id + "@outlook.test>"},
                {"body", {{"contentType", "text"}, {"content", "Text " + id}}},
                {"from", {{"emailAddress", {{"name", "Sender"}, {"address", from}}}}},
                {"toRecipients", {{{"emailAddress", {{"address", "me@outlook.test"}}}}}}};
}

// A mail controller whose Gmail and Microsoft accounts reach scripted
// services through the real providers, token cache and token endpoints.
struct OAuthMailFixture : test::OAuthPeers {
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    QTemporaryDir dataFolder;
    // Left empty by the fixture. The controller reaches it through a lambda that looks it up at
    // call time, so a test can assign it after construction, but must do so before calling
    // connectOAuth.
    std::function<QCoro::Task<ConnectedAccount>(QString)> signIn;
    // Must stay below store, dataFolder and signIn: the attachments path is computed from
    // dataFolder while this member is initialised, and members are initialised in declaration
    // order. The lambdas capture this, so the fixture must not be copied or moved while the
    // controller is in use.
    std::shared_ptr<MailController> controller = std::make_shared<MailController>(MailController::Services{
        .messageStore = [this]() -> QCoro::Task<std::shared_ptr<MessageStore>> { co_return std::shared_ptr<MessageStore>(store); },
        .mailAccounts = [this] { return std::make_shared<OAuthOnlyAccounts>(accounts); },
        .clock = clock,
        .timers = clock,
        .showNewMail = [](NewMailNotice) {},
        .attachmentsRoot = dataFolder.filePath("attachments"),
        .senderRuleDecided = {},
        .accountConnected = {},
        .oauthSignIn = [this](QString providerType) { return signIn(providerType); },
    });

    OAuthMailFixture()
    {
        // With a refresh token already stored under "mail_oauth_" plus the address, the accounts
        // can fetch mail without a browser sign-in.
        storage->entries.insert("mail_oauth_" + gmailAccount, "g-refresh");
        storage->entries.insert("mail_oauth_" + outlookAccount, "m-refresh");
        // The access tokens last 3599 seconds, far longer than a test, so one token request per
        // account is enough. The two services hand out different tokens, which lets a test notice
        // a mix-up between accounts.
        google.on("POST", "/token", {200, R"({"access_token":"g-access","expires_in":3599})"});
        microsoft.on("POST", "/common/oauth2/v2.0/token", {200, R"({"access_token":"m-access","expires_in":3599})"});

        gmail.on("GET", "/gmail/v1/users/me/profile", {200, R"({"emailAddress":"me@gmail.test","historyId":"500"})"});
        // The list holds ids only, so the sender and subject have to come from the two message
        // requests scripted next.
        gmail.on("GET", "/gmail/v1/users/me/messages", {200, R"({"messages":[{"id":"g1","threadId":"g1"},{"id":"g2","threadId":"g2"}]})"});
        gmail.on("GET", "/gmail/v1/users/me/messages/g1", {200, gmailMessage("g1", "Friend <Friend@Z.test>", "Lunch?").dump()});
        gmail.on("GET", "/gmail/v1/users/me/messages/g2", {200, gmailMessage("g2", "stranger@q.test", "Offer").dump()});

        for (const std::string folder : {"inbox", "sentitems", "deleteditems", "archive"})
            graph.on("GET", "/v1.0/me/mailFolders/" + folder, {200, Json{{"id", "F-" + folder}, {"totalItemCount", 2}}.dump()});
        // These three folders answer with no messages, so whatever ends up stored for this account
        // comes from the inbox reply below. The delta link has to be an absolute address on the
        // scripted service, or a later pass would leave it.
        for (const std::string folder : {"sentitems", "deleteditems", "archive"})
            graph.on("GET", "/v1.0/me/mailFolders/" + folder + "/messages/delta",
                     {200, Json{{"@odata.deltaLink", graph.url().toStdString() + "/v1.0/me/mailFolders/" + folder + "/messages/delta?$deltatoken=d1"},
                                {"value", Json::array()}}.dump()});
        graph.on("GET", "/v1.0/me/mailFolders/inbox/messages/delta",
                 {200, Json{{"@odata.deltaLink", graph.url().toStdString() + "/v1.0/me/mailFolders/inbox/messages/delta?$deltatoken=d1"},
                            {"value", {graphMessage("o1", "spam@q.test"), graphMessage("o2", "new@r.test")}}}.dump()});
        graph.on("GET", "/v1.0/me/messages/o1", {200, graphMessage("o1", "spam@q.test").dump()});
        graph.on("GET", "/v1.0/me/messages/o2", {200, graphMessage("o2", "new@r.test").dump()});
    }

    // Maps each stored message's remote id to its screening state. The map sorts by id, so
    // comparisons do not depend on the order in which the store returns messages.
    std::map<QString, QString> screeningOf(const QString& accountId)
    {
        std::map<QString, QString> states;
        for (const auto& message : runTask(store->messagesFor(accountId, 50)))
            states[message.remoteId] = message.screeningState;
        return states;
    }
};

TEST(OAuthMailAccounts, ASyncPassLandsGmailAndMicrosoftMailWithScreeningDecided)
{
    OAuthMailFixture fixture;
    runTask(fixture.store->registerAccount(gmailAccount, vocabulary::providerType::gmail));
    runTask(fixture.store->registerAccount(outlookAccount, vocabulary::providerType::microsoft));
    // One rule per account, each matching one of its two messages. The other message has no rule
    // and must stay pending, so g1 is accepted, o1 is blocked, and g2 and o2 wait for a decision.
    runTask(fixture.store->saveSenderRule(gmailAccount, {RuleType::address, "friend@z.test", SenderAction::accept, 0}));
    runTask(fixture.store->saveSenderRule(outlookAccount, {RuleType::address, "spam@q.test", SenderAction::block, 0}));

    runTask(fixture.controller->ensureRestored());
    runTask(fixture.controller->sync());

    EXPECT_EQ(fixture.screeningOf(gmailAccount),
              (std::map<QString, QString>{{"g1", "accepted"}, {"g2", "pending"}}));
    EXPECT_EQ(fixture.screeningOf(outlookAccount),
              (std::map<QString, QString>{{"o1", "blocked"}, {"o2", "pending"}}));
    const auto gmailCursor = runTask(fixture.store->cursorFor(gmailAccount, vocabulary::folder::inbox));
    ASSERT_TRUE(gmailCursor.has_value());
    // 500 is the historyId from the scripted profile reply, kept as the point from which the next
    // Gmail pass can continue.
    EXPECT_EQ(gmailCursor->values.value("historyId", ""), "500");
    // One refresh per account; every request carried the account's own token.
    EXPECT_EQ(fixture.google.requests().size(), 1u);
    EXPECT_EQ(fixture.microsoft.requests().size(), 1u);
    for (const auto& request : fixture.gmail.requests())
        EXPECT_EQ(request.authorization, "Bearer g-access");
    for (const auto& request : fixture.graph.requests())
        EXPECT_EQ(request.authorization, "Bearer m-access");
    // Connection failures are reported in the controller's state, not thrown, so a pass that
    // returned normally still needs this check.
    EXPECT_EQ(fixture.controller->state().error, std::nullopt);
}

TEST(OAuthMailAccounts, ConnectingThroughTheBrowserRegistersAndSynchronisesTheAccount)
{
    OAuthMailFixture fixture;
    QStringList asked;
    fixture.signIn = [&asked](QString providerType) -> QCoro::Task<ConnectedAccount> {
        // Stands in for the browser step and returns only the address and type. The refresh token
        // the provider then uses is the one the fixture stored beforehand.
        asked << providerType;
        co_return ConnectedAccount{outlookAccount, providerType};
    };

    runTask(fixture.controller->connectOAuth("microsoft"));

    EXPECT_EQ(asked, QStringList{"microsoft"});
    EXPECT_EQ(fixture.controller->state().accounts, std::vector<QString>{outlookAccount});
    EXPECT_EQ(runTask(fixture.store->providerTypeOf(outlookAccount)), QString("microsoft"));
    // No sync is requested in this test: the two inbox messages are there because connecting runs
    // a first pass itself.
    EXPECT_EQ(fixture.screeningOf(outlookAccount).size(), 2u);
    EXPECT_TRUE(fixture.controller->schedulerRunning());
    EXPECT_FALSE(fixture.controller->state().syncing);
}

TEST(OAuthMailAccounts, AFailedSignInLeavesTheAccountsAlone)
{
    OAuthMailFixture fixture;
    fixture.signIn = [](QString) -> QCoro::Task<ConnectedAccount> {
        // As a coroutine, this lambda fails through its task, so the controller meets the error
        // while awaiting the sign-in.
        throw std::runtime_error("The sign-in was not completed in the browser (access_denied).");
        co_return ConnectedAccount{};
    };

    // This returns normally although the sign-in failed: the controller catches the exception and
    // puts its text into the state after "Could not connect: ".
    runTask(fixture.controller->connectOAuth("gmail"));

    EXPECT_TRUE(fixture.controller->state().accounts.empty());
    EXPECT_EQ(fixture.controller->state().error,
              QString("Could not connect: The sign-in was not completed in the browser (access_denied)."));
    // The failure path must clear the busy flag too, otherwise the state would go on showing a
    // sync that is not running.
    EXPECT_FALSE(fixture.controller->state().syncing);
}

}  // namespace
}  // namespace fenro
