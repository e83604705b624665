import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// Credential sync: on and off, back up, restore from the recovery phrase.
ColumnLayout {
    id: card

    spacing: Metrics.spaceXs

    VaultCardViewModel {
        id: vault
        scope: App
        onPhraseIssued: phrase => {
            phraseDialog.phrase = phrase
            phraseDialog.open()
        }
        onRestored: message => Notices.show(message)
        onRestoreOffered: restoreDialog.open()
    }

    SettingsRow {
        Layout.fillWidth: true
        objectName: "vaultTitle"
        title: vault.title
        subtitle: vault.subtitle
    }

    Flow {
        Layout.fillWidth: true
        Layout.leftMargin: Metrics.spaceXs
        spacing: Metrics.spaceXs
        Button {
            objectName: "vaultBackUp"
            visible: vault.syncOn
            flat: true
            text: qsTr("Back up now")
            enabled: vault.actionsEnabled
            onClicked: vault.backUpNow()
        }
        Button {
            objectName: "vaultTurnOff"
            visible: vault.syncOn
            flat: true
            text: qsTr("Turn off")
            enabled: vault.actionsEnabled
            onClicked: vault.turnOff()
        }
        Button {
            objectName: "vaultTurnOn"
            visible: !vault.syncOn
            flat: true
            // A single ampersand would mark a keyboard mnemonic; two show one.
            text: qsTr("Turn on && get phrase")
            enabled: vault.actionsEnabled
            onClicked: vault.turnOn()
        }
        Button {
            objectName: "vaultRestore"
            visible: !vault.syncOn
            flat: true
            text: qsTr("Restore from phrase")
            enabled: vault.actionsEnabled
            onClicked: restoreDialog.open()
        }
        Button {
            objectName: "vaultExplain"
            flat: true
            text: qsTr("What if I lose my phrase?")
            onClicked: lossDialog.open()
        }
    }

    Label {
        textFormat: Text.PlainText
        objectName: "vaultError"
        Layout.fillWidth: true
        Layout.margins: Metrics.spaceM
        visible: vault.error !== ""
        text: vault.error
        color: Theme.error
        wrapMode: Text.Wrap
    }

    FenroDialog {
        id: phraseDialog
        property string phrase
        objectName: "phraseDialog"
        width: Metrics.dialogWideWidth
        // Only its button closes it: the phrase must not slip away by a stray click.
        closePolicy: Popup.NoAutoClose
        title: qsTr("Your recovery phrase")
        onClosed: phrase = ""

        ColumnLayout {
            width: parent.width
            spacing: Metrics.spaceM
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("Write these 12 words down somewhere safe. They are the only way to unlock your synced credentials on a new device; we never see them and cannot recover them for you.")
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: phraseText.implicitHeight + Metrics.spaceXl
                radius: Metrics.radiusM
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.06)
                TextEdit {
                    id: phraseText
                    objectName: "phraseText"
                    anchors.fill: parent
                    anchors.margins: Metrics.spaceM
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.family: "monospace"
                    color: Theme.onSurface
                    text: phraseDialog.phrase
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "phraseDone"
                text: qsTr("I wrote it down")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
    }

    FenroDialog {
        id: restoreDialog
        objectName: "restoreDialog"
        width: Metrics.dialogWideWidth
        title: qsTr("Restore from recovery phrase")
        onAboutToShow: phraseField.text = ""
        onOpened: phraseField.forceActiveFocus()

        ColumnLayout {
            width: parent.width
            spacing: Metrics.spaceM
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("Enter the 12-word phrase from the device where you turned sync on. Your mailbox connections and AI keys will be decrypted onto this device.")
            }
            FramedTextArea {
                id: phraseField
                objectName: "restorePhrase"
                Layout.fillWidth: true
                Layout.preferredHeight: Metrics.tallField
                placeholderText: qsTr("apple river candle …")
                wrapMode: TextEdit.Wrap
            }
        }
        footer: DialogButtonBox {
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "restoreConfirm"
                text: qsTr("Restore")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: vault.restore(phraseField.text)
    }

    FenroDialog {
        id: lossDialog
        objectName: "lossDialog"
        width: Metrics.dialogWideWidth
        title: qsTr("What if I lose my phrase?")

        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("Nothing happens to your mail, your account, or your billing.\n\nYour mail already lives on your devices, and this device keeps working exactly as it does now. The phrase only unlocks the encrypted backup used to set up new devices.\n\nIf you lose it: turn sync off and on again here to get a fresh phrase, and reconnect your email accounts on your other devices. That is the entire recovery. By design, there is nothing on our servers worth stealing and nothing we could hand over.")
        }
        footer: DialogButtonBox {
            Button {
                text: qsTr("Got it")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
    }
}
