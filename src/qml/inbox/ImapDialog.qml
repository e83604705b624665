import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// "Connect an IMAP account": four fields handed to the mail controller.
Dialog {
    id: dialog

    required property InboxViewModel inbox

    objectName: "imapDialog"
    title: "Connect an IMAP account"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 40 : 420)
    modal: true
    focus: true

    onOpened: {
        email.text = ""
        server.text = ""
        username.text = ""
        password.text = ""
        email.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10
        TextField {
            id: email
            objectName: "imapEmail"
            Layout.fillWidth: true
            placeholderText: "Email address"
            inputMethodHints: Qt.ImhEmailCharactersOnly
        }
        TextField {
            id: server
            objectName: "imapServer"
            Layout.fillWidth: true
            placeholderText: "IMAP server (imap.example.com)"
        }
        TextField {
            id: username
            objectName: "imapUsername"
            Layout.fillWidth: true
            placeholderText: "Username (often the email address)"
        }
        TextField {
            id: password
            objectName: "imapPassword"
            Layout.fillWidth: true
            placeholderText: "Password"
            echoMode: TextInput.Password
            passwordCharacter: "•"
        }
    }

    footer: DialogButtonBox {
        FenroButton {
            objectName: "imapCancel"
            flat: true
            text: "Cancel"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        FenroButton {
            objectName: "imapConnect"
            highlighted: true
            text: "Connect"
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }

    onAccepted: dialog.inbox.connectImap(email.text, server.text, username.text, password.text)
}
