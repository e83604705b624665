/*
 * Follows one popup's open and close signals, noting the focused item on the first and focusing it
 * again on the second.
 */
#include "ui/theme/focus_return.h"

#include <QQuickWindow>

namespace fenro {

void FocusReturn::setPopup(QObject* popup)
{
    if (popup_ == popup)
        return;
    // The old popup is cut off before the pointer moves on; otherwise its signals would go on
    // changing holder_.
    if (popup_)
        popup_->disconnect(this);
    popup_ = popup;
    // A popup's signals, by name: the popup classes are no public API.
    if (popup_) {
        connect(popup_, SIGNAL(aboutToShow()), this, SLOT(remember()));
        connect(popup_, SIGNAL(closed()), this, SLOT(giveBack()));
    }
    emit popupChanged();
}

void FocusReturn::remember()
{
    // The window is reached through the popup's parent item; without one, nothing is remembered.
    const auto* parent = popup_ ? qobject_cast<QQuickItem*>(popup_->property("parent").value<QObject*>()) : nullptr;
    QQuickWindow* window = parent ? parent->window() : nullptr;
    holder_ = window ? window->activeFocusItem() : nullptr;
}

void FocusReturn::giveBack()
{
    QQuickItem* holder = holder_;
    // Forgotten at once, so one opening gives the focus back at most once.
    holder_.clear();
    if (holder && holder->isVisible() && holder->isEnabled())
        holder->forceActiveFocus(Qt::PopupFocusReason);
}

}  // namespace fenro
