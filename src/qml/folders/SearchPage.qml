import QtQuick
import QtQuick.Controls
import Fenro

// The full-page search of the compact inbox. Leaving it drops the query.
Item {
    id: page

    signal back()

    SearchViewModel {
        id: search
        scope: App
    }

    Row {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8
        ToolButton {
            objectName: "searchBack"
            contentItem: Icon { name: "arrow_back" }
            onClicked: page.back()
        }
        TextField {
            objectName: "searchField"
            width: bar.width - 56
            placeholderText: qsTr("Search mail")
            background: null
            focus: true
            color: Theme.onSurface
            onTextChanged: search.text = text
            Component.onCompleted: forceActiveFocus()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: search.status === "searching"
        visible: running
    }

    Label {
        objectName: "searchNoMatches"
        anchors.centerIn: parent
        visible: search.status === "empty"
        text: qsTr("No matches.")
        font.pointSize: Metrics.small
        color: Theme.secondary
    }

    ListView {
        objectName: "searchResults"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        visible: search.status === "results"
        model: search.results
        delegate: MessageListRow {
            width: ListView.view.width
        }
    }
}
