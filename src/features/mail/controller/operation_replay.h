#pragma once

#include "features/mail/controller/mail_sources.h"
#include "features/mail/domain/pending_operation_queue.h"
#include "features/mail/domain/stored_message.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

#include <memory>

namespace fenro {

// The server half of a change the user made locally: queues the change of one
// message on the pending-operation queue and replays an account's queued
// changes through the account's provider.
class OperationReplay {
public:
    OperationReplay(std::shared_ptr<PendingOperationQueue> queue, ProviderSource providers);

    // Queues the change; the payload names the message's account besides
    // `extraPayload`.
    void enqueue(OperationType type, const StoredMessage& message, QVariantMap extraPayload = {});
    // Replays the account's queued changes. Never raises: a change that is
    // not replayed stays queued for the account's next drain.
    QCoro::Task<> drain(QString accountId);

private:
    std::shared_ptr<PendingOperationQueue> queue_;
    ProviderSource providers_;
};

}  // namespace fenro
