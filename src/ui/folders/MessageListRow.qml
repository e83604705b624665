import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// A dense row of a secondary mail list: the unread marker, subject, sender
// and preview, the short date, the star and, where the list allows it, one
// button at the right. A click opens the message in the reader; given a
// `list` view-model, a right-click or long press shows the message menu and
// the star toggles.
ItemDelegate {
    id: row

    required property string key
    required property string accountId
    required property string remoteId
    required property string subject
    required property string subtitle
    required property string date
    required property bool read
    required property bool starred
    // The view-model with open, menuEntries, chooseMenuEntry and toggleStar;
    // without one the row only opens.
    property var list: null
    property string actionIcon: ""
    property string actionTooltip: ""

    signal actionClicked()

    function showMenu(localX, localY) {
        const point = row.mapToItem(null, localX, localY)
        menu.openAt(point.x, point.y, row.list.menuEntries(row.key))
    }

    objectName: "row:" + key
    implicitHeight: Metrics.rowHeight
    hoverEnabled: true
    Accessible.name: (row.read ? "" : qsTr("Unread. ")) + row.subject + ", " + row.subtitle
    onClicked: row.list ? row.list.open(row.key) : Reader.openMessage(row.accountId, row.remoteId)
    onPressAndHold: if (row.list) row.showMenu(row.width / 2, row.height / 2)

    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: row.list !== null
        onTapped: eventPoint => row.showMenu(eventPoint.position.x, eventPoint.position.y)
    }

    background: Rectangle {
        color: row.hovered ? Qt.alpha(Theme.primary, 0.06)
             : row.read ? "transparent" : Qt.alpha(Theme.primary, 0.035)
    }

    contentItem: RowLayout {
        spacing: Metrics.spaceM
        Rectangle {
            objectName: "unreadMarker"
            Layout.alignment: Qt.AlignVCenter
            width: Metrics.dot
            height: Metrics.dot
            radius: width / 2
            color: row.read ? "transparent" : Theme.primary
            border.width: row.read ? Metrics.ringWidth : 0
            border.color: Theme.outline
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Metrics.spaceXxs
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.subject
                font.pointSize: Metrics.bodyLarge
                font.weight: row.read ? Font.Medium : Font.Bold
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.subtitle
                font.pointSize: Metrics.small
                color: Theme.secondary
                elide: Text.ElideRight
            }
        }
        Label {
            textFormat: Text.PlainText
            text: row.date
            font.pointSize: Metrics.small
            color: Theme.secondary
        }
        ToolButton {
            objectName: "rowStar"
            visible: row.list !== null
            ToolTip.visible: hovered
            ToolTip.text: row.starred ? qsTr("Unstar") : qsTr("Star")
            Accessible.name: ToolTip.text
            contentItem: Icon { name: row.starred ? "star" : "star_border"; color: row.starred ? Theme.primary : Theme.secondary }
            onClicked: row.list.toggleStar(row.key)
        }
        ToolButton {
            objectName: "rowAction"
            visible: row.actionTooltip !== ""
            ToolTip.visible: hovered
            ToolTip.text: row.actionTooltip
            Accessible.name: row.actionTooltip
            contentItem: Icon { name: row.actionIcon; color: Theme.secondary }
            onClicked: row.actionClicked()
        }
    }

    FenroContextMenu {
        id: menu
        objectName: "rowMenu"
        onChosen: value => row.list.chooseMenuEntry(row.key, value)
    }
}
