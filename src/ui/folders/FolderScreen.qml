import QtQuick
import QtQuick.Controls
import Fenro

// The Snoozed, Sent, Archive and Trash pages; the location picks the folder.
Item {
    id: page

    property string title

    FolderViewModel {
        id: folder
        scope: App
        location: App.router.location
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
        objectName: "folderEmpty"
        anchors.centerIn: parent
        visible: folder.emptyText !== ""
        text: folder.emptyText
        color: Theme.secondary
    }

    ListView {
        objectName: "folderList"
        anchors.top: heading.bottom
        anchors.topMargin: Metrics.spaceM
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: folder.messages
        delegate: MessageListRow {
            width: ListView.view.width
            list: folder
            actionTooltip: folder.actionTooltip
            actionIcon: folder.actionIcon
            onActionClicked: folder.bringBack(key)
        }
    }
}
