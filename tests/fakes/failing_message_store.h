#pragma once

#include "fakes/failing_store_roles.h"
#include "store/contracts/message_store.h"

#include <memory>

namespace fenro::test {

// A whole store that forwards to another one, except that the operations
// named in `failing` (such as "deleteDraft") raise as a locked database would.
// For code that is given the whole store; code that uses fewer roles gets only
// the failing roles it uses.
class FailingMessageStore final : public MessageStore,
                                  public FailingAccountStore,
                                  public FailingMailboxStore,
                                  public FailingSyncCursorStore,
                                  public FailingSnoozeStore,
                                  public FailingDraftStore,
                                  public FailingSenderRuleStore,
                                  public FailingOperationQueueStore,
                                  public FailingMailingListStore,
                                  public FailingAiResultStore {
public:
    explicit FailingMessageStore(const std::shared_ptr<MessageStore>& inner)
        : FailingAccountStore(inner), FailingMailboxStore(inner), FailingSyncCursorStore(inner),
          FailingSnoozeStore(inner), FailingDraftStore(inner), FailingSenderRuleStore(inner),
          FailingOperationQueueStore(inner), FailingMailingListStore(inner), FailingAiResultStore(inner)
    {
    }
};

}  // namespace fenro::test
