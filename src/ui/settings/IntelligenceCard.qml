import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The three AI modes, the personal key and the local model.
ColumnLayout {
    id: card

    readonly property var ai: intelligence.settings

    spacing: 0

    IntelligenceCardViewModel {
        id: intelligence
        scope: App
    }

    Connections {
        target: card.ai
        function onConnectionTested(message) { endpointDialog.testMessage = message }
    }

    function clickTile(mode) {
        const dialog = intelligence.clickTile(mode)
        if (dialog === "key")
            keyDialog.open()
        else if (dialog === "endpoint")
            endpointDialog.open()
    }

    Repeater {
        model: [
            { mode: "managed", title: "Included AI" },
            { mode: "personal", title: "My own AI provider" },
            { mode: "local", title: "Local model" }
        ]
        delegate: ColumnLayout {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 0
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                visible: index > 0
                color: Theme.outline
            }
            ItemDelegate {
                objectName: "aiTile:" + modelData.mode
                Layout.fillWidth: true
                onClicked: card.clickTile(modelData.mode)
                contentItem: SettingsRow {
                    title: modelData.title
                    subtitle: !card.ai ? "" : modelData.mode === "managed"
                        ? "Ready immediately, covered by your monthly credits, zero-data-retention routing."
                        : modelData.mode === "personal" ? card.ai.personalSubtitle : card.ai.localSubtitle
                    Icon {
                        name: "check"
                        color: Theme.primary
                        visible: card.ai && card.ai.mode === modelData.mode
                    }
                }
            }
        }
    }

    Button {
        Layout.leftMargin: Metrics.spaceXxl
        visible: card.ai && card.ai.hasLocalEndpoint
        flat: true
        text: qsTr("Change endpoint")
        onClicked: endpointDialog.open()
    }
    RowLayout {
        Layout.leftMargin: Metrics.spaceXxl
        visible: card.ai && card.ai.hasKey
        Button { flat: true; text: "Replace key"; onClicked: keyDialog.open() }
        Button { objectName: "aiRemoveKey"; flat: true; text: "Remove"; onClicked: card.ai.removeKey() }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.outline
    }
    SettingsRow {
        Layout.fillWidth: true
        title: qsTr("Local AI (Ollama, LM Studio)")
        subtitle: qsTr("Email content never leaves your device or network.")
    }

    FenroDialog {
        id: keyDialog
        objectName: "aiKeyDialog"
        width: Metrics.dialogWideWidth
        title: qsTr("Connect my own AI")
        onAboutToShow: {
            keyField.text = ""
            const choices = card.ai ? card.ai.providerChoices : []
            providerBox.currentIndex = Math.max(0, choices.findIndex(c => c.value === card.ai.provider))
        }
        onClosed: keyField.text = ""

        ColumnLayout {
            width: parent.width
            spacing: Metrics.spaceM
            ComboBox {
                id: providerBox
                objectName: "aiProvider"
                Layout.fillWidth: true
                model: card.ai ? card.ai.providerChoices : []
                textRole: "label"
                valueRole: "value"
            }
            TextField {
                id: keyField
                objectName: "aiKeyField"
                Layout.fillWidth: true
                placeholderText: qsTr("API key")
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.pointSize: Metrics.body
                color: Theme.secondary
                text: qsTr("Selected email content will be sent to this provider under its own privacy, retention, and billing terms. The key is stored in this device's secure storage and never shown again in full.")
            }
        }
        footer: DialogButtonBox {
            Button { text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "aiKeySave"
                text: qsTr("I understand, save key")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: card.ai.saveKeyAndUse(providerBox.currentValue, keyField.text)
    }

    FenroDialog {
        id: endpointDialog
        property string testMessage
        objectName: "aiEndpointDialog"
        width: Metrics.dialogWideWidth
        title: qsTr("Local model")
        onAboutToShow: {
            testMessage = ""
            endpointField.text = card.ai ? card.ai.localUrl : ""
            modelField.text = card.ai ? card.ai.localModel : ""
        }

        ColumnLayout {
            width: parent.width
            spacing: Metrics.spaceS
            Label { text: "Endpoint"; color: Theme.onSurface }
            TextField {
                id: endpointField
                objectName: "aiEndpoint"
                Layout.fillWidth: true
                placeholderText: card.ai ? card.ai.defaultLocalUrl : ""
            }
            Label { text: "Model"; color: Theme.onSurface }
            TextField {
                id: modelField
                objectName: "aiModel"
                Layout.fillWidth: true
                placeholderText: qsTr("llama3.2")
            }
            Label {
                textFormat: Text.PlainText
                objectName: "aiTestMessage"
                Layout.fillWidth: true
                visible: endpointDialog.testMessage !== ""
                text: endpointDialog.testMessage
                font.pointSize: Metrics.small
                wrapMode: Text.Wrap
                color: Theme.secondary
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "aiTest"
                text: qsTr("Test")
                DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
                onClicked: card.ai.testConnection(endpointField.text)
            }
            Button { text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { text: "Save"; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: card.ai.saveLocalEndpointAndUse(modelField.text, endpointField.text)
    }
}
