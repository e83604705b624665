/*
 * Leaves mailing lists and answers calendar invitations, then checks what went out and what was
 * remembered. A test stores a message with its list headers or attachment, hands it to
 * MailingLists or Invitations, and reads the result from the recording HTTPS server or from the
 * fake provider's list of sent mail. Store, provider and clock are shared by the fixture and the
 * objects under test, so what an operation changes is visible to the checks after it.
 */
#include "fakes/fake_mail_provider.h"
#include "fakes/manual_clock.h"
#include "mail/controller/invitations.h"
#include "mail/controller/mailing_lists.h"
#include "mail/sync/in_memory_message_store.h"
#include "net/one_click_unsubscribe.h"
#include "support/fixtures.h"
#include "support/mail_peers.h"
#include "support/qt_printers.h"
#include "support/recording_https_server.h"
#include "support/run_task.h"

#include <QFileInfo>
#include <QSslConfiguration>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

const QString account = QStringLiteral("ada@fenro.test");

// Wraps a value that is already there in a task, as the callbacks of MailingLists and Invitations
// have to return one. The pointer is taken by value so that the coroutine owns it. Callers name
// the interface as T, which converts the concrete store or provider pointer on the way in.
template <typename T>
QCoro::Task<std::shared_ptr<T>> ready(std::shared_ptr<T> value)
{
    co_return value;
}

// Leaving a list and answering an invitation as the mail core does them: the
// list's one-click request reaches an HTTPS server on 127.0.0.1 that trusts
// nothing but the test peers' authority, the other answers go to the
// account's provider.
class MailingListTest : public testing::Test {
protected:
    void SetUp() override
    {
        peers_ = test::mailPeers();
        if (!peers_ || peers_->caFile.isEmpty())
            GTEST_SKIP() << "The test peers' authority is not there (start the tests with scripts/test).";
        test::trustPeersAuthority(*peers_);
        // The recording servers take their certificate files from this folder, so it must belong
        // to the same authority that was just trusted.
        tlsFolder_ = test::peersTlsFolder(*peers_);
    }

    // Puts the message in the store together with its list headers and attachments, the way a
    // synchronisation would. The returned message carries no headers itself, so the code under
    // test has to find them in the store by account and remote id.
    StoredMessage storeMessage(const QString& remoteId, std::optional<MailingListHeaders> list,
                               std::vector<MailAttachment> attachments = {})
    {
        const StoredMessage message{.accountId = account, .remoteId = remoteId, .fromAddress = "news@lists.example"};
        runTask(store_->storeSyncedMessages(
            {SyncedMessage{.message = message, .attachments = std::move(attachments), .mailingList = std::move(list)}}));
        return message;
    }

    MailingLists lists()
    {
        // The callbacks hold a pointer to the fixture, so the result must not outlive the test.
        // They give the same provider for any account name.
        return MailingLists([this] { return ready<MailingListStore>(store_); },
                            [this](QString) { return ready<MailProvider>(provider_); }, clock_);
    }

    std::optional<test::MailPeers> peers_;
    QString tlsFolder_;
    std::shared_ptr<InMemoryMessageStore> store_ = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<test::FakeMailProvider> provider_ = std::make_shared<test::FakeMailProvider>();
    std::shared_ptr<test::ManualClock> clock_ = std::make_shared<test::ManualClock>();
};

