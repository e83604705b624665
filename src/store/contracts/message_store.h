#pragma once

#include "store/contracts/account_store.h"
#include "store/contracts/ai_result_store.h"
#include "store/contracts/draft_store.h"
#include "store/contracts/mailbox_store.h"
#include "store/contracts/mailing_list_store.h"
#include "store/contracts/operation_queue_store.h"
#include "store/contracts/sender_rule_store.h"
#include "store/contracts/snooze_store.h"
#include "store/contracts/sync_cursor_store.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace fenro {

// Everything the mail core keeps locally: accounts, message headers, folders,
// flags, bodies, attachment metadata, sync cursors, snoozes, drafts, sender
// rules, known correspondents, signatures, the queue of server changes and
// the mailing lists messages came through, and what the writing assistance
// made of the mail. A
// message is addressed by (account id, remote id). Failures are raised to the
// caller.
//
// Each concern is a role of its own; code that needs one role asks for that
// role only. The roles are virtual bases, so that an object playing one role
// (a test double, say) can be combined with others into a whole store.
class MessageStore : public virtual AccountStore,
                     public virtual MailboxStore,
                     public virtual SyncCursorStore,
                     public virtual SnoozeStore,
                     public virtual DraftStore,
                     public virtual SenderRuleStore,
                     public virtual OperationQueueStore,
                     public virtual MailingListStore,
                     public virtual AiResultStore {
public:
    ~MessageStore() override = default;
};

// The store `store` yields, seen as its role `Role`; hands a role to code that
// asks only for it.
template <typename Role>
QCoro::Task<std::shared_ptr<Role>> storeRole(QCoro::Task<std::shared_ptr<MessageStore>> store)
{
    std::shared_ptr<Role> role = co_await std::move(store);
    co_return role;
}

}  // namespace fenro
