import QtQuick
import QtQuick.Controls
import Fenro

// The inbox's conversations under day separators, or the search results.
Item {
    id: list

    required property InboxViewModel inbox
    property bool desktop: false
    // The item whose keys drive the list; the current row takes the focus
    // from it when the keyboard moves, so that a screen reader follows.
    property Item keyScope: null
    property string revealedKey: ""

    signal openPage(string key)

    // Scrolls to the current row when it changed, and focuses it when the
    // keyboard is on the list.
    function reveal() {
        const key = list.inbox.currentKey
        const row = list.inbox.currentRow
        if (key === revealedKey || row < 0)
            return
        revealedKey = key
        view.positionViewAtIndex(row, ListView.Contain)
        const focused = list.Window.activeFocusItem
        const onList = focused !== null && (focused === list.keyScope || view.activeFocus)
        const loader = view.itemAtIndex(row)
        if (onList && loader && loader.item)
            loader.item.forceActiveFocus()
    }

    function currentRowItem() {
        const loader = view.itemAtIndex(list.inbox.currentRow)
        return loader ? loader.item : null
    }

    Connections {
        target: list.inbox
        function onCurrentChanged() { Qt.callLater(list.reveal) }
        function onMenuRequested(key) {
            view.positionViewAtIndex(list.inbox.currentRow, ListView.Contain)
            const row = list.currentRowItem()
            if (row && row.key === key)
                row.showMenu(row.width / 2, row.height / 2)
        }
    }

    ListView {
        id: view
        objectName: "messageList"
        readonly property string currentKey: list.inbox.currentKey
        readonly property var checkedKeys: list.inbox.checkedKeys
        anchors.fill: parent
        visible: list.inbox.listMode === "list"
        clip: true
        model: list.inbox.model
        reuseItems: true
        // The current row is the view-model's: the view keeps no current
        // item of its own, which would take the focus as rows come and go.
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { Accessible.name: qsTr("Scroll the conversations") }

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
            ListView.onPooled: {
                if (item && item.activeFocus && list.keyScope)
                    list.keyScope.forceActiveFocus()
                visible = false
            }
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
                    current: list.inbox.currentKey === rowLoader.key
                    checked: list.inbox.checkedKeys.indexOf(rowLoader.key) >= 0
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
