import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// One conversation: a single reader for a lone message, otherwise a heading
// and a section per message with only the newest expanded.
Item {
    id: view

    property alias message: conversation.message

    signal archiveRequested()
    signal deleteRequested()

    objectName: "conversationView"

    ConversationViewModel {
        id: conversation
        scope: App
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: conversation.loading
        visible: running
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        visible: !conversation.loading
        spacing: 10

        RecedingBar {
            Layout.fillWidth: true
            Row {
                spacing: 2
                ActionButton { tip: "Reply"; iconName: "reply"; onClicked: conversation.answer("reply") }
                ActionButton { tip: "Reply all"; iconName: "reply_all"; onClicked: conversation.answer("replyAll") }
                ActionButton { tip: "Forward"; iconName: "forward"; onClicked: conversation.answer("forward") }
                Item { width: 16; height: 1 }
                ActionButton {
                    objectName: "archiveShown"
                    tip: conversation.single ? "Archive" : "Archive latest"
                    iconName: "archive"
                    onClicked: view.archiveRequested()
                }
                ActionButton {
                    tip: conversation.single ? "Delete" : "Delete latest"
                    iconName: "delete"
                    onClicked: view.deleteRequested()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Text {
                textFormat: Text.PlainText
                objectName: "conversationHeading"
                Layout.fillWidth: true
                text: conversation.heading
                elide: Text.ElideRight
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pointSize: 22 * 0.75
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                visible: !conversation.single
                text: conversation.countText
                color: Theme.secondary
                font.family: Theme.fontFamily
                font.pointSize: 12 * 0.75
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outline; visible: !conversation.single }

        ListView {
            id: sections
            objectName: "threadSections"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 0
            model: conversation.sections
            ScrollBar.vertical: ScrollBar {}
            delegate: ThreadSection {
                width: ListView.view.width
                single: conversation.single
                onToggled: conversation.toggle(index)
                onOpenAttachment: id => conversation.openAttachment(index, id)
            }
        }
    }
}
