import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// "Connect an IMAP account": four fields handed to the mail controller.
Dialog {
    id: dialog

    required property InboxViewModel inbox

    objectName: "imapDialog"
    title: qsTr("Connect an IMAP account")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 40 : 420)
    modal: true
    focus: true
    padding: 20
    topPadding: 4

    // Bound to the theme, so that the open dialog follows a theme change.
    background: Rectangle {
        color: Theme.surface
        radius: 12
        border.width: 1
        border.color: Theme.outline
    }
    header: Text {
        objectName: "imapDialogTitle"
        text: dialog.title
        color: Theme.onSurface
        font.family: Theme.fontFamily
        font.pointSize: Metrics.title
        font.weight: Font.DemiBold
        topPadding: 20
        leftPadding: 20
        rightPadding: 20
        bottomPadding: 12
    }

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
        FenroTextField {
            id: email
            objectName: "imapEmail"
            Layout.fillWidth: true
            placeholderText: qsTr("Email address")
            inputMethodHints: Qt.ImhEmailCharactersOnly
        }
        FenroTextField {
            id: server
            objectName: "imapServer"
            Layout.fillWidth: true
            placeholderText: qsTr("IMAP server (imap.example.com)")
        }
        FenroTextField {
            id: username
            objectName: "imapUsername"
            Layout.fillWidth: true
            placeholderText: qsTr("Username (often the email address)")
        }
        FenroTextField {
            id: password
            objectName: "imapPassword"
            Layout.fillWidth: true
            placeholderText: qsTr("Password")
            echoMode: TextInput.Password
            passwordCharacter: "•"
        }
    }

    footer: DialogButtonBox {
        background: null
        FenroButton {
            objectName: "imapCancel"
            flat: true
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        FenroButton {
            objectName: "imapConnect"
            highlighted: true
            text: qsTr("Connect")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }

    onAccepted: dialog.inbox.connectImap(email.text, server.text, username.text, password.text)
}
