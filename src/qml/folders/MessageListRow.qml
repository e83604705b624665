import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// A dense row of a secondary mail list: subject, sender and preview, the
// short date and, where the list allows it, one button at the right.
ItemDelegate {
    id: row

    required property string key
    required property string subject
    required property string subtitle
    required property string date
    property string actionIcon: ""
    property string actionTooltip: ""

    signal actionClicked()

    objectName: "row:" + key
    implicitHeight: 56
    hoverEnabled: true

    background: Rectangle {
        color: row.hovered ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.06) : "transparent"
    }

    contentItem: RowLayout {
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.subject
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.subtitle
                font.pixelSize: 12
                color: Theme.secondary
                elide: Text.ElideRight
            }
        }
        Label {
            textFormat: Text.PlainText
            text: row.date
            font.pixelSize: 12
            color: Theme.secondary
        }
        ToolButton {
            objectName: "rowAction"
            visible: row.actionTooltip !== ""
            ToolTip.visible: hovered
            ToolTip.text: row.actionTooltip
            contentItem: Icon { name: row.actionIcon; color: Theme.secondary }
            onClicked: row.actionClicked()
        }
    }
}
