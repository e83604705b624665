#pragma once

#include "fakes/failing_message_store.h"
#include "fakes/fake_mail_accounts.h"
#include "fakes/manual_clock.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/controller/mail_controller.h"
#include "support/run_task.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <stdexcept>

namespace fenro::test {

// A mail controller over the in-memory store, fake providers and a manual
// clock, with the notifications it shows recorded.
struct MailControllerFixture {
    static inline const QString me = QStringLiteral("me@x.test");
    static inline const QString other = QStringLiteral("other@y.test");

    struct Options {
        // As the running application: every INBOX waited on for new mail.
        bool pushNewMail = false;
    };

    MailControllerFixture() = default;
    explicit MailControllerFixture(Options chosen) : options(chosen) {}

    Options options{};

    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    // What the controller sees: `store`, with operations that can be made to fail.
    std::shared_ptr<FailingMessageStore> controllerStore = std::make_shared<FailingMessageStore>(store);
    std::shared_ptr<FakeMailAccounts> accounts = std::make_shared<FakeMailAccounts>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QTemporaryDir dataFolder;
    QStringList notifications;
    std::vector<NewMailNotice> notices;
    int storeReads = 0;
    // When set, a store read waits for this future before it answers, so
    // that reads can overlap.
    std::optional<QFuture<void>> storeGate;
    // While positive, a store read fails (counting down) as a locked database would.
    int failingStoreReads = 0;
    std::vector<std::pair<QString, SenderRule>> decidedRules;
    std::shared_ptr<MailController> controller = std::make_shared<MailController>(MailController::Services{
        .messageStore = [this]() -> QCoro::Task<std::shared_ptr<MessageStore>> {
            ++storeReads;
            if (storeGate) {
                const QFuture<void> gate = *storeGate;
                co_await gate;
            }
            if (failingStoreReads > 0) {
                --failingStoreReads;
                throw std::runtime_error("database is locked");
            }
            co_return std::shared_ptr<MessageStore>(controllerStore);
        },
        .mailAccounts = [this] { return std::shared_ptr<MailAccounts>(accounts); },
        .clock = clock,
        .timers = clock,
        .showNewMail =
            [this](NewMailNotice notice) {
                notifications << notice.text;
                notices.push_back(notice);
            },
        .attachmentsRoot = dataFolder.filePath(QStringLiteral("attachments")),
        .senderRuleDecided = [this](QString accountId, SenderRule rule) { decidedRules.emplace_back(accountId, rule); },
        .accountConnected = {},
        .oauthSignIn = {},
        .pushNewMail = options.pushNewMail,
    });

    std::shared_ptr<FakeMailProvider> provider(const QString& accountId = me) { return accounts->provider(accountId); }

    // Registers the accounts and restores the controller over them.
    void restoreWith(const std::vector<QString>& accountIds)
    {
        for (const QString& accountId : accountIds)
            runTask(store->registerAccount(accountId, vocabulary::providerType::imapSmtp));
        runTask(controller->ensureRestored());
    }

    StoredMessage put(StoredMessage message)
    {
        runTask(store->upsertMessage(message));
        return message;
    }

    // An accepted, unread inbox message of `accountId`, dated `minutes` after the clock's start.
    StoredMessage message(const QString& remoteId, int minutes = 0, const QString& accountId = me)
    {
        return StoredMessage{
            .accountId = accountId,
            .remoteId = remoteId,
            .fromAddress = QStringLiteral("friend@z.test"),
            .subject = QStringLiteral("Subject ") + remoteId,
            .preview = QStringLiteral("Preview of ") + remoteId,
            .sentAt = clock->now().addSecs(minutes * 60),
            .screeningState = vocabulary::screening::accepted,
        };
    }

    // The account's server changes still waiting to be replayed.
    std::vector<PendingOperation> pending(const QString& accountId = me)
    {
        return runTask(store->pendingOperations(accountId));
    }

    std::vector<QString> listedIds() const
    {
        std::vector<QString> ids;
        for (const auto& listed : controller->state().messages)
            ids.push_back(listed.remoteId);
        return ids;
    }

    struct Located {
        QString folder;
        StoredMessage message;
    };

    // Where the store keeps the message now, if anywhere.
    std::optional<Located> locate(const QString& remoteId, const QString& accountId = me)
    {
        for (const QString& folder : {vocabulary::folder::inbox, vocabulary::folder::archive, vocabulary::folder::trash,
                                      vocabulary::folder::sent, vocabulary::folder::snoozed}) {
            for (const auto& inFolder : runTask(store->messagesIn(accountId, folder))) {
                if (inFolder.remoteId == remoteId)
                    return Located{folder, inFolder};
            }
        }
        return std::nullopt;
    }
};

}  // namespace fenro::test
