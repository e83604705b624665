import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// One conversation in a list: click opens, Shift+click checks every row from
// the current one to this, right-click or long press shows the menu, a swipe
// right archives and a swipe left deletes.
Item {
    id: row

    required property InboxViewModel inbox
    property bool desktop: false
    property string key
    property string sender
    property string subject
    property string preview
    property string date
    property int count: 1
    property bool unread: false
    property bool starred: false
    property bool selected: false
    property bool current: false
    property bool checked: false
    readonly property bool hovered: hover.hovered
    readonly property real swipeThreshold: width * 0.35

    signal openPage(string key)

    objectName: "row:" + key
    implicitHeight: card.height + 2 * Metrics.spaceXxs

    // A Tab stop: Enter or Space opens the conversation and the menu key shows
    // its menu; the inbox's letter keys keep acting on the selection.
    activeFocusOnTab: true
    Keys.onReturnPressed: open()
    Keys.onEnterPressed: open()
    Keys.onSpacePressed: open()
    Keys.onMenuPressed: showMenu(width / 2, height / 2)
    Accessible.role: Accessible.ListItem
    Accessible.name: (unread ? qsTr("Unread, ") : "") + sender + ", " + subject + ", " + date
    Accessible.description: preview
    Accessible.focusable: true
    Accessible.selected: selected
    Accessible.checkable: desktop
    Accessible.checked: checked
    Accessible.onPressAction: open()

    onActiveFocusChanged: if (activeFocus && desktop) inbox.setCurrent(key)

    function open() {
        if (desktop) {
            forceActiveFocus()
            inbox.select(key)
        } else {
            openPage(key)
        }
    }

    function showMenu(localX, localY) {
        const point = row.mapToItem(null, localX, localY)
        menu.openAt(point.x, point.y, inbox.menuEntries(key))
    }

    // What a swipe uncovers.
    Rectangle {
        anchors.fill: card
        anchors.margins: 0
        radius: Metrics.radiusL
        visible: card.x !== Metrics.rowCardInset
        color: card.x > Metrics.rowCardInset ? Qt.alpha(Theme.primary, 0.15) : Qt.alpha(Theme.error, 0.15)
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            x: card.x > Metrics.rowCardInset ? Metrics.spaceL : parent.width - width - Metrics.spaceL
            name: card.x > Metrics.rowCardInset ? "archive" : "delete"
            color: card.x > Metrics.rowCardInset ? Theme.primary : Theme.error
        }
    }

    Rectangle {
        id: card
        objectName: "rowCard"
        x: Metrics.rowCardInset
        y: Metrics.spaceXxs
        width: row.width - 2 * Metrics.rowCardInset
        height: content.implicitHeight + Metrics.spaceXxl
        radius: Metrics.radiusL
        color: row.checked ? Qt.alpha(Theme.primary, 0.16)
             : row.desktop && row.selected ? Qt.alpha(Theme.primary, 0.10)
             : row.unread ? Qt.alpha(Theme.primary, 0.045)
             : row.hovered ? Qt.alpha(Theme.onSurface, 0.035) : "transparent"
        // The keyboard's ring on the current row, else the unread outline.
        readonly property bool ringed: row.activeFocus || (row.desktop && row.current)
        border.width: ringed ? Metrics.focusBorder : row.unread ? 1 : 0
        border.color: ringed ? Theme.primary : Qt.alpha(Theme.primary, 0.20)

        Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }
        Behavior on x { enabled: !drag.active; NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }

        Rectangle {
            visible: row.desktop && row.selected
            width: Metrics.accentBar
            radius: width / 2
            height: parent.height - Metrics.spaceL
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.primary
        }

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.margins: Metrics.spaceM
            spacing: Metrics.spaceM

            Rectangle {
                visible: !row.checked
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: Metrics.spaceXs
                width: Metrics.dot
                height: Metrics.dot
                radius: width / 2
                color: row.unread ? Theme.primary : "transparent"
                border.width: row.unread ? 0 : Metrics.ringWidth
                border.color: Theme.outline
            }
            Icon {
                visible: row.checked
                Layout.alignment: Qt.AlignTop
                name: "check_circle"
                size: Metrics.iconSmall
                color: Theme.primary
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Metrics.spaceXxs
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.spaceS
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: row.sender
                        elide: Text.ElideRight
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pointSize: Metrics.field
                        font.weight: row.unread ? Font.Bold : Font.DemiBold
                        font.letterSpacing: Metrics.trackingSnug
                    }
                    Rectangle {
                        visible: row.count > 1
                        implicitWidth: pill.implicitWidth + Metrics.spaceM
                        implicitHeight: pill.implicitHeight + Metrics.spaceXxs
                        radius: Metrics.radiusM
                        color: Qt.alpha(Theme.primary, 0.12)
                        Text {
                            id: pill
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: row.count
                            color: Theme.primary
                            font.family: Theme.fontFamily
                            font.pointSize: Metrics.tiny
                            font.weight: Font.DemiBold
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: row.date
                        color: Theme.secondary
                        font.family: Theme.fontFamily
                        font.pointSize: Metrics.caption
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.spaceXs
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: row.subject
                        elide: Text.ElideRight
                        lineHeight: 1.3
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pointSize: Metrics.body
                        font.weight: row.unread ? Font.DemiBold : Font.Medium
                    }
                    Icon { visible: row.starred; name: "star"; size: Metrics.iconSmall; color: Theme.primary }
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    visible: row.preview !== ""
                    text: row.preview
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    lineHeight: 1.45
                    color: Theme.secondary
                    font.family: Theme.fontFamily
                    font.pointSize: Metrics.small
                }
            }
        }

        Row {
            visible: row.desktop && row.hovered
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Metrics.spaceS
            spacing: Metrics.spaceXs
            KeyCap { text: "R" }
            KeyCap { text: "E" }
            KeyCap { text: "Del" }
        }

        HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }

        TapHandler {
            acceptedButtons: Qt.LeftButton
            acceptedModifiers: Qt.NoModifier
            onTapped: row.open()
            onLongPressed: row.showMenu(row.width / 2, row.height / 2)
        }
        TapHandler {
            enabled: row.desktop
            acceptedButtons: Qt.LeftButton
            acceptedModifiers: Qt.ShiftModifier
            onTapped: {
                row.inbox.checkThrough(row.key)
                row.forceActiveFocus()
            }
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => row.showMenu(eventPoint.position.x + card.x, eventPoint.position.y + card.y)
        }
        DragHandler {
            id: drag
            target: card
            xAxis.enabled: true
            yAxis.enabled: false
            onActiveChanged: {
                if (active)
                    return
                if (card.x - Metrics.rowCardInset > row.swipeThreshold)
                    row.inbox.swipe(row.key, "archive")
                else if (Metrics.rowCardInset - card.x > row.swipeThreshold)
                    row.inbox.swipe(row.key, "delete")
                card.x = Metrics.rowCardInset
            }
        }
    }

    FenroContextMenu {
        id: menu
        objectName: "messageMenu"
        onChosen: value => row.inbox.chooseMenuEntry(row.key, value)
    }
}
