#pragma once

// What the restart test drivers share: the mail controller over the
// database at a path, with fake accounts and a clock moved by hand.
#include "fakes/fake_mail_accounts.h"
#include "fakes/manual_clock.h"
#include "mail/controller/mail_controller.h"
#include "support/message_store_fixtures.h"

#include <memory>

namespace fenro::test {

struct ControllerOverDatabase {
    std::shared_ptr<SqlMessageStore> store;
    std::shared_ptr<FakeMailAccounts> accounts = std::make_shared<FakeMailAccounts>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MailController> controller = std::make_shared<MailController>(MailController::Services{
        .messageStore = [this]() -> QCoro::Task<std::shared_ptr<MessageStore>> {
            co_return std::shared_ptr<MessageStore>(store);
        },
        .mailAccounts = [this] { return std::shared_ptr<MailAccounts>(accounts); },
        .clock = clock,
        .timers = clock,
        .showNewMail = [](NewMailNotice) {},
    });

    explicit ControllerOverDatabase(const QString& path)
        : store(std::make_shared<SqlMessageStore>(AppDatabase::openFile(path, testDatabaseKey)))
    {
    }
};

}  // namespace fenro::test
