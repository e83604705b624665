/*
 * Builds the row menu for one message and converts it into the maps that QML reads. The entries'
 * values are the names in messageActionNames, by which a chosen entry is turned back into an
 * action.
 */
#include "ui/inbox/message_menu.h"

namespace fenro {
namespace {

MenuEntry entry(const char* value, QString label, const char* icon, QStringList keys = {})
{
    return MenuEntry{.value = QString::fromLatin1(value),
                     .label = std::move(label),
                     .icon = QString::fromLatin1(icon),
                     .keys = std::move(keys)};
}

// Leaves value, label, icon and keys unset; the flag alone marks the line.
MenuEntry divider()
{
    return MenuEntry{.divider = true};
}

}  // namespace

// The star and read entries name what choosing them will do, not the present state: a read message
// offers "Mark as unread" with Shift and U. Their values stay "star" and "read" either way, since
// both stand for a toggle. A value changed here has to change in messageActionNames too, or
// choosing the entry does nothing.
std::vector<MenuEntry> messageMenuEntries(const StoredMessage& message)
{
    return {
        entry("open", QStringLiteral("Open"), "open_in_new", {QStringLiteral("O")}),
        divider(),
        entry("reply", QStringLiteral("Reply"), "reply", {QStringLiteral("R")}),
        entry("replyAll", QStringLiteral("Reply all"), "reply_all", {QStringLiteral("Shift"), QStringLiteral("R")}),
        entry("forward", QStringLiteral("Forward"), "forward", {QStringLiteral("F")}),
        divider(),
        entry("star", message.isStarred ? QStringLiteral("Unstar") : QStringLiteral("Star"),
              message.isStarred ? "star_border" : "star", {QStringLiteral("S")}),
        entry("read", message.isRead ? QStringLiteral("Mark as unread") : QStringLiteral("Mark as read"),
              message.isRead ? "markunread" : "drafts",
              {QStringLiteral("Shift"), message.isRead ? QStringLiteral("U") : QStringLiteral("I")}),
        entry("archive", QStringLiteral("Archive"), "archive", {QStringLiteral("E")}),
        entry("delete", QStringLiteral("Move to trash"), "delete", {QStringLiteral("Del")}),
        entry("snooze", QStringLiteral("Snooze"), "snooze", {QStringLiteral("B")}),
        entry("spam", QStringLiteral("Report spam"), "report", {QStringLiteral("!")}),
    };
}

QVariantList menuEntryList(const std::vector<MenuEntry>& entries)
{
    QVariantList list;
    for (const MenuEntry& entry : entries) {
        // All five fields are written for dividers too, so QML finds the same keys in each map.
        list.append(QVariantMap{{QStringLiteral("value"), entry.value},
                                {QStringLiteral("label"), entry.label},
                                {QStringLiteral("icon"), entry.icon},
                                {QStringLiteral("keys"), entry.keys},
                                {QStringLiteral("divider"), entry.divider}});
    }
    return list;
}

}  // namespace fenro
