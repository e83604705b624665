#pragma once

#include "store/records/stored_message.h"
#include "mail/conversations/thread_summary.h"

#include <vector>

namespace fenro {

// Folds messages into conversation rows, newest conversation first. Messages
// of one account sharing a thread id form one row; a message without a thread
// id is a row of its own. Rows with equal dates keep the order in which their
// first message was met; an undated row sorts last. With `include`, only the
// messages it accepts are grouped.
using MessageFilter = bool (*)(const StoredMessage&);
std::vector<ThreadSummary> groupIntoThreads(const std::vector<StoredMessage>& messages,
                                            MessageFilter include = nullptr);

}  // namespace fenro
