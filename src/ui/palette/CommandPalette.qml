import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The palette: opened over a dimmed window, it offers the commands whose
// names match what is typed, each with its keys, above the best four
// messages; the arrow keys move through both, Enter or a click runs the
// command or opens the message in the reader, wherever it is kept. Escape
// or a click outside closes it.
Popup {
    id: palette

    // A command for the screen's conversations was chosen (an InboxAction).
    signal actionChosen(int action)

    objectName: "commandPalette"
    parent: Overlay.overlay
    modal: true
    focus: true
    x: Math.max(Metrics.spaceL, (parent.width - width) / 2)
    y: Metrics.paletteTop
    width: Math.min(Metrics.paletteWidth, parent.width - 2 * Metrics.spaceL)
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.26) }

    readonly property FocusReturn focusReturn: FocusReturn { popup: palette }

    CommandPaletteViewModel {
        id: model
        scope: App
        onClosed: palette.close()
        onActionChosen: action => palette.actionChosen(action)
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
                Layout.margins: Metrics.spaceM
                TextField {
                    id: field
                    objectName: "paletteField"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Search mail…")
                    Accessible.name: qsTr("Search mail or type a command")
                    font.pointSize: Metrics.title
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

            Label {
                objectName: "paletteError"
                Layout.fillWidth: true
                Layout.leftMargin: Metrics.spaceM
                Layout.rightMargin: Metrics.spaceM
                Layout.bottomMargin: Metrics.spaceS
                visible: model.error !== ""
                text: model.error
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pointSize: Metrics.small
                color: Theme.error
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                visible: model.hasResults
                color: Qt.rgba(Theme.outline.r, Theme.outline.g, Theme.outline.b, 0.7)
            }

            Repeater {
                model: model.commands
                delegate: ItemDelegate {
                    id: command
                    required property int index
                    required property var modelData
                    objectName: "paletteCommand:" + index
                    Layout.fillWidth: true
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    text: modelData.label
                    Accessible.name: modelData.section + ": " + modelData.label
                    Accessible.description: modelData.keys.join(" ")
                    Accessible.selected: index === model.selectedIndex
                    onClicked: model.runCommand(index)
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    background: Rectangle {
                        color: command.index === model.selectedIndex || command.hovered
                               ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08) : "transparent"
                    }
                    contentItem: RowLayout {
                        spacing: Metrics.spaceS
                        Label {
                            text: command.modelData.section
                            font.pointSize: Metrics.small
                            color: Theme.secondary
                        }
                        Label {
                            Layout.fillWidth: true
                            text: command.modelData.label
                            font.pointSize: Metrics.bodyLarge
                            font.weight: Font.Medium
                            color: Theme.onSurface
                            elide: Text.ElideRight
                        }
                        Row {
                            spacing: Metrics.spaceXs
                            Repeater {
                                model: command.modelData.keys
                                delegate: KeyCap {
                                    required property var modelData
                                    text: modelData
                                }
                            }
                        }
                    }
                }
            }

            Repeater {
                model: model.results
                delegate: ItemDelegate {
                    id: result
                    required property int index
                    required property string subjectMarkup
                    required property string senderMarkup
                    required property string folder
                    objectName: "paletteResult:" + index
                    Layout.fillWidth: true
                    hoverEnabled: true
                    onClicked: model.openAt(index)
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    background: Rectangle {
                        color: model.commandCount + result.index === model.selectedIndex || result.hovered
                               ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08) : "transparent"
                    }
                    // The markup roles are the mail's text escaped, with only the
                    // matched terms put in bold.
                    contentItem: ColumnLayout {
                        spacing: Metrics.spaceXxs
                        Label {
                            Layout.fillWidth: true
                            text: result.subjectMarkup
                            textFormat: Text.StyledText
                            font.pointSize: Metrics.bodyLarge
                            font.weight: Font.Medium
                            color: Theme.onSurface
                            elide: Text.ElideRight
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                Layout.fillWidth: true
                                text: result.senderMarkup
                                textFormat: Text.StyledText
                                font.pointSize: Metrics.small
                                color: Theme.secondary
                                elide: Text.ElideRight
                            }
                            Label {
                                objectName: "paletteFolder"
                                text: result.folder
                                font.pointSize: Metrics.small
                                color: Theme.secondary
                            }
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
                Layout.margins: Metrics.spaceM
                opacity: 0.8
                Label {
                    text: qsTr("↑↓ select · ↵ opens")
                    font.pointSize: Metrics.small
                    color: Theme.secondary
                }
                Item { Layout.fillWidth: true }
                Label {
                    text: qsTr("Everything is searched on this device.")
                    font.pointSize: Metrics.small
                    color: Theme.secondary
                }
            }
        }
    }
}
