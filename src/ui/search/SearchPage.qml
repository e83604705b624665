import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The full-page search of the compact inbox: every folder unless the query
// names one with in:. Leaving it drops the query. A focus scope, so that the
// focus the stack gives the page goes to the search field.
FocusScope {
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
        anchors.margins: Metrics.spaceM
        spacing: Metrics.spaceS
        ToolButton {
            objectName: "searchBack"
            Accessible.name: qsTr("Back")
            contentItem: Icon { name: "arrow_back" }
            onClicked: page.back()
        }
        TextField {
            objectName: "searchField"
            width: bar.width - Metrics.rowHeight
            placeholderText: qsTr("Search mail")
            Accessible.name: placeholderText
            background: null
            focus: true
            color: Theme.onSurface
            onTextChanged: search.text = text
            Component.onCompleted: forceActiveFocus()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: search.status === "searching" && results.count === 0
        visible: running
    }

    Label {
        objectName: "searchError"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Metrics.spaceL
        visible: search.error !== ""
        text: search.error
        wrapMode: Text.Wrap
        font.pointSize: Metrics.small
        color: Theme.error
    }

    Label {
        objectName: "searchCount"
        anchors.top: bar.bottom
        anchors.right: parent.right
        anchors.rightMargin: Metrics.spaceL
        visible: search.status === "results"
        text: search.countText
        font.pointSize: Metrics.small
        color: Theme.secondary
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
        id: results
        objectName: "searchResults"
        anchors.top: bar.bottom
        anchors.topMargin: Metrics.spaceXl
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        // The last query's hits stay up while the next one runs.
        visible: search.status === "results" || (search.status === "searching" && count > 0)
        model: search.results
        // Reaching the end asks for the next page, when there may be one.
        onAtYEndChanged: if (atYEnd) search.loadMore()
        // The markup roles are the mail's text escaped, with only the matched
        // terms put in bold. A click opens the message with them marked.
        delegate: ItemDelegate {
            id: row
            required property int index
            required property string key
            required property string subjectMarkup
            required property string senderMarkup
            required property string previewMarkup
            required property string folder
            required property string date
            required property string sender
            required property string subject
            required property string preview
            required property bool read
            objectName: "row:" + key
            width: ListView.view.width
            implicitHeight: Metrics.rowHeight
            onClicked: search.open(row.index)
            // A Tab stop that a screen reader reads as one item: the labels
            // inside carry the matched terms' markup, not words to read out.
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.ListItem
            Accessible.focusable: true
            Accessible.name: (row.read ? "" : qsTr("Unread, ")) + row.sender + ", " + row.subject + ", "
                             + row.folder + ", " + row.date
            Accessible.description: row.preview
            Accessible.onPressAction: search.open(row.index)
            contentItem: RowLayout {
                spacing: Metrics.spaceM
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.spaceXxs
                    Label {
                        Accessible.ignored: true
                        Layout.fillWidth: true
                        text: row.subjectMarkup
                        textFormat: Text.StyledText
                        font.pointSize: Metrics.bodyLarge
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                        elide: Text.ElideRight
                    }
                    Label {
                        Accessible.ignored: true
                        Layout.fillWidth: true
                        text: row.previewMarkup === "" ? row.senderMarkup : row.senderMarkup + " · " + row.previewMarkup
                        textFormat: Text.StyledText
                        font.pointSize: Metrics.small
                        color: Theme.secondary
                        elide: Text.ElideRight
                    }
                }
                ColumnLayout {
                    spacing: Metrics.spaceXxs
                    Label {
                        Accessible.ignored: true
                        Layout.alignment: Qt.AlignRight
                        text: row.date
                        font.pointSize: Metrics.small
                        color: Theme.secondary
                    }
                    Label {
                        Accessible.ignored: true
                        objectName: "rowFolder"
                        Layout.alignment: Qt.AlignRight
                        text: row.folder
                        font.pointSize: Metrics.caption
                        color: Theme.secondary
                    }
                }
            }
        }
    }
}
