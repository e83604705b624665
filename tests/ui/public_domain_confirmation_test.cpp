/*
 * Drives the Screening page in a running window and checks which decisions open a question first
 * and which sender rule they leave in the store. Each test starts from three pending messages: two
 * from addresses on one public mail domain, one from a shop's own domain. Clicks go through the
 * sender cards, and the outcome is read back from the stored rules and from the mail state's
 * screening list. A click takes effect while the event loop runs, so the tests wait for a visible
 * change before they read a rule.
 */
#include "ui/app/notice_center.h"
#include "shell_fixture.h"
#include "quick_actions.h"

#include <QQuickItem>

#include <optional>

namespace fenro {
namespace {

using test::findItem;
using test::popupOpened;
using test::popupVisible;
using test::runTask;
using test::waitFor;

const QString me = test::ShellFixture::me;
const QString friendOnGmail = QStringLiteral("ann.friend@gmail.com");
const QString strangerOnGmail = QStringLiteral("offers@gmail.com");
const QString newsletter = QStringLiteral("news@shop.test");
const QString dialogName = QStringLiteral("publicDomainDialog");

// The Screening page with senders on a public mail service and on a company
// domain, to show which decisions ask first and which rule each one stores.
class PublicDomainConfirmationTest : public testing::Test {
protected:
    void SetUp() override
    {
        runTask(fixture.store->registerAccount(me, vocabulary::providerType::imapSmtp));
        int remoteId = 0;
        for (const QString& sender : {friendOnGmail, strangerOnGmail, newsletter}) {
            // Braced initialisers run in order, so sentAt already sees the raised remoteId. The
            // ids become 1, 2 and 3, and the messages are 60, 120 and 180 seconds old, the
            // friend's being the newest.
            runTask(fixture.store->upsertMessage(StoredMessage{
                .accountId = me,
                .remoteId = QString::number(++remoteId),
                .fromAddress = sender,
                .subject = QStringLiteral("Hello from ") + sender,
                .sentAt = fixture.clock->now().addSecs(-60 * remoteId),
                .screeningState = vocabulary::screening::pending,
            }));
        }
        runTask(fixture.mail().ensureRestored());
        window = fixture.start();
        ASSERT_NE(window, nullptr);
        window->resize(1200, 760);
        fixture.application.router().go(QStringLiteral("/screening"));
        // A fatal failure in SetUp keeps the test body from running, so no test clicks in a window
        // that is null or still without these cards.
        ASSERT_TRUE(waitFor([&] { return card(strangerOnGmail) && card(newsletter); }));
    }

    QQuickItem* card(const QString& sender) { return findItem(window, QStringLiteral("senderCard:") + sender); }

    // Looks for the button inside the sender's card, because the same button name occurs on more
    // than one card. A failed ASSERT here leaves this helper alone; the calling test goes on with
    // its next line.
    void clickOnCard(const QString& sender, const QString& button)
    {
        QQuickItem* found = card(sender);
        ASSERT_NE(found, nullptr) << sender.toStdString();
        QQuickItem* target = findItem(found, button);
        ASSERT_NE(target, nullptr) << button.toStdString();
        test::clickItem(window, target);
    }

    // Asks to block the sender's whole public domain and waits for the question.
    void askToBlockDomainOf(const QString& sender)
    {
        clickOnCard(sender, QStringLiteral("blockDomain"));
        // Waits for the popup to be opened, not merely visible, since it takes clicks only then.
        // The question is left open, and the caller has to answer it.
        ASSERT_TRUE(waitFor([&] { return popupOpened(window, dialogName); }));
    }

    // Asks the store afresh on each call and compares the normalized value as a whole, whatever
    // the rule's type. So "gmail.com" finds a domain rule but not the rule for an address on that
    // domain.
    std::optional<SenderRule> ruleFor(const QString& value)
    {
        for (const SenderRule& rule : runTask(fixture.store->senderRules(me))) {
            if (rule.normalizedValue == value)
                return rule;
        }
        return std::nullopt;
    }

    // Reads the mail state rather than the store. The tests wait for this to turn false to learn
    // that a decision has gone through.
    bool waitingFrom(const QString& sender)
    {
        const auto waiting = fixture.mail().state().screening();
        return std::any_of(waiting.begin(), waiting.end(), [&](const StoredMessage& m) { return m.fromAddress == sender; });
    }

