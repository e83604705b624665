#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// Which count a navigation item shows.
enum class NavCount { none, unread, screening };

// One destination of the sidebar or of the compact bottom bar.
struct NavDestination {
    QString label{};
    QString path{};
    QString icon{};
    QString selectedIcon{};
    NavCount count = NavCount::none;
    // A small gap separates the mail folders from the kept-mail folders.
    bool gapBefore = false;
};

// The shell's layout rules.
namespace shellLayout {
constexpr double desktopMinWidth = 1000;
}

bool usesDesktopLayout(double width);

// The sidebar's items, top to bottom.
const std::vector<NavDestination>& sidebarDestinations();
// The compact bar's four destinations, left to right.
const std::vector<NavDestination>& compactDestinations();

// A sidebar item is selected when the location starts with its path.
bool isSelected(const NavDestination& destination, const QString& location);
// The compact destination to highlight: the first whose path starts the
// location, or the first (Inbox) when none does.
int compactIndexFor(const QString& location);
// A count is shown only when it is 1 or more.
std::optional<int> shownCount(int count);

}  // namespace fenro
