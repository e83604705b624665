import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// "New writing action": a name and an instruction, checked and saved to the
// user's platform account.
Dialog {
    id: dialog

    required property WritingAssistant assistant
    readonly property int instructionLimit: 500

    objectName: "newActionDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Metrics.dialogWidth
    modal: true
    title: qsTr("New writing action")
    visible: assistant.dialogOpen
    closePolicy: Popup.CloseOnEscape
    onRejected: assistant.closeNewActionDialog()
    onOpened: {
        nameField.text = ""
        instructionField.text = ""
        nameField.forceActiveFocus()
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Metrics.spaceM

        TextField {
            id: nameField
            objectName: "newActionName"
            Layout.fillWidth: true
            placeholderText: qsTr("Name, e.g. Bullet points")
            maximumLength: 40
        }

        TextArea {
            id: instructionField
            objectName: "newActionInstruction"
            readonly property int fewestLines: 2
            readonly property int mostLines: 4
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(fewestLines, Math.min(mostLines, lineCount)) * font.pixelSize * 1.5 + Metrics.spaceL
            placeholderText: qsTr("What should it do to your draft? e.g. Turn this into a short bulleted list.")
            wrapMode: TextEdit.Wrap
            onTextChanged: if (length > dialog.instructionLimit) remove(dialog.instructionLimit, length)
        }

        Label {
            textFormat: Text.PlainText
            objectName: "newActionError"
            visible: text !== ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: dialog.assistant.dialogError
            color: Theme.error
        }
    }

    footer: RowLayout {
        spacing: Metrics.spaceS
        Item { Layout.fillWidth: true }
        Button {
            objectName: "newActionCancel"
            text: qsTr("Cancel")
            flat: true
            onClicked: dialog.reject()
        }
        Button {
            objectName: "newActionSave"
            Layout.rightMargin: Metrics.spaceM
            Layout.bottomMargin: Metrics.spaceM
            text: qsTr("Save")
            highlighted: true
            enabled: !dialog.assistant.savingAction
            onClicked: dialog.assistant.saveNewAction(nameField.text, instructionField.text)
        }
    }
}
