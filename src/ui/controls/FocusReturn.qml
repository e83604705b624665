import QtQuick
import QtQuick.Controls

// Gives the keyboard focus back, when a popup closes, to the item that held it
// before the popup opened: call remember() before opening and restore() once
// closed. An item that has gone away or was hidden meanwhile is passed over.
QtObject {
    id: focusReturn

    required property Popup popup
    property Item holder: null

    function remember() {
        const window = popup.parent ? popup.parent.Window.window : null
        holder = window ? window.activeFocusItem : null
    }

    function restore() {
        const item = holder
        holder = null
        if (item && item.visible && item.enabled)
            item.forceActiveFocus()
    }
}
