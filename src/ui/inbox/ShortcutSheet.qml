import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The sheet that "?" opens: every key of the inbox, by section.
FenroDialog {
    id: sheet

    required property InboxViewModel inbox

    objectName: "shortcutSheet"
    title: qsTr("Keyboard shortcuts")
    width: Math.min(Metrics.composerMaxWidth, parent.width - 2 * Metrics.spaceXxl)
    height: Math.min(implicitHeight, parent.height - 2 * Metrics.spaceXxl)
    standardButtons: Dialog.Close

    ListView {
        id: lines
        objectName: "shortcutLines"
        anchors.fill: parent
        implicitHeight: contentHeight
        clip: true
        focus: true
        model: sheet.inbox.shortcutSheet
        section.property: "section"
        section.delegate: Label {
            required property string section
            width: ListView.view.width
            topPadding: Metrics.spaceM
            bottomPadding: Metrics.spaceXs
            text: section
            font.weight: Font.DemiBold
            color: Theme.onSurface
            Accessible.role: Accessible.Heading
            Accessible.name: section
        }
        ScrollBar.vertical: ScrollBar { Accessible.name: qsTr("Scroll the shortcuts") }
        delegate: RowLayout {
            required property var modelData
            width: ListView.view.width
            height: Metrics.tile
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.description + ": " + modelData.keys.join(" ")
            Label {
                Layout.fillWidth: true
                text: modelData.description
                elide: Text.ElideRight
                color: Theme.onSurface
            }
            Row {
                spacing: Metrics.spaceXs
                Repeater {
                    model: modelData.keys
                    delegate: KeyCap {
                        required property var modelData
                        text: modelData
                    }
                }
            }
        }
    }
}
