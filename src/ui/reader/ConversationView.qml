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

    function showOpened() {
        if (conversation.openedRow < sections.count - 1)
            sections.positionViewAtIndex(conversation.openedRow, ListView.Beginning)
    }

    ConversationViewModel {
        id: conversation
        scope: App
        // Once loaded, a message asked for above the newest is brought into view.
        onChanged: if (!loading) Qt.callLater(view.showOpened)
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: conversation.loading
        visible: running
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Metrics.spaceXl
        visible: !conversation.loading
        spacing: Metrics.spaceM

        RecedingBar {
            Layout.fillWidth: true
            Row {
                spacing: Metrics.spaceXxs
                ActionButton {
                    objectName: "replyShown"
                    tip: qsTr("Reply")
                    iconName: "reply"
                    onClicked: conversation.answer("reply")
                }
                ActionButton {
                    objectName: "replyAllShown"
                    tip: qsTr("Reply all")
                    iconName: "reply_all"
                    onClicked: conversation.answer("replyAll")
                }
                ActionButton {
                    objectName: "forwardShown"
                    tip: qsTr("Forward")
                    iconName: "forward"
                    onClicked: conversation.answer("forward")
                }
                Item { width: Metrics.spaceL; height: 1 }
                ActionButton {
                    objectName: "archiveShown"
                    tip: conversation.single ? qsTr("Archive") : qsTr("Archive latest")
                    iconName: "archive"
                    onClicked: view.archiveRequested()
                }
                ActionButton {
                    tip: conversation.single ? qsTr("Delete") : qsTr("Delete latest")
                    iconName: "delete"
                    onClicked: view.deleteRequested()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.spaceM
            Text {
                textFormat: Text.PlainText
                objectName: "conversationHeading"
                Layout.fillWidth: true
                text: conversation.heading
                elide: Text.ElideRight
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pointSize: Metrics.display
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                visible: !conversation.single
                text: conversation.countText
                color: Theme.secondary
                font.family: Theme.fontFamily
                font.pointSize: Metrics.small
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outline; visible: !conversation.single }

        UnsubscribeBar {
            Layout.fillWidth: true
            message: view.message
        }

        EventCard {
            Layout.fillWidth: true
            Layout.maximumWidth: Metrics.readingMaxWidth
            message: view.message
        }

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
                pageHeight: ListView.view.height
                onToggled: conversation.toggle(index)
                onOpenAttachment: id => conversation.openAttachment(index, id)
                onShowWholeText: conversation.showWholeText(index)
                onOpenTextAsFile: conversation.openTextAsFile(index)
            }
        }
    }
}
