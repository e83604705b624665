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
                    keys: "R"
                    tip: qsTr("Reply")
                    iconName: "reply"
                    onClicked: conversation.answer("reply")
                }
                ActionButton {
                    objectName: "replyAllShown"
                    keys: "A"
                    tip: qsTr("Reply all")
                    iconName: "reply_all"
                    onClicked: conversation.answer("replyAll")
                }
                ActionButton {
                    objectName: "forwardShown"
                    keys: "F"
                    tip: qsTr("Forward")
                    iconName: "forward"
                    onClicked: conversation.answer("forward")
                }
                Item { width: Metrics.spaceL; height: 1 }
                ActionButton {
                    objectName: "archiveShown"
                    keys: "E"
                    tip: conversation.single ? qsTr("Archive") : qsTr("Archive latest")
                    iconName: "archive"
                    onClicked: view.archiveRequested()
                }
                ActionButton {
                    tip: conversation.single ? qsTr("Delete") : qsTr("Delete latest")
                    keys: "#"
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
                Accessible.role: Accessible.Heading
                Accessible.name: text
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

        ConversationAssistant {
            Layout.fillWidth: true
            message: view.message
        }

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
            ScrollBar.vertical: ScrollBar { Accessible.name: qsTr("Scroll the conversation") }
            delegate: ThreadSection {
                width: ListView.view.width
                single: conversation.single
                pageHeight: ListView.view.height
                onToggled: conversation.toggle(index)
                onOpenAttachment: id => conversation.openAttachment(index, id)
                onShowWholeText: conversation.showWholeText(index)
                onOpenTextAsFile: conversation.openTextAsFile(index)
                onOpenLink: reference => conversation.openLink(index, reference)
                onPointAtLink: reference => conversation.pointAtLink(index, reference)
            }
        }
    }

    // Where the link under the pointer or reached by Tab goes, as a browser
    // shows it at the foot of the window.
    Rectangle {
        objectName: "linkTarget"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: Metrics.spaceS
        width: Math.min(targetText.implicitWidth + 2 * Metrics.spaceS, parent.width - 2 * Metrics.spaceS)
        height: targetText.implicitHeight + Metrics.spaceXs * 2
        visible: conversation.pointedTarget !== ""
        radius: Metrics.radiusS
        color: Theme.surface
        border.color: Theme.outline
        Text {
            id: targetText
            objectName: "linkTargetText"
            anchors.fill: parent
            anchors.leftMargin: Metrics.spaceS
            anchors.rightMargin: Metrics.spaceS
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            text: conversation.pointedTarget
            elide: Text.ElideMiddle
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pointSize: Metrics.caption
        }
    }

    Connections {
        target: conversation
        function onLinkChanged() {
            if (conversation.linkWarningOpen)
                linkWarning.open()
        }
    }

    // A link whose text names another place than it goes to: both are shown
    // before anything opens.
    FenroDialog {
        id: linkWarning
        objectName: "linkWarning"
        width: Math.min(view.width - 2 * Metrics.spaceL, Metrics.cardWidth)
        title: qsTr("This link goes somewhere else than it says")
        onAccepted: conversation.openWarnedLink()
        onRejected: conversation.dismissLinkWarning()
        onClosed: Qt.callLater(conversation.dismissLinkWarning)

        Column {
            width: parent.width
            spacing: Metrics.spaceS
            Label {
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: qsTr("The message shows:")
                color: Theme.secondary
            }
            Label {
                objectName: "linkWarningShown"
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                text: conversation.warnedText
                color: Theme.onSurface
                font.weight: Font.DemiBold
            }
            Label {
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: qsTr("The link goes to:")
                color: Theme.secondary
            }
            Label {
                objectName: "linkWarningTarget"
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                text: conversation.warnedTarget
                color: Theme.onSurface
                font.weight: Font.DemiBold
            }
        }

        footer: DialogButtonBox {
            Button {
                objectName: "linkWarningCancel"
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "linkWarningOpen"
                text: qsTr("Open the link")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
    }
}
