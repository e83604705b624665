/*
 * Binds three view models to one scope while the store is empty, then writes an account and a
 * pending message into the store, discards the container's mail controller and reads the same view
 * models again. None of them is given a new scope in between, so the restored account can reach
 * them only by their following the controller that replaces the discarded one.
 */
#include "ui/app/app_router.h"
#include "ui/app/app_scope.h"
#include "fakes/fake_mail_accounts.h"
#include "fakes/manual_clock.h"
#include "store/contracts/message_store.h"
#include "store/records/mail_vocabulary.h"
#include "mail/controller/mail_controller.h"
#include "ui/screening/screening_view_model.h"
#include "ui/shell/adaptive_shell_view_model.h"
#include "ui/settings/signatures_view_model.h"
#include "main/app_container.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

// A vault restore registers accounts and then has the container discard its
// mail controller; the screens already shown must follow the rebuilt one.
class ControllerReplacementTest : public testing::Test {
protected:
    void SetUp() override
    {
        shell.setScope(&scope);
        signatures.setScope(&scope);
        screening.setScope(&scope);
        // Runs what the setScope calls queued before the test takes its first readings.
        test::drainEvents();
    }

    std::shared_ptr<MessageStore> store() { return runTask(container.messageStore()); }

    QStringList signatureRows()
    {
        QStringList accounts;
        for (const QVariant& row : signatures.rows())
            accounts.append(row.toMap().value("account").toString());
        return accounts;
    }

    // Declared before the container, whose initialiser copies this pointer twice: one manual
    // object serves as both clock and timers.
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    AppContainer container{{
        .mailAccounts = [](std::shared_ptr<SecureStore>) { return std::make_shared<test::FakeMailAccounts>(); },
        .clock = clock,
        .timers = clock,
    }};
    AppRouter router;
    AppScope scope{container, router};
    AdaptiveShellViewModel shell;
    SignaturesViewModel signatures;
    ScreeningViewModel screening;
};

TEST_F(ControllerReplacementTest, ScreensShowTheAccountsOfTheRebuiltController)
{
    // These empty readings show that the values expected later come from the rebuild.
    ASSERT_TRUE(signatureRows().isEmpty());
    ASSERT_FALSE(shell.property("hasAccount").toBool());
    runTask(store()->registerAccount("restored@x.test", vocabulary::providerType::imapSmtp));
    runTask(store()->upsertMessage(StoredMessage{.accountId = "restored@x.test",
                                                 .remoteId = "1",
                                                 .fromAddress = "new@sender.test",
                                                 .screeningState = vocabulary::screening::pending}));

    container.discardMailController();
    // The expectations below read once without polling, so anything the discard queued has to run
    // here.
    test::drainEvents();

    EXPECT_EQ(signatureRows(), QStringList{"restored@x.test"});
    EXPECT_EQ(shell.property("accountAddress").toString(), "restored@x.test");
    EXPECT_EQ(screening.cards()->rowCount(), 1);
    // The test never starts the scheduler itself; the rebuilt controller has to be running
    // already.
    EXPECT_TRUE(container.mailController()->schedulerRunning());
}

}  // namespace
}  // namespace fenro