    test::ShellFixture fixture;
    QQuickWindow* window = nullptr;
};

TEST_F(PublicDomainConfirmationTest, AcceptingOrBlockingOneSenderOnAPublicServiceAsksNothing)
{
    const struct {
        QString sender;
        QString button;
        SenderAction action;
    } decisions[] = {
        {friendOnGmail, QStringLiteral("accept"), SenderAction::accept},
        {strangerOnGmail, QStringLiteral("block"), SenderAction::block},
    };
    for (const auto& decision : decisions) {
        clickOnCard(decision.sender, decision.button);
        // This wait has to come before the dialog check: once the sender has left the list the
        // decision is done, so a missing dialog cannot be one that is merely late.
        ASSERT_TRUE(waitFor([&] { return !waitingFrom(decision.sender); })) << decision.sender.toStdString();
        EXPECT_FALSE(popupVisible(window, dialogName));
        EXPECT_EQ(ruleFor(decision.sender), (SenderRule{.type = RuleType::address, .normalizedValue = decision.sender,
                                                        .action = decision.action}));
    }
    // Neither decision may widen to the domain that both senders share.
    EXPECT_EQ(ruleFor(QStringLiteral("gmail.com")), std::nullopt);
}

TEST_F(PublicDomainConfirmationTest, BlockingAPublicDomainAsksAndOnlyTheConfirmButtonBlocksIt)
{
    // "Cancel" and a click beside the dialog both answer no.
    test::captureInBothThemes(
        fixture.application.scope(), window, QStringLiteral("screening-public-domain"),
        [&] {
            // The capture runs this pair once in each theme, so the question is asked and
            // cancelled twice before the click beside the dialog is tried.
            askToBlockDomainOf(strangerOnGmail);
            EXPECT_EQ(test::popup(window, dialogName)->property("title").toString(),
                      "Block an entire public email service?");
        },
        [&] {
            test::clickNamed(window, QStringLiteral("publicDomainCancel"));
            ASSERT_TRUE(waitFor([&] { return !popupVisible(window, dialogName); }));
        });
    askToBlockDomainOf(strangerOnGmail);
    // The point lies 10 pixels in from the left and bottom edges, for example (10, 750) at a
    // height of 760, away from the dialog.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, window->height() - 10));
    ASSERT_TRUE(waitFor([&] { return !popupVisible(window, dialogName); }));
    // Runs what is still queued, so that a rule stored by one of the refusals would be found by
    // the next check.
    test::drainEvents();
    EXPECT_EQ(ruleFor(QStringLiteral("gmail.com")), std::nullopt);
    EXPECT_TRUE(waitingFrom(strangerOnGmail));

    askToBlockDomainOf(strangerOnGmail);
    test::clickNamed(window, QStringLiteral("publicDomainConfirm"));
    ASSERT_TRUE(waitFor([&] { return !waitingFrom(strangerOnGmail); }));
    EXPECT_EQ(ruleFor(QStringLiteral("gmail.com")), (SenderRule{.type = RuleType::domain, .normalizedValue = "gmail.com",
                                                                .action = SenderAction::block}));
    // The domain rule stands alone: no second rule is stored for the sender whose card was used.
    EXPECT_EQ(ruleFor(strangerOnGmail), std::nullopt);
    EXPECT_EQ(fixture.application.scope().notices()->text(), "Blocked gmail.com");
    // The rule decides later mail only: the friend already waiting still waits.
    EXPECT_TRUE(waitingFrom(friendOnGmail));
}

TEST_F(PublicDomainConfirmationTest, ACompanyDomainIsBlockedWithoutAsking)
{
    clickOnCard(newsletter, QStringLiteral("blockDomain"));
    // The single click must carry the whole decision, as nothing here answers a dialog; had one
    // opened, the message would stay in the list and this wait would time out.
    ASSERT_TRUE(waitFor([&] { return !waitingFrom(newsletter); }));
    EXPECT_FALSE(popupVisible(window, dialogName));
    EXPECT_EQ(ruleFor(QStringLiteral("shop.test")), (SenderRule{.type = RuleType::domain, .normalizedValue = "shop.test",
                                                                .action = SenderAction::block}));
}

}  // namespace
}  // namespace fenro
