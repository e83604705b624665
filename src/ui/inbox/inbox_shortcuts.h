#pragma once

#include <Qt>

namespace fenro {

// What a key press in the desktop inbox asks for.
enum class InboxAction { none, openPalette, composeNew, reply, replyAll, forward, archive, trash };

// The action of `key` with `modifiers`. The message keys (R, Shift+R, F, E,
// Delete) act only with a selected message and never while the user types in
// the search field; Ctrl+K and Ctrl+N (Cmd on a Mac keyboard) always act.
InboxAction inboxShortcut(int key, Qt::KeyboardModifiers modifiers, bool hasSelection, bool typingInSearch);

}  // namespace fenro
