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
        objectName: "compactStack"
        anchors.fill: parent
        initialItem: listPage
    }

    Component {
        id: listPage
        Item {
            RowLayout {
                id: appBar
                width: parent.width
                height: Metrics.rowHeight
                spacing: Metrics.spaceXs
                Text {
                    textFormat: Text.PlainText
                    objectName: "compactTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: Metrics.spaceXl
                    text: compact.inbox.compactTitle
                    elide: Text.ElideRight
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pointSize: Metrics.heading
                    font.weight: Font.DemiBold
                }
                ToolButton {
                    objectName: "compactSearch"
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Search")
                    Accessible.name: qsTr("Search")
                    contentItem: Icon { name: "search"; color: Theme.secondary }
                    onClicked: stack.push(searchPage)
                }
                QuietButton {
                    Layout.rightMargin: Metrics.spaceM
                    tip: qsTr("Sync now")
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
                onOpenPage: key => compact.openReader(key)
            }
            FenroButton {
                objectName: "composeButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: Metrics.spaceXl
                highlighted: true
                text: qsTr("Compose")
                iconName: "edit"
                onClicked: Composer.openNew()
            }
        }
    }

    Component {
        id: searchPage
        SearchPage {
            onBack: stack.pop()
        }
    }

    Component {
        id: readerPage
        ReaderPage {
            inbox: compact.inbox
            onLeave: stack.pop()
        }
    }

    function openReader(key) {
        stack.push(readerPage, { message: compact.inbox.messageFor(key), key: key })
    }

    // A message opened from another page, the search page or the palette.
    function openRequestedReader() {
        const key = compact.inbox.takeReaderRequest()
        if (key !== "")
            openReader(key)
    }

    Component.onCompleted: openRequestedReader()

    Connections {
        target: compact.inbox
        function onOpenRequested(key) { compact.openReader(key) }
        function onReaderRequested() { compact.openRequestedReader() }
    }
}
