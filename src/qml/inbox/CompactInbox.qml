import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The narrow inbox: an app bar, the list, and the reader as a page over it.
Item {
    id: compact

    required property InboxViewModel inbox

    objectName: "compactInbox"

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: listPage
    }

    Component {
        id: listPage
        Item {
            RowLayout {
                id: appBar
                width: parent.width
                height: 56
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    objectName: "compactTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: 18
                    text: compact.inbox.compactTitle
                    elide: Text.ElideRight
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pointSize: 18 * 0.75
                    font.weight: Font.DemiBold
                }
                ToolButton {
                    ToolTip.visible: hovered
                    ToolTip.text: "Search"
                    contentItem: Icon { name: "search"; color: Theme.secondary }
                }
                QuietButton {
                    Layout.rightMargin: 12
                    tip: "Sync now"
                    iconName: "sync"
                    busy: compact.inbox.syncing
                    onClicked: compact.inbox.sync()
                }
            }
            MessageList {
                anchors.top: appBar.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                inbox: compact.inbox
                desktop: false
                onOpenPage: key => stack.push(readerPage, { message: compact.inbox.messageFor(key), key: key })
            }
            FenroButton {
                objectName: "composeButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                highlighted: true
                text: "Compose"
                iconName: "edit"
                onClicked: Composer.openNew()
            }
        }
    }

    Component {
        id: readerPage
        ReaderPage {
            inbox: compact.inbox
            onLeave: stack.pop()
        }
    }

    Connections {
        target: compact.inbox
        function onOpenRequested(key) { stack.push(readerPage, { message: compact.inbox.messageFor(key), key: key }) }
    }
}
