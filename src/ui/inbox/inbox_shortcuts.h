#pragma once

#include <QString>
#include <Qt>

#include <vector>

namespace fenro {

// What a key press in the desktop inbox asks for.
enum class InboxAction {
    none,
    openPalette,
    composeNew,
    next,
    previous,
    extendNext,
    extendPrevious,
    open,
    backToList,
    reply,
    replyAll,
    forward,
    archive,
    trash,
    toggleStar,
    undo,
    reportSpam,
    toggleChecked,
    markRead,
    markUnread,
    snooze,
    search,
    goPrefix,
    goInbox,
    goStarred,
    goSent,
    goDrafts,
    goArchive,
    showShortcuts,
    openMenu,
};

// One key press as the inbox reads it: the key, its modifiers and the text it types.
struct InboxKeyPress {
    int key = 0;
    Qt::KeyboardModifiers modifiers{};
    QString text{};
};

// Where the press lands: whether the user types in the search field, whether
// single-key shortcuts (letters and signs without Ctrl) are on, and whether
// "g" came just before.
struct InboxKeyContext {
    bool typingInSearch = false;
    bool singleKeys = true;
    bool afterGo = false;
};

// The action of a key press. Ctrl+K and Ctrl+N (Cmd on a Mac keyboard) act
// even while typing; the arrows, Enter, Delete, the Menu key and Shift+F10
// act whether or not single keys are on; nothing else acts while typing.
InboxAction inboxShortcut(const InboxKeyPress& press, const InboxKeyContext& context);

// One line of the shortcut sheet: the keys as shown and what they do.
struct ShortcutLine {
    QString section{};
    QString keys{};
    QString description{};
};

// Every shortcut of the inbox, in sections, for the "?" sheet.
std::vector<ShortcutLine> inboxShortcutSheet();

// The key caps of the shortcut of `action` as a menu shows them ({"Shift", "I"}), or none.
QStringList shortcutCaps(InboxAction action);

}  // namespace fenro
