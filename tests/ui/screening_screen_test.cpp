/*
 * Runs the whole application at its screening page, clicks one card's accept button and the
 * other's block button, and checks the outcome at three levels: the cards on the page, the
 * controller's mail state and the sender rules in the store. The store is seeded and the mail
 * state restored before the window starts, so both cards come from restored data. Each effect of a
 * click is polled for with a time limit.
 */
#include "ui/app/theme_state.h"
#include "quick_actions.h"
#include "shell_fixture.h"

#include <QQuickItem>

namespace fenro {
namespace {

using test::findItem;
using test::runTask;

const QString me = test::ShellFixture::me;
const QString newcomer = QStringLiteral("newcomer@z.test");
const QString spammer = QStringLiteral("offers@spam.test");

// The screening page of the whole application, with two unknown senders
// waiting: one the user knows, one to block.
class ScreeningScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        runTask(fixture.store->registerAccount(me, vocabulary::providerType::imapSmtp));
        waiting(QStringLiteral("1"), newcomer);
        waiting(QStringLiteral("2"), spammer);
        runTask(fixture.mail().ensureRestored());
        window = fixture.start();
        ASSERT_NE(window, nullptr);
        window->resize(1200, 760);
        fixture.application.router().go(QStringLiteral("/screening"));
    }

    void waiting(const QString& remoteId, const QString& sender)
    {
        // Both messages get the same sending time, one minute before the manual clock, so nothing
        // here may depend on their order; cards are looked up by sender address instead.
        runTask(fixture.store->upsertMessage(StoredMessage{
            .accountId = me,
            .remoteId = remoteId,
            .fromAddress = sender,
            .subject = QStringLiteral("Hello from ") + sender,
            .sentAt = fixture.clock->now().addSecs(-60),
            .screeningState = vocabulary::screening::pending,
        }));
    }

    QQuickItem* card(const QString& sender) { return findItem(window, QStringLiteral("senderCard:") + sender); }

    void clickIn(QQuickItem* parent, const char* button)
    {
        // The search starts at the card, not the window, because both cards hold buttons with the
        // same names. The centre is mapped to the scene since mouseClick takes window coordinates.
        QQuickItem* target = findItem(parent, button);
        ASSERT_NE(target, nullptr) << button;
        const QPointF centre(target->width() / 2, target->height() / 2);
        QTest::mouseClick(window, Qt::LeftButton, {}, target->mapToScene(centre).toPoint());
    }

    bool inInbox(const QString& sender)
    {
        const auto inbox = fixture.mail().state().inbox();
        return std::any_of(inbox.begin(), inbox.end(), [&](const StoredMessage& m) { return m.fromAddress == sender; });
    }

    test::ShellFixture fixture;
    QQuickWindow* window = nullptr;
};

TEST_F(ScreeningScreenTest, AcceptingLetsTheSenderInAndBlockingKeepsTheOtherOut)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(newcomer) && card(spammer); }, 5000));
    test::captureInBothThemes(fixture.application.scope(), window, QStringLiteral("screening"));

    clickIn(card(newcomer), "accept");
    ASSERT_TRUE(QTest::qWaitFor([&] { return inInbox(newcomer); }, 5000));
    // The card may be removed or just hidden, and either counts, so it is looked up afresh on each
    // poll.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card(newcomer) == nullptr || !card(newcomer)->isVisible(); }, 5000));

    clickIn(card(spammer), "block");
    // Waiting for the list to empty gives the next check its meaning: before the block has taken
    // effect, the sender is missing from the inbox anyway.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.mail().state().screening().empty(); }, 5000));
    EXPECT_FALSE(inInbox(spammer));
    EXPECT_TRUE(QTest::qWaitFor([&] { return findItem(window, "screeningEmpty") &&
                                             findItem(window, "screeningEmpty")->isVisible(); }, 5000));

    const auto rules = runTask(fixture.store->senderRules(me));
    const auto actionFor = [&](const QString& address) {
        const auto found = std::find_if(rules.begin(), rules.end(),
                                        [&](const SenderRule& rule) { return rule.normalizedValue == address; });
        // An address without a rule gives an empty optional, so a missing rule fails the
        // comparison instead of reading past the end.
        return found == rules.end() ? std::optional<SenderAction>() : std::optional<SenderAction>(found->action);
    };
    EXPECT_EQ(actionFor(newcomer), SenderAction::accept);
    EXPECT_EQ(actionFor(spammer), SenderAction::block);
}

}  // namespace
}  // namespace fenro
