import QtQuick
import QtQuick.Controls
import Fenro

// The narrow layout's reader: a page over the list with a back button.
Item {
    id: page

    required property InboxViewModel inbox
    property var message
    property string key

    signal leave()

    objectName: "readerPage"

    ToolButton {
        id: back
        objectName: "readerBack"
        x: Metrics.spaceS
        y: Metrics.spaceS
        contentItem: Icon { name: "arrow_back"; color: Theme.onSurface }
        onClicked: page.leave()
    }

    ConversationView {
        anchors.top: back.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        message: page.message
        // Leave first; the action finishes in the background.
        onArchiveRequested: {
            const key = page.key
            page.leave()
            page.inbox.archive(key)
        }
        onDeleteRequested: {
            const key = page.key
            page.leave()
            page.inbox.trash(key)
        }
    }
}