TEST_F(MailingListTest, OneClickSendsExactlyTheOnePostAndNothingBefore)
{
    test::RecordingHttpsServer server(tlsFolder_);
    const QUrl address = server.url(QStringLiteral("/leave?u=7"));
    // The mailto address stands first in the header, yet the https address is expected to be used,
    // because the post header allows one click. Position in the header does not decide.
    const StoredMessage message =
        storeMessage(QStringLiteral("1"), MailingListHeaders{.listId = "<weekly.lists.example>",
                                                             .unsubscribe = "<mailto:leave@lists.example>, <" + address.toString() + ">",
                                                             .unsubscribePost = "List-Unsubscribe=One-Click"});
    MailingLists leaving = lists();

    const auto membership = runTask(leaving.membershipOf(message));
    ASSERT_TRUE(membership);
    EXPECT_EQ(membership->methods.oneClick, address);
    EXPECT_FALSE(membership->leftAt);
    // Looking up the membership must not contact the list. A request at this point would
    // unsubscribe the user for merely opening the message.
    EXPECT_TRUE(server.requests().empty());

    EXPECT_EQ(runTask(leaving.unsubscribe(message)).way, UnsubscribeResult::Way::oneClick);
    // Asserted before front() is called, which is not allowed on an empty list.
    ASSERT_EQ(server.requests().size(), 1u);
    const test::RecordedRequest& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/leave?u=7");
    EXPECT_EQ(request.body, "List-Unsubscribe=One-Click");
    EXPECT_EQ(request.headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(request.headers.contains("cookie"));
    EXPECT_FALSE(request.headers.contains("referer"));
    // One click is the whole of it: no mail went to the list as well.
    EXPECT_TRUE(provider_->sent.empty());

    // A later message of the same list says it was left.
    const StoredMessage later = storeMessage(QStringLiteral("2"), MailingListHeaders{.listId = "Weekly <WEEKLY.lists.example>",
                                                                                    .unsubscribe = "<mailto:leave@lists.example>"});
    // The clock is set by hand and is not moved in this test, so the time of leaving can be
    // compared exactly.
    EXPECT_EQ(runTask(leaving.membershipOf(later))->leftAt, clock_->now());
}

TEST_F(MailingListTest, ARefusedRequestLeavesNothingMarked)
{
    // The second argument makes the server answer with status 500. The request does arrive, but a
    // failed answer must not be recorded as having left.
    test::RecordingHttpsServer server(tlsFolder_, 500);
    const StoredMessage message = storeMessage(
        QStringLiteral("1"), MailingListHeaders{.unsubscribe = "<" + server.url(QStringLiteral("/u")).toString() + ">",
                                                .unsubscribePost = "List-Unsubscribe=One-Click"});
    MailingLists leaving = lists();
    EXPECT_THROW(runTask(leaving.unsubscribe(message)), UnsubscribeRefused);
    // Exactly one request also means that the refusal was not followed by a second try.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(runTask(leaving.membershipOf(message))->leftAt);
}

TEST_F(MailingListTest, MailtoSendsTheMessageTheHeaderAsksForFromTheReceivingAccount)
{
    // There is no https address here, which leaves mail as the way out. The query is
    // percent-decoded before it is used: "subject=stop%20weekly" becomes the subject "stop
    // weekly".
    const StoredMessage message = storeMessage(
        QStringLiteral("1"),
        MailingListHeaders{.unsubscribe = "<mailto:leave-7@lists.example?subject=stop%20weekly&body=please>"});
    MailingLists leaving = lists();
    EXPECT_EQ(runTask(leaving.unsubscribe(message)).way, UnsubscribeResult::Way::mail);
    ASSERT_EQ(provider_->sent.size(), 1u);
    EXPECT_EQ(provider_->sent[0].to, std::vector<QString>{"leave-7@lists.example"});
    EXPECT_EQ(provider_->sent[0].subject, "stop weekly");
    EXPECT_EQ(provider_->sent[0].text, "please");
}

TEST_F(MailingListTest, AWebPageIsOnlyOfferedAndNothingIsSentForIt)
{
    // An https address without the post header is a page for a person to open, so it comes back as
    // the result and is not requested.
    const StoredMessage message =
        storeMessage(QStringLiteral("1"), MailingListHeaders{.unsubscribe = "<https://lists.example/manage>"});
    MailingLists leaving = lists();
    const UnsubscribeResult result = runTask(leaving.unsubscribe(message));
    EXPECT_EQ(result.way, UnsubscribeResult::Way::webPage);
    EXPECT_EQ(result.webPage, QUrl("https://lists.example/manage"));
    // Handing out the page does not mean that the user finished there. The list counts as left
    // after noteLeftByPage() is called.
    EXPECT_FALSE(runTask(leaving.membershipOf(message))->leftAt);
    runTask(leaving.noteLeftByPage(message));
    EXPECT_TRUE(runTask(leaving.membershipOf(message))->leftAt);
    EXPECT_TRUE(provider_->sent.empty());
}

TEST_F(MailingListTest, AnInvitationIsAnsweredToTheOrganiserFromTheInvitedAddress)
{
    const MailAttachment part{.id = "2", .filename = "invite.ics", .mimeType = "text/calendar"};
    const StoredMessage message = storeMessage(QStringLiteral("9"), std::nullopt, {part});
    // The provider's attachments are keyed by the message's remote id and the part's id, here "9"
    // and "2". Changing either one above without this key leaves the invitation without content.
    provider_->attachments.insert(QStringLiteral("9/2"), test::fixture(QStringLiteral("calendar/google_request.ics")));
    Invitations invitations([this] { return ready<MailboxStore>(store_); },
                            [this](QString) { return ready<MailProvider>(provider_); }, clock_);

    const auto received = runTask(invitations.invitationIn(message));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->invitee, account);
    EXPECT_TRUE(received->canAnswer());
    // Reading the invitation must not tell the organiser anything; mail goes out when answer() is
    // called.
    EXPECT_TRUE(provider_->sent.empty());

    runTask(invitations.answer(message, Participation::declined, QStringLiteral("Away that week")));
    ASSERT_EQ(provider_->sent.size(), 1u);
    const DraftMessage& sent = provider_->sent[0];
    EXPECT_EQ(sent.to, std::vector<QString>{"grace@calendar.example"});
    EXPECT_EQ(sent.subject, "Declined: Planning");
    ASSERT_TRUE(sent.calendar);
    EXPECT_EQ(sent.calendar->method, "REPLY");
    // The calendar text is parsed again instead of being compared as text, so the checks do not
    // depend on line folding or the order of properties.
    const auto reply = parseCalendarInvitation(sent.calendar->ics);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->method, "REPLY");
    // The organiser's calendar matches a reply to its event by this uid, so it has to be carried
    // over unchanged.
    EXPECT_EQ(reply->uid, received->invitation.uid);
    // The reply names just the person who answers, even if the request had invited others.
    ASSERT_EQ(reply->attendees.size(), 1u);
    EXPECT_EQ(reply->attendees[0].address, account);
    EXPECT_EQ(reply->attendees[0].participation, Participation::declined);
}

}  // namespace
}  // namespace fenro
