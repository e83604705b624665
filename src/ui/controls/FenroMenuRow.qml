import QtQuick
import Fenro

// One entry of the context menu: icon, label and key caps; or a separator
// line. The row takes its own presses, so nothing beneath the menu sees them.
Item {
    id: row

    required property var entry
    property bool current: false
    signal tapped()
    signal hovered()

    readonly property bool divider: entry.divider === true
    readonly property string shortcut: (entry.keys || []).join("+")

    implicitHeight: divider ? MenuPlacement.dividerHeight : MenuPlacement.rowHeight
    Accessible.role: divider ? Accessible.Separator : Accessible.MenuItem
    Accessible.name: entry.label || ""
    Accessible.description: shortcut
    Accessible.focusable: !divider
    Accessible.focused: activeFocus
    Accessible.onPressAction: if (!divider) row.tapped()

    Rectangle {
        visible: row.divider
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Metrics.spaceM
        anchors.rightMargin: Metrics.spaceM
        height: 1
        color: Qt.rgba(Theme.outline.r, Theme.outline.g, Theme.outline.b, 0.7)
    }

    Rectangle {
        visible: !row.divider
        anchors.fill: parent
        radius: Metrics.radiusM
        color: row.current ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08) : "transparent"
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    Row {
        visible: !row.divider
        anchors.fill: parent
        anchors.leftMargin: Metrics.spaceM
        anchors.rightMargin: Metrics.spaceM
        spacing: Metrics.spaceM

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: row.entry.icon || ""
            visible: name !== ""
            size: Metrics.iconMenu
            color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.75)
        }

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - x - keys.width - parent.spacing
            text: row.entry.label || ""
            elide: Text.ElideRight
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pointSize: Metrics.body
            font.weight: Font.Medium
        }

        Row {
            id: keys
            anchors.verticalCenter: parent.verticalCenter
            spacing: Metrics.spaceXs
            Repeater {
                model: row.entry.keys || []
                delegate: KeyCap {
                    required property var modelData
                    text: modelData
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        // A separator takes presses too, so that they do not fall through.
        hoverEnabled: !row.divider
        cursorShape: row.divider ? Qt.ArrowCursor : Qt.PointingHandCursor
        onEntered: if (!row.divider) row.hovered()
        onClicked: if (!row.divider) row.tapped()
    }
}
