#pragma once

#include "core/enum_names.h"

namespace fenro {

// What the user can do to one message, from a row's menu, a key, a swipe or
// the reader's buttons. The names are the values of the row menu's entries.
enum class MessageAction { open, reply, replyAll, forward, toggleStar, toggleRead, archive, trash, snooze, reportSpam };

inline constexpr EnumNameTable<MessageAction, 10> messageActionNames{{
    {MessageAction::open, "open"},
    {MessageAction::reply, "reply"},
    {MessageAction::replyAll, "replyAll"},
    {MessageAction::forward, "forward"},
    {MessageAction::toggleStar, "star"},
    {MessageAction::toggleRead, "read"},
    {MessageAction::archive, "archive"},
    {MessageAction::trash, "delete"},
    {MessageAction::snooze, "snooze"},
    {MessageAction::reportSpam, "spam"},
}};

}  // namespace fenro
