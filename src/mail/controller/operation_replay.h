#pragma once

#include "store/queries/mail_sources.h"
#include "mail/sync/op_executor.h"
#include "store/contracts/operation_queue_store.h"
#include "store/records/stored_message.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QVariantMap>

namespace fenro {

// The server half of the changes the user makes locally: writes each change
// to the store together with its queued server operation, and replays an
// account's queue through the account's provider.
class OperationReplay {
public:
    OperationReplay(StoreSource<OperationQueueStore> store, ProviderSource providers,
                    OpExecutor::AbandonedListener abandoned);

    // Applies `change` to the message and queues `type` for the server, in
    // one write; the payload is `extraPayload`.
    QCoro::Task<> record(LocalChange change, OperationType type, StoredMessage message, QVariantMap extraPayload = {});
    // Replays the account's queued changes. Never raises: a change that is
    // not replayed stays queued for the account's next drain. A drain asked
    // for while one of the account runs makes that one go round again, so
    // that one operation is never applied by two drains at once.
    QCoro::Task<> drain(QString accountId);

    // Tells the abandoned-operation listener of each abandoned operation of
    // the accounts, such as those left from an earlier run. Never raises.
    QCoro::Task<> announceAbandoned(std::vector<QString> accountIds);
    // Queues an abandoned operation again and replays the account's queue.
    QCoro::Task<> retry(QString accountId, QString operationId);
    // Drops an abandoned operation; the server keeps its state.
    QCoro::Task<> discard(QString accountId, QString operationId);

private:
    QCoro::Task<> drainOnce(QString accountId);

    StoreSource<OperationQueueStore> store_;
    ProviderSource providers_;
    OpExecutor::AbandonedListener abandoned_;
    QSet<QString> draining_;
    QSet<QString> drainAgain_;
};

}  // namespace fenro
