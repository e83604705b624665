#pragma once

#include <QString>

namespace fenro {

// Which inbox a page of `width` logical pixels shows.
enum class InboxLayout { connectPrompt, compact, desktop };

inline constexpr double desktopInboxMinWidth = 720;

inline InboxLayout inboxLayoutFor(double width, bool connected)
{
    if (!connected)
        return InboxLayout::connectPrompt;
    return width >= desktopInboxMinWidth ? InboxLayout::desktop : InboxLayout::compact;
}

}  // namespace fenro
