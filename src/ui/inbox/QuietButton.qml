import QtQuick
import QtQuick.Controls
import Fenro

// A small square outlined icon button of the top bar, with an optional
// spinner and numeric badge.
AbstractButton {
    id: button

    property string tip
    property string iconName
    property bool busy: false
    property int badge: 0

    implicitWidth: Metrics.quietButton
    implicitHeight: Metrics.quietButton
    padding: 0
    enabled: !busy
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    Accessible.name: tip
    Accessible.role: Accessible.Button

    background: Rectangle {
        radius: Metrics.radiusM
        color: button.hovered ? Qt.alpha(Theme.onSurface, 0.04) : "transparent"
        border.width: button.visualFocus ? Metrics.focusBorder : 1
        border.color: button.visualFocus ? Theme.primary : Theme.outline
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            visible: !button.busy
            name: button.iconName
            size: Metrics.iconControl
            color: Theme.secondary
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: Metrics.badgeSmall
            height: Metrics.badgeSmall
            padding: 0
            running: button.busy
            visible: running
        }
        Rectangle {
            visible: button.badge > 0
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: -Metrics.spaceXs
            width: Math.max(Metrics.badge, count.implicitWidth + Metrics.spaceS)
            height: Metrics.badge
            radius: Metrics.radiusM
            color: Theme.primary
            Text {
                id: count
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: button.badge
                color: Theme.onPrimary
                font.family: Theme.fontFamily
                font.pointSize: Metrics.tiny
                font.weight: Font.DemiBold
            }
        }
    }
}
