import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// A short plain reply to the selected message, sent at once.
Rectangle {
    id: bar

    property alias message: reply.message

    objectName: "quickReplyBar"
    implicitHeight: row.implicitHeight + 2 * Metrics.spaceS
    radius: Metrics.radiusXl
    color: Theme.surface
    border.width: 1
    border.color: Theme.outline

    QuickReplyViewModel {
        id: reply
        scope: App
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Metrics.spaceS
        spacing: Metrics.spaceS
        Icon { name: "reply"; size: Metrics.icon; color: Theme.secondary; Layout.alignment: Qt.AlignTop; Layout.topMargin: Metrics.spaceS }
        ScrollView {
            Layout.fillWidth: true
            ScrollBar.vertical: ScrollBar { Accessible.name: qsTr("Scroll the reply") }
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            Layout.preferredHeight: Math.min(Math.max(field.implicitHeight, Metrics.controlHeight), 4 * Metrics.replyLine + Metrics.spaceL)
            TextArea {
                id: field
                objectName: "quickReplyField"
                placeholderText: reply.hint
                Accessible.name: reply.hint
                // The hint names the sender, so its placeholder shows plain text.
                Component.onCompleted: {
                    for (let i = 0; i < children.length; ++i) {
                        if (children[i].textFormat !== undefined)
                            children[i].textFormat = Text.PlainText
                    }
                }
                wrapMode: TextArea.Wrap
                background: null
                text: reply.text
                onTextChanged: if (text !== reply.text) reply.text = text
                Keys.onReturnPressed: event => {
                    if (event.modifiers & Qt.ShiftModifier) {
                        event.accepted = false
                    } else {
                        reply.send()
                    }
                }
            }
        }
        ToolButton {
            objectName: "quickReplySend"
            enabled: !reply.sending
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Send reply")
            Accessible.name: ToolTip.text
            contentItem: Item {
                implicitWidth: Metrics.indicator
                implicitHeight: Metrics.indicator
                Icon { anchors.centerIn: parent; visible: !reply.sending; name: "send"; size: Metrics.icon; color: Theme.primary }
                BusyIndicator { anchors.fill: parent; padding: 0; running: reply.sending; visible: running }
            }
            onClicked: reply.send()
        }
    }
}
