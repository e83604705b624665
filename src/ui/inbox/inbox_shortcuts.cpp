#include "ui/inbox/inbox_shortcuts.h"

namespace fenro {
namespace {

InboxAction commandShortcut(int key)
{
    switch (key) {
    case Qt::Key_K:
        return InboxAction::openPalette;
    case Qt::Key_N:
        return InboxAction::composeNew;
    default:
        return InboxAction::none;
    }
}

InboxAction messageShortcut(int key, bool shift)
{
    if (shift)
        return key == Qt::Key_R ? InboxAction::replyAll : InboxAction::none;
    switch (key) {
    case Qt::Key_R:
        return InboxAction::reply;
    case Qt::Key_F:
        return InboxAction::forward;
    case Qt::Key_E:
        return InboxAction::archive;
    case Qt::Key_Delete:
        return InboxAction::trash;
    default:
        return InboxAction::none;
    }
}

}  // namespace

InboxAction inboxShortcut(int key, Qt::KeyboardModifiers modifiers, bool hasSelection, bool typingInSearch)
{
    const Qt::KeyboardModifiers relevant = modifiers & ~Qt::KeypadModifier;
    if (relevant == Qt::ControlModifier || relevant == Qt::MetaModifier)
        return commandShortcut(key);
    if (!hasSelection || typingInSearch)
        return InboxAction::none;
    if (relevant == Qt::NoModifier || relevant == Qt::ShiftModifier)
        return messageShortcut(key, relevant == Qt::ShiftModifier);
    return InboxAction::none;
}

}  // namespace fenro
