import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The quick search over local mail: opened over a dimmed window, it shows the
// best four matches, moves through them with the arrow keys and opens one
// with Enter or a click. Escape or a click outside closes it.
Popup {
    id: palette

    // Told the key of the chosen message after the palette has closed.
    signal messageOpened(string key)

    objectName: "commandPalette"
    parent: Overlay.overlay
    modal: true
    focus: true
    x: Math.max(16, (parent.width - width) / 2)
    y: 110
    width: Math.min(560, parent.width - 32)
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.26) }

    CommandPaletteViewModel {
        id: model
        scope: App
        onClosed: key => {
            palette.close()
            if (key !== "")
                palette.messageOpened(key)
        }
    }

    onClosed: model.close()
    onAboutToShow: {
        field.text = ""
        model.reopen()
    }
    onOpened: field.forceActiveFocus()

    background: Item {}

    contentItem: FenroPanel {
        implicitHeight: column.implicitHeight

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                TextField {
                    id: field
                    objectName: "paletteField"
                    Layout.fillWidth: true
                    placeholderText: "Search mail…"
                    font.pixelSize: 16
                    color: Theme.onSurface
                    background: null
                    onTextChanged: model.setText(text)
                    Keys.onPressed: event => {
                        if (event.isAutoRepeat)
                            return
                        if (event.key === Qt.Key_Down)
                            event.accepted = model.moveSelection(1)
                        else if (event.key === Qt.Key_Up)
                            event.accepted = model.moveSelection(-1)
                    }
                    Keys.onReturnPressed: model.openSelected()
                    Keys.onEnterPressed: model.openSelected()
                }
                KeyCap { text: "Esc" }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                visible: model.hasResults
                color: Qt.rgba(Theme.outline.r, Theme.outline.g, Theme.outline.b, 0.7)
            }

            Repeater {
                model: model.results
                delegate: ItemDelegate {
                    id: result
                    required property int index
                    required property string subject
                    required property string sender
                    objectName: "paletteResult:" + index
                    Layout.fillWidth: true
                    hoverEnabled: true
                    onClicked: model.openAt(index)
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    background: Rectangle {
                        color: result.index === model.selectedIndex || result.hovered
                               ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08) : "transparent"
                    }
                    contentItem: ColumnLayout {
                        spacing: 2
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: result.subject
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: Theme.onSurface
                            elide: Text.ElideRight
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: result.sender
                            font.pixelSize: 12
                            color: Theme.secondary
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Qt.rgba(Theme.outline.r, Theme.outline.g, Theme.outline.b, 0.7)
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 10
                opacity: 0.8
                Label {
                    text: "↑↓ select · ↵ opens"
                    font.pixelSize: 12
                    color: Theme.secondary
                }
                Item { Layout.fillWidth: true }
                Label {
                    text: "Everything is searched on this device."
                    font.pixelSize: 12
                    color: Theme.secondary
                }
            }
        }
    }
}
