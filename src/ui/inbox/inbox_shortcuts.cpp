/*
 * Maps key presses to inbox actions and lists the same bindings for the shortcut sheet and for
 * menus. Four tables hold the bindings: two are matched by key and exact modifiers, two by the
 * text typed. A press is tried against the tables in a fixed order that depends on its modifiers
 * and on where it lands. No state is kept here: "g" merely yields goPrefix, and the caller reports
 * it back with the next press.
 */
#include "ui/inbox/inbox_shortcuts.h"

#include <QCoreApplication>
#include <QStringList>

#include <span>

namespace fenro {
namespace {

// A shortcut: either the text a key types (`text`, any Shift already in it)
// or a named key with exact modifiers. `caps` are the key caps as shown,
// joined by "+"; an empty `section` keeps the binding off the sheet (a second
// key for an action listed already).
struct Binding {
    InboxAction action;
    // Null in the tables matched by key, so those must not go to matchText().
    const char* text;
    int key;
    // Not looked at for bindings with a text: "I" stands with no modifier although Shift types it.
    Qt::KeyboardModifiers modifiers;
    const char* caps;
    // One of the four section constants, or "" for a binding the sheet leaves out.
    const char* section;
    const char* description;
};

constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;

const char* const moving = QT_TRANSLATE_NOOP("InboxShortcuts", "Moving around");
const char* const acting = QT_TRANSLATE_NOOP("InboxShortcuts", "Acting on mail");
const char* const selecting = QT_TRANSLATE_NOOP("InboxShortcuts", "Selecting");
const char* const going = QT_TRANSLATE_NOOP("InboxShortcuts", "Going places");

// The keys that act whether or not single keys are on.
constexpr Binding namedKeys[] = {
    {InboxAction::next, nullptr, Qt::Key_Down, none, "↓", "", ""},
    {InboxAction::previous, nullptr, Qt::Key_Up, none, "↑", "", ""},
    {InboxAction::extendNext, nullptr, Qt::Key_Down, shift, "Shift+↓", "", ""},
    {InboxAction::extendPrevious, nullptr, Qt::Key_Up, shift, "Shift+↑", "", ""},
    {InboxAction::open, nullptr, Qt::Key_Return, none, "Enter", "", ""},
    {InboxAction::open, nullptr, Qt::Key_Enter, none, "Enter", "", ""},
    {InboxAction::trash, nullptr, Qt::Key_Delete, none, "Del", "", ""},
    {InboxAction::openMenu, nullptr, Qt::Key_Menu, none, "Menu", moving,
     QT_TRANSLATE_NOOP("InboxShortcuts", "Menu of the current conversation")},
    {InboxAction::openMenu, nullptr, Qt::Key_F10, shift, "Shift+F10", "", ""},
};

// The single keys, in the order the sheet lists them.
constexpr Binding singleKeys[] = {
    {InboxAction::next, "j", 0, none, "J", moving, QT_TRANSLATE_NOOP("InboxShortcuts", "Next conversation")},
    {InboxAction::previous, "k", 0, none, "K", moving, QT_TRANSLATE_NOOP("InboxShortcuts", "Previous conversation")},
    {InboxAction::open, "o", 0, none, "O", moving, QT_TRANSLATE_NOOP("InboxShortcuts", "Open the conversation")},
    {InboxAction::backToList, "u", 0, none, "U", moving, QT_TRANSLATE_NOOP("InboxShortcuts", "Back to the list")},
    {InboxAction::search, "/", 0, none, "/", moving, QT_TRANSLATE_NOOP("InboxShortcuts", "Search")},
    {InboxAction::showShortcuts, "?", 0, none, "?", moving, QT_TRANSLATE_NOOP("InboxShortcuts", "Show these shortcuts")},
    {InboxAction::reply, "r", 0, none, "R", acting, QT_TRANSLATE_NOOP("InboxShortcuts", "Reply")},
    {InboxAction::replyAll, "a", 0, none, "A", acting, QT_TRANSLATE_NOOP("InboxShortcuts", "Reply all")},
    {InboxAction::forward, "f", 0, none, "F", acting, QT_TRANSLATE_NOOP("InboxShortcuts", "Forward")},
    {InboxAction::archive, "e", 0, none, "E", acting, QT_TRANSLATE_NOOP("InboxShortcuts", "Archive")},
    {InboxAction::trash, "#", 0, none, "#", acting, QT_TRANSLATE_NOOP("InboxShortcuts", "Move to trash")},
    {InboxAction::toggleStar, "s", 0, none, "S", acting, QT_TRANSLATE_NOOP("InboxShortcuts", "Star or unstar")},
    {InboxAction::reportSpam, "!", 0, none, "!", acting, QT_TRANSLATE_NOOP("InboxShortcuts", "Report spam")},
    {InboxAction::markRead, "I", 0, none, "Shift+I", acting, QT_TRANSLATE_NOOP("InboxShortcuts", "Mark as read")},
    {InboxAction::markUnread, "U", 0, none, "Shift+U", acting, QT_TRANSLATE_NOOP("InboxShortcuts", "Mark as unread")},
    {InboxAction::snooze, "b", 0, none, "B", acting, QT_TRANSLATE_NOOP("InboxShortcuts", "Snooze")},
    {InboxAction::undo, "z", 0, none, "Z", acting, QT_TRANSLATE_NOOP("InboxShortcuts", "Undo")},
    {InboxAction::composeNew, "c", 0, none, "C", acting, QT_TRANSLATE_NOOP("InboxShortcuts", "Compose")},
    {InboxAction::toggleChecked, "x", 0, none, "X", selecting,
     QT_TRANSLATE_NOOP("InboxShortcuts", "Select the conversation")},
    {InboxAction::extendNext, "J", 0, none, "Shift+J", selecting,
     QT_TRANSLATE_NOOP("InboxShortcuts", "Select on to the next")},
    {InboxAction::extendPrevious, "K", 0, none, "Shift+K", selecting,
     QT_TRANSLATE_NOOP("InboxShortcuts", "Select on to the previous")},
    {InboxAction::replyAll, "R", 0, none, "Shift+R", "", ""},
    {InboxAction::goPrefix, "g", 0, none, "G", "", ""},
};

// The keys after "g".
constexpr Binding goKeys[] = {
    {InboxAction::goInbox, "i", 0, none, "G+I", going, QT_TRANSLATE_NOOP("InboxShortcuts", "Go to Inbox")},
    {InboxAction::goStarred, "s", 0, none, "G+S", going, QT_TRANSLATE_NOOP("InboxShortcuts", "Go to Starred")},
    {InboxAction::goSent, "t", 0, none, "G+T", going, QT_TRANSLATE_NOOP("InboxShortcuts", "Go to Sent")},
    {InboxAction::goDrafts, "d", 0, none, "G+D", going, QT_TRANSLATE_NOOP("InboxShortcuts", "Go to Drafts")},
    {InboxAction::goArchive, "a", 0, none, "G+A", going, QT_TRANSLATE_NOOP("InboxShortcuts", "Go to Archive")},
};

// The keys held with Ctrl (or Cmd).
constexpr Binding commandKeys[] = {
    {InboxAction::openPalette, nullptr, Qt::Key_K, Qt::ControlModifier, "Ctrl+K", going,
     QT_TRANSLATE_NOOP("InboxShortcuts", "Command palette")},
    {InboxAction::composeNew, nullptr, Qt::Key_N, Qt::ControlModifier, "Ctrl+N", "", ""},
};

// The first match wins and case counts: "u" goes back to the list, while "U" marks as unread. A
// press that types nothing matches none of the single or go keys.
InboxAction matchText(std::span<const Binding> bindings, const QString& text)
{
    for (const Binding& binding : bindings) {
        if (text == QLatin1String(binding.text))
            return binding.action;
    }
    return InboxAction::none;
}

// Modifiers must be equal, not merely included: Shift+Down extends the selection and does not also
// count as Down.
InboxAction matchKey(std::span<const Binding> bindings, int key, Qt::KeyboardModifiers modifiers)
{
    for (const Binding& binding : bindings) {
        if (binding.key == key && binding.modifiers == modifiers)
            return binding.action;
    }
    return InboxAction::none;
}

QString translated(const char* text)
{
    // The context has to be the one given to QT_TRANSLATE_NOOP in the tables, or the lookup finds
    // no translation.
    return QCoreApplication::translate("InboxShortcuts", text);
}

void appendLines(std::vector<ShortcutLine>& lines, const char* section, std::span<const Binding> bindings)
{
    for (const Binding& binding : bindings) {
        // Compares addresses, not characters. This works because the tables name the section
        // constants themselves; a section written out again as a literal might not match. An empty
        // section is none of them, so its binding is left out.
        if (binding.section == section)
            lines.push_back({translated(section), QString::fromUtf8(binding.caps), translated(binding.description)});
    }
}

}  // namespace

InboxAction inboxShortcut(const InboxKeyPress& press, const InboxKeyContext& context)
{
    // Keys on the number pad carry this extra flag, which would spoil the exact comparison in
    // matchKey().
    Qt::KeyboardModifiers modifiers = press.modifiers & ~Qt::KeypadModifier;
    if (modifiers == Qt::MetaModifier)
        modifiers = Qt::ControlModifier;
    // Stands before the typing check, so that these keys act in the search field too. A Ctrl key
    // not in the table ends here with no action.
    if (modifiers == Qt::ControlModifier)
        return matchKey(commandKeys, press.key, modifiers);
    // Shift alone may pass, as Shift+F10 and signs such as "?" need it. Alt, or Ctrl together with
    // Shift, gives no action.
    if (context.typingInSearch || (modifiers & ~Qt::ShiftModifier) != Qt::NoModifier)
        return InboxAction::none;
    // Tried before the single keys are considered, so the arrows also work when those are off or
    // just after "g".
    if (const InboxAction named = matchKey(namedKeys, press.key, modifiers); named != InboxAction::none)
        return named;
    if (!context.singleKeys)
        return InboxAction::none;
    // After "g" only the go keys count: "s" then goes to Starred instead of toggling the star, and
    // "j" does nothing.
    return matchText(context.afterGo ? std::span<const Binding>(goKeys) : std::span<const Binding>(singleKeys),
                     press.text);
}

std::vector<ShortcutLine> inboxShortcutSheet()
{
    std::vector<ShortcutLine> lines;
    for (const char* section : {moving, acting, selecting, going}) {
        for (const std::span<const Binding> bindings : {std::span<const Binding>(singleKeys),
                                                        std::span<const Binding>(namedKeys),
                                                        std::span<const Binding>(goKeys),
                                                        std::span<const Binding>(commandKeys)})
            appendLines(lines, section, bindings);
    }
    return lines;
}

QStringList shortcutCaps(InboxAction action)
{
    // Only the single keys are searched, so an action bound solely elsewhere, such as openPalette,
    // has no caps here. Bindings kept off the sheet are skipped, which leaves goPrefix without
    // caps as well. The split relies on no cap being "+" itself.
    for (const Binding& binding : singleKeys) {
        if (binding.action == action && *binding.section != '\0')
            return QString::fromUtf8(binding.caps).split(QLatin1Char('+'));
    }
    return {};
}

}  // namespace fenro
