/*
 * Drives the screening view model against the controller and store of a mail fixture and checks
 * the cards, notices, rules and messages it leaves behind. A test stores mail with waiting, calls
 * open to restore the account and attach the controller, then acts on a card by its message key.
 * Decisions finish asynchronously, so drainEvents has to run before their results are checked.
 * Notices land in a recording object, and undo is tried by calling the action kept there.
 */
#include "ui/screening/screening_view_model.h"
#include "fakes/recording_notices.h"
#include "unit/mail/mail_controller_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::drainEvents;
using test::runTask;

class ScreeningViewModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        screening.setNotices(recordedNotices);
    }

    // Returns the result of put, whose key() the tests pass to the decision methods. The pending
    // state marks the sender as still undecided.
    StoredMessage waiting(const QString& remoteId, const QString& from, std::optional<QString> display = {})
    {
        auto message = mail.message(remoteId);
        message.fromAddress = from;
        message.fromDisplay = display;
        message.screeningState = vocabulary::screening::pending;
        return mail.put(message);
    }

    // Tests store their messages before calling this. The cards can be read once it returns,
    // because drainEvents has let the loading finish.
    void open()
    {
        mail.restoreWith({mail.me});
        screening.setController(mail.controller);
        drainEvents();
    }

    std::vector<QString> cardIds()
    {
        std::vector<QString> ids;
        for (const auto& message : screening.cards()->messages())
            ids.push_back(message.remoteId);
        return ids;
    }

    QVariant card(int row, ScreeningCardModel::CardRole role)
    {
        return screening.cards()->data(screening.cards()->index(row), role);
    }

    // Declaration order matters: screening is destroyed before the fixture whose controller it
    // uses, and notices refers into recordedNotices, which therefore has to be initialized first.
    test::MailControllerFixture mail;
    ScreeningViewModel screening;
    std::shared_ptr<test::RecordingNotices> recordedNotices = std::make_shared<test::RecordingNotices>();
    std::vector<Notice>& notices = recordedNotices->shown;
};

TEST_F(ScreeningViewModelTest, EmptyTextDependsOnWhetherAnAccountIsConnected)
{
    screening.setController(mail.controller);
    drainEvents();
    EXPECT_EQ(screening.emptyText(), "Connect an account to start screening new senders.");

    // A second fixture and view model keep the state without an account out of this half.
    test::MailControllerFixture connected;
    ScreeningViewModel other;
    connected.restoreWith({connected.me});
    other.setController(connected.controller);
    drainEvents();
    EXPECT_EQ(other.emptyText(), "No senders waiting for review.");
}

TEST_F(ScreeningViewModelTest, CardsCarryTheCautionThatFitsTheSender)
{
    struct Case {
        QString from;
        std::optional<QString> display;
        QString caution;
    };
    const QString charsets = "Caution: this domain mixes character sets, a common impersonation trick.";
    const QString impersonation = "Caution: this sender shows signs of impersonation.";
    const std::vector<Case> cases{
        {"news@acme.test", "Acme", ""},
        {"ceo@evil.test", "boss@acme.test", impersonation},
        {"ceo@evil.test", "CEO@EVIL.test", ""},
        {QString::fromUtf8("pay@p\u0430ypal.test"), "Pay", charsets},
        {QString::fromUtf8("pay@p\u0430ypal.test"), "boss@acme.test", charsets},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        waiting(QString::number(i), cases[i].from, cases[i].display);
    open();
    ASSERT_EQ(screening.cards()->rowCount(), static_cast<int>(cases.size()));
    for (int row = 0; row < screening.cards()->rowCount(); ++row) {
        // Each remoteId is the index of its case, so the check does not depend on the order of the
        // cards.
        const auto& expected = cases[screening.cards()->messages()[row].remoteId.toULongLong()];
        EXPECT_EQ(card(row, ScreeningCardModel::CautionRole).toString(), expected.caution)
            << expected.from.toStdString();
    }
}

TEST_F(ScreeningViewModelTest, AcceptLeavesOtherCardsOfTheSenderAndUndoBringsTheCardBack)
{
    const auto first = waiting("w1", "new@acme.test");
    waiting("w2", "new@acme.test");
    open();
    ASSERT_EQ(cardIds().size(), 2u);

    screening.accept(first.key());
    drainEvents();
    EXPECT_EQ(cardIds(), std::vector<QString>{"w2"});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "Accepted new@acme.test");
    EXPECT_EQ(notices[0].actionLabel, "Undo");
    const auto rules = runTask(mail.store->senderRules(mail.me));
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].type, RuleType::address);
    EXPECT_EQ(rules[0].action, SenderAction::accept);

    // Undo has to remove the saved rule as well as bring back the card; otherwise the sender would
    // stay accepted.
    notices[0].action();
    drainEvents();
    EXPECT_EQ(cardIds().size(), 2u);
    EXPECT_TRUE(runTask(mail.store->senderRules(mail.me)).empty());
}

TEST_F(ScreeningViewModelTest, BlockingACompanyDomainNeedsNoConfirmation)
{
    const auto message = waiting("w1", "sales@acme.test");
    open();
    EXPECT_EQ(card(0, ScreeningCardModel::BlockDomainLabelRole).toString(), "Block acme.test");

    screening.blockDomain(message.key());
    drainEvents();
    EXPECT_FALSE(screening.confirmationOpen());
    EXPECT_TRUE(cardIds().empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "Blocked acme.test");
    const auto rules = runTask(mail.store->senderRules(mail.me));
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].type, RuleType::domain);
    EXPECT_EQ(rules[0].normalizedValue, "acme.test");
    EXPECT_EQ(rules[0].action, SenderAction::block);
}

TEST_F(ScreeningViewModelTest, BlockingAPublicMailboxDomainAsksFirst)
{
    const auto message = waiting("w1", "someone@Gmail.com");
    open();

    screening.blockDomain(message.key());
    // No drainEvents comes before this check: the question has to be open as soon as blockDomain
    // returns.
    ASSERT_TRUE(screening.confirmationOpen());
    EXPECT_EQ(screening.confirmationTitle(), "Block an entire public email service?");
    EXPECT_EQ(screening.confirmationText(), "gmail.com hosts millions of personal mailboxes. Blocking the whole "
                                            "domain silences every current and future sender there.");
    screening.cancel();
    drainEvents();
    EXPECT_FALSE(screening.confirmationOpen());
    EXPECT_EQ(cardIds(), std::vector<QString>{"w1"});
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(runTask(mail.store->senderRules(mail.me)).empty());

    // After a cancel the same key has to work again, and this time confirm carries the block out.
    screening.blockDomain(message.key());
    screening.confirm();
    drainEvents();
    EXPECT_TRUE(cardIds().empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "Blocked gmail.com");
}

TEST_F(ScreeningViewModelTest, AFailedDecisionIsShownAndTheCardStays)
{
    const auto message = waiting("w1", "new@acme.test");
    open();
    // Makes the store refuse to save the rule. The card has to stay, since the sender is still
    // undecided.
    mail.controllerStore->failing.insert("saveSenderRule");
    screening.block(message.key());
    drainEvents();
    EXPECT_EQ(cardIds(), std::vector<QString>{"w1"});
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(screening.error().startsWith("Could not save the decision: ")) << screening.error().toStdString();
}

}  // namespace
}  // namespace fenro
