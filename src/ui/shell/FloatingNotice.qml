import QtQuick
import QtQuick.Controls
import Fenro

// The floating snack bar that shows the current notice with its one action.
Rectangle {
    id: bar

    objectName: "floatingNotice"
    // An alert: a screen reader announces the notice as it shows.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: Notices.text
    visible: opacity > 0
    opacity: Notices.visible ? 1 : 0
    implicitWidth: Math.min(Metrics.noticeMaxWidth, content.implicitWidth + 2 * Metrics.spaceL)
    implicitHeight: Metrics.noticeHeight
    radius: Metrics.radiusM
    color: Theme.onSurface

    Behavior on opacity { NumberAnimation { duration: 150 } }

    Row {
        id: content
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: Metrics.spaceL
        spacing: Metrics.spaceL

        Text {
            textFormat: Text.PlainText
            objectName: "noticeText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Metrics.noticeMaxWidth - 2 * Metrics.spaceXxl - action.width)
            text: Notices.text
            elide: Text.ElideRight
            color: Theme.background
            font.family: Theme.fontFamily
            font.pointSize: Metrics.field  // 13.5 px at the desktop's 96 dpi
        }

        AbstractButton {
            id: action
            objectName: "noticeAction"
            anchors.verticalCenter: parent.verticalCenter
            visible: Notices.actionLabel !== ""
            implicitWidth: actionText.implicitWidth + Metrics.spaceS
            implicitHeight: Metrics.noticeAction
            Accessible.role: Accessible.Button
            Accessible.name: Notices.actionLabel
            onClicked: Notices.triggerAction()
            contentItem: Text {
                id: actionText
                text: Notices.actionLabel
                color: Theme.dark ? Theme.primary : Qt.lighter(Theme.primary, 1.35)
                font.family: Theme.fontFamily
                font.pointSize: Metrics.hint  // 12.5 px at the desktop's 96 dpi
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
}
