#pragma once

#include "store/contracts/account_store.h"
#include "store/contracts/mailbox_store.h"
#include "mail/screening/screening_engine.h"
#include "store/contracts/sender_rule_store.h"
#include "store/contracts/sync_cursor_store.h"
#include "store/records/sync_result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace fenro {

class MailProvider;
class MessageStore;

// What a pass leaves for later.
struct SyncPassOutcome {
    // Older mail is still to fetch: run another pass when nothing more
    // urgent waits.
    bool hasMore = false;
    std::optional<SyncProgress> progress{};
};

// Brings one account's mail into the local store from its stored cursor:
// fetches every new or changed message, screens its sender and stores it with
// its body and the state the server reports, drops removed messages, applies
// reported state changes and saves the new cursor. Messages are
// fetched and written in chunks, in the order the provider lists them. A new
// service is made for every account in every pass.
class SyncService {
public:
    // The store roles a pass reads and writes.
    struct Stores {
        std::shared_ptr<SyncCursorStore> cursors{};
        // Cleared when the provider asks to start over.
        std::shared_ptr<AccountStore> accounts{};
        std::shared_ptr<SenderRuleStore> senderRules{};
        std::shared_ptr<MailboxStore> mailbox{};
    };

    SyncService(Stores stores, std::shared_ptr<MailProvider> provider, ScreeningEngine engine);
    // Every role played by the one store.
    SyncService(const std::shared_ptr<MessageStore>& store, std::shared_ptr<MailProvider> provider,
                ScreeningEngine engine);

    // Raises the first error it meets. Messages stored before it stay, but
    // the cursor is only saved when everything succeeded, so the next pass
    // repeats the same step.
    QCoro::Task<SyncPassOutcome> syncAccount(QString accountId);

private:
    Stores stores_;
    std::shared_ptr<MailProvider> provider_;
    ScreeningEngine engine_;
};

}  // namespace fenro
