import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The writing assistance over the conversation: "Summarise" and "Reply
// with…", who reads the mail, and the summary as it is written.
ColumnLayout {
    id: panel

    property var message

    objectName: "conversationAssistant"
    visible: assistant.available
    spacing: Metrics.spaceXs

    ConversationAssistantViewModel {
        id: assistant
        scope: App
        message: panel.message
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Metrics.spaceS
        FenroButton {
            objectName: "summariseConversation"
            flat: true
            iconName: "auto_awesome"
            text: qsTr("Summarise")
            enabled: !assistant.busy
            Accessible.name: text
            onClicked: assistant.summarise()
        }
        Repeater {
            model: assistant.replyIntents
            delegate: FenroButton {
                required property var modelData
                objectName: "replyWith:" + modelData.key
                flat: true
                text: qsTr("Reply: %1").arg(modelData.label)
                enabled: !assistant.busy
                Accessible.name: qsTr("Reply with: %1").arg(modelData.label)
                onClicked: assistant.replyWith(modelData.key)
            }
        }
        FenroButton {
            objectName: "stopAssistant"
            visible: assistant.busy
            flat: true
            text: qsTr("Stop")
            Accessible.name: text
            onClicked: assistant.cancel()
        }
        Item { Layout.fillWidth: true; implicitHeight: 1 }
    }
    Text {
        textFormat: Text.PlainText
        objectName: "assistantReader"
        Layout.fillWidth: true
        text: assistant.readerText
        wrapMode: Text.Wrap
        color: Theme.secondary
        font.family: Theme.fontFamily
        font.pointSize: Metrics.small
    }
    Text {
        textFormat: Text.PlainText
        objectName: "conversationSummary"
        Layout.fillWidth: true
        visible: text !== ""
        text: assistant.summary
        wrapMode: Text.Wrap
        color: Theme.onSurface
        font.family: Theme.fontFamily
        font.pointSize: Metrics.body
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        textFormat: Text.PlainText
        objectName: "assistantError"
        Layout.fillWidth: true
        visible: text !== ""
        text: assistant.error
        wrapMode: Text.Wrap
        color: Theme.error
        font.family: Theme.fontFamily
        font.pointSize: Metrics.small
    }
}
