import QtQuick
import QtQuick.Controls
import Fenro

// Every starred message, newest first.
Item {
    id: page

    property string title: "Starred"

    StarredViewModel {
        id: starredPage
        scope: App
    }

    PageHeading {
        id: heading
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Metrics.spaceXxl
        text: page.title
    }

    Label {
        textFormat: Text.PlainText
        objectName: "starredEmpty"
        anchors.centerIn: parent
        visible: starredPage.emptyText !== ""
        text: starredPage.emptyText
        color: Theme.secondary
    }

    ListView {
        objectName: "starredList"
        anchors.top: heading.bottom
        anchors.topMargin: Metrics.spaceM
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: starredPage.messages
        delegate: MessageListRow {
            width: ListView.view.width
            list: starredPage
        }
    }
}
