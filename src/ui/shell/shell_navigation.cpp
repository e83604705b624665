/*
 * Holds the fixed destination tables of the sidebar and the compact bar, with the small rules that
 * map a width to a layout, a location to a selection and a count to what is shown. Both tables are
 * built on first use and handed out by reference, so the references stay valid while the program
 * runs. The selection rules compare text and keep no state.
 */
#include "ui/shell/shell_navigation.h"

namespace fenro {
namespace {

NavDestination destination(const char* label, const char* path, const char* icon, NavCount count = NavCount::none,
                           bool gapBefore = false, const char* selectedIcon = nullptr)
{
    // Without a selectedIcon the plain icon serves both states: Sent keeps "send", while Starred
    // goes from "star_border" to "star".
    return {.label = QString::fromUtf8(label),
            .path = QString::fromUtf8(path),
            .icon = QString::fromUtf8(icon),
            .selectedIcon = QString::fromUtf8(selectedIcon ? selectedIcon : icon),
            .count = count,
            .gapBefore = gapBefore};
}

}  // namespace

bool usesDesktopLayout(double width)
{
    return width >= shellLayout::desktopMinWidth;
}

const std::vector<NavDestination>& sidebarDestinations()
{
    static const std::vector<NavDestination> items{
        destination("Inbox", "/inbox", "inbox", NavCount::unread),
        destination("Snoozed", "/snoozed", "schedule"),
        destination("Screening", "/screening", "how_to_reg", NavCount::screening),
        destination("Drafts", "/drafts", "drafts"),
        destination("Starred", "/starred", "star_border", NavCount::none, true, "star"),
        destination("Sent", "/sent", "send"),
        destination("Archive", "/archive", "archive"),
        destination("Trash", "/trash", "delete_outline", NavCount::none, false, "delete"),
    };
    return items;
}

const std::vector<NavDestination>& compactDestinations()
{
    // Screening carries no count here, unlike its sidebar entry.
    static const std::vector<NavDestination> items{
        destination("Inbox", "/inbox", "inbox", NavCount::unread),
        destination("Screening", "/screening", "how_to_reg"),
        destination("Drafts", "/drafts", "drafts"),
        destination("Settings", "/settings", "settings"),
    };
    return items;
}

bool isSelected(const NavDestination& destination, const QString& location)
{
    // A case-sensitive prefix test, so a page below a folder, such as "/inbox/42", keeps Inbox
    // selected.
    return location.startsWith(destination.path);
}

int compactIndexFor(const QString& location)
{
    const auto& items = compactDestinations();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (isSelected(items[i], location))
            return static_cast<int>(i);
    }
    // "/sent" matches none of the four compact paths, so it yields 0.
    return 0;
}

std::optional<int> shownCount(int count)
{
    return count >= 1 ? std::optional<int>(count) : std::nullopt;
}

}  // namespace fenro
