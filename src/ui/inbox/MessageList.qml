import QtQuick
import QtQuick.Controls
import Fenro

// The inbox's conversations under day separators, or the search results.
Item {
    id: list

    required property InboxViewModel inbox
    property bool desktop: false

    signal openPage(string key)

    ListView {
        id: view
        objectName: "messageList"
        anchors.fill: parent
        visible: list.inbox.listMode === "list"
        clip: true
        model: list.inbox.model
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Loader {
            id: rowLoader
            required property int index
            required property string kind
            required property string label
            required property string key
            required property string sender
            required property string subject
            required property string preview
            required property string date
            required property int count
            required property bool unread
            required property bool starred
            required property bool selected

            width: ListView.view.width
            sourceComponent: kind === "day" ? dayComponent : rowComponent
            // A delegate put aside for reuse keeps the row it last showed
            // until it shows another: hidden meanwhile, it is neither a Tab
            // stop nor in the accessible tree.
            ListView.onPooled: visible = false
            ListView.onReused: visible = true

            Component {
                id: dayComponent
                DaySeparator { text: rowLoader.label }
            }
            Component {
                id: rowComponent
                MessageRow {
                    inbox: list.inbox
                    desktop: list.desktop
                    key: rowLoader.key
                    sender: rowLoader.sender
                    subject: rowLoader.subject
                    preview: rowLoader.preview
                    date: rowLoader.date
                    count: rowLoader.count
                    unread: rowLoader.unread
                    starred: rowLoader.starred
                    selected: rowLoader.selected
                    // Search results are set apart by dividers indented past the marker.
                    Rectangle {
                        visible: list.inbox.searchQuery.trim() !== ""
                        x: Metrics.separatorInset
                        width: parent.width - Metrics.separatorInset - Metrics.rowCardInset
                        height: 1
                        anchors.bottom: parent.bottom
                        color: Theme.outline
                    }
                    onOpenPage: key => list.openPage(key)
                }
            }
        }

        footer: Column {
            width: view.width
            visible: list.inbox.searchQuery.trim() === ""
            height: visible ? implicitHeight : 0
            Item {
                width: parent.width
                height: list.inbox.hasMore ? Metrics.nextPageRow : 0
                visible: height > 0
                FenroButton {
                    objectName: "loadMore"
                    anchors.centerIn: parent
                    text: qsTr("Load older mail")
                    onClicked: list.inbox.loadMore()
                }
            }
            Text {
                objectName: "olderMailProgress"
                width: parent.width
                height: text === "" ? 0 : implicitHeight + Metrics.spaceL
                visible: text !== ""
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: list.inbox.olderMailText
                color: Theme.secondary
                font.family: Theme.fontFamily
                font.pointSize: Metrics.small
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: list.inbox.listMode === "searching"
        visible: running
    }

    Text {
        textFormat: Text.PlainText
        objectName: "emptyListText"
        anchors.centerIn: parent
        width: parent.width - 2 * Metrics.spaceXxl
        visible: list.inbox.listMode === "empty"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: list.inbox.emptyText
        color: Theme.secondary
        font.family: Theme.fontFamily
        font.pointSize: Metrics.bodyLarge
    }
}
