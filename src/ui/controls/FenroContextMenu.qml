import QtQuick
import QtQuick.Controls
import Fenro

// The floating context menu. Call openAt(x, y, entries) with the pointer in
// window coordinates (item.mapToItem(null, ...)) and entries as
// [{value, label, icon, keys: [...], divider}]; it answers with chosen(value)
// or, when the user clicks elsewhere or presses Escape, dismissed(). The
// arrow keys, Home and End move between the entries, Enter or Space chooses
// one; focus goes back to where it was when the menu closes.
Popup {
    id: menu

    property var entries: []
    property string title: qsTr("Actions")
    property bool answered: false
    property int currentIndex: -1

    signal chosen(string value)
    signal dismissed()

    function openAt(globalX, globalY, menuEntries) {
        entries = menuEntries
        answered = false
        const overlay = Overlay.overlay
        const place = MenuPlacement.place(globalX, globalY, overlay.width, overlay.height, menuEntries)
        x = place.x
        y = place.y
        open()
        currentIndex = step(-1, 1)
    }

    // The index of the next entry from `from` in direction `by` that is no
    // separator; `from` itself when there is none.
    function step(from, by) {
        for (let i = from + by; i >= 0 && i < entries.length; i += by) {
            if (entries[i].divider !== true)
                return i
        }
        return from
    }

    function choose(index) {
        if (index < 0 || index >= entries.length || entries[index].divider === true)
            return
        answered = true
        close()
        chosen(entries[index].value)
    }

    parent: Overlay.overlay
    width: MenuPlacement.menuWidth
    padding: 0
    topPadding: MenuPlacement.verticalPadding / 2
    bottomPadding: MenuPlacement.verticalPadding / 2
    modal: false
    dim: false
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    transformOrigin: Popup.TopLeft

    enter: Transition {
        NumberAnimation { property: "scale"; from: 0.96; to: 1.0; duration: 140; easing.type: Easing.OutCubic }
    }

    background: FenroPanel { raised: true }

    contentItem: Column {
        objectName: "contextMenuEntries"
        focus: true
        Accessible.role: Accessible.PopupMenu
        Accessible.name: menu.title

        Keys.onUpPressed: menu.currentIndex = menu.step(menu.currentIndex, -1)
        Keys.onDownPressed: menu.currentIndex = menu.step(menu.currentIndex, 1)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Home)
                menu.currentIndex = menu.step(-1, 1)
            else if (event.key === Qt.Key_End)
                menu.currentIndex = menu.step(menu.entries.length, -1)
            else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)
                menu.choose(menu.currentIndex)
            else
                return
            event.accepted = true
        }

        Repeater {
            id: rows
            model: menu.entries
            delegate: FenroMenuRow {
                required property var modelData
                required property int index
                objectName: "menuEntry:" + (modelData.value || index)
                width: menu.width
                entry: modelData
                current: menu.currentIndex === index
                onCurrentChanged: if (current && menu.opened) forceActiveFocus()
                onHovered: menu.currentIndex = index
                onTapped: menu.choose(index)
            }
        }
    }

    onOpened: {
        const row = rows.itemAt(currentIndex)
        if (row)
            row.forceActiveFocus()
    }

    onClosed: {
        currentIndex = -1
        if (!answered)
            dismissed()
    }

    readonly property FocusReturn focusReturn: FocusReturn { popup: menu }
}
