import QtQuick
import QtQuick.Controls
import Fenro

// The floating context menu. Call openAt(x, y, entries) with the pointer in
// window coordinates (item.mapToItem(null, ...)) and entries as
// [{value, label, icon, keys: [...], divider}]; it answers with chosen(value)
// or, when the user clicks elsewhere, dismissed().
Popup {
    id: menu

    property var entries: []
    property bool answered: false

    signal chosen(string value)
    signal dismissed()

    function openAt(globalX, globalY, menuEntries) {
        entries = menuEntries
        answered = false
        const overlay = Overlay.overlay
        const place = MenuPlacement.place(globalX, globalY, overlay.width, overlay.height, menuEntries.length)
        x = place.x
        y = place.y
        open()
    }

    parent: Overlay.overlay
    width: MenuPlacement.menuWidth
    padding: 0
    topPadding: Metrics.spaceS
    bottomPadding: Metrics.spaceS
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
        Repeater {
            model: menu.entries
            delegate: FenroMenuRow {
                required property var modelData
                required property int index
                objectName: "menuEntry:" + (modelData.value || index)
                width: menu.width
                entry: modelData
                onTapped: {
                    menu.answered = true
                    menu.close()
                    menu.chosen(modelData.value)
                }
            }
        }
    }

    onClosed: if (!answered) dismissed()
}
