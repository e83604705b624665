#include "store/queue/operation_merge.h"

#include <algorithm>

namespace fenro::operationMerge {
namespace {

// The flag an operation sets, if it sets one.
enum class Flag { none, read, starred };

Flag flagOf(OperationType type)
{
    switch (type) {
    case OperationType::markRead:
    case OperationType::markUnread:
        return Flag::read;
    case OperationType::star:
    case OperationType::unstar:
        return Flag::starred;
    default:
        return Flag::none;
    }
}

bool sameEffect(const PendingOperation& left, const PendingOperation& right)
{
    return left.type == right.type && left.payload == right.payload;
}

// A flag change: the queue keeps at most one change per flag, the last one
// asked for. The same change again adds nothing; the opposite change takes
// the queued one's place, since the server may have changed the flag itself
// meanwhile and must end as the user left it.
QueueEdit mergeFlag(const std::vector<PendingOperation>& queued, PendingOperation incoming, Flag flag)
{
    const auto same = std::find_if(queued.begin(), queued.end(),
                                   [&](const PendingOperation& operation) { return flagOf(operation.type) == flag; });
    if (same == queued.end())
        return {.appended = std::move(incoming)};
    if (same->type == incoming.type)
        return {};
    return {.dropped = {same->id}, .appended = std::move(incoming)};
}

// A move: only a repeat of the message's last queued move is redundant.
QueueEdit mergeMove(const std::vector<PendingOperation>& queued, PendingOperation incoming)
{
    const auto lastMove = std::find_if(queued.rbegin(), queued.rend(), [](const PendingOperation& operation) {
        return flagOf(operation.type) == Flag::none;
    });
    if (lastMove != queued.rend() && sameEffect(*lastMove, incoming))
        return {};
    return {.appended = std::move(incoming)};
}

}  // namespace

QueueEdit merge(const std::vector<PendingOperation>& queuedForMessage, PendingOperation incoming)
{
    const Flag flag = flagOf(incoming.type);
    if (flag == Flag::none)
        return mergeMove(queuedForMessage, std::move(incoming));
    return mergeFlag(queuedForMessage, std::move(incoming), flag);
}

}  // namespace fenro::operationMerge
