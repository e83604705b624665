import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// "Connect an IMAP account": the address and password are enough when the
// servers can be found; "Manual settings" shows the server fields. What the
// lookup says stands below every field and the dialog's top stays put, so
// that no field moves while the person clicks or types into it.
Dialog {
    id: dialog

    objectName: "imapDialog"
    title: qsTr("Connect an IMAP account")
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    // Higher only where a short window would cut its bottom off.
    y: parent ? Math.max(Metrics.spaceXl, Math.min(Math.round(parent.height * 0.3), parent.height - height - Metrics.spaceXl)) : 0
    width: Math.min(Metrics.dialogWidth, parent ? parent.width - 2 * Metrics.spaceXl : Metrics.dialogWidth)
    modal: true
    focus: true
    padding: Metrics.spaceXl
    topPadding: Metrics.spaceXs

    // Bound to the theme, so that the open dialog follows a theme change.
    background: Rectangle {
        color: Theme.surface
        radius: Metrics.radiusXl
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
        topPadding: Metrics.spaceXl
        leftPadding: Metrics.spaceXl
        rightPadding: Metrics.spaceXl
        bottomPadding: Metrics.spaceM
    }

    ImapSetupViewModel {
        id: setup
        scope: App
        onConnected: dialog.close()
    }

    function connectNow() {
        setup.connectAccount(email.text, password.text, server.text, smtpServer.text, username.text)
    }

    onOpened: {
        setup.reset()
        email.text = ""
        password.text = ""
        server.text = ""
        smtpServer.text = ""
        username.text = ""
        email.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Metrics.spaceM
        FenroTextField {
            id: email
            objectName: "imapEmail"
            Layout.fillWidth: true
            placeholderText: qsTr("Email address")
            inputMethodHints: Qt.ImhEmailCharactersOnly
            onEditingFinished: setup.lookUp(text)
        }
        FenroTextField {
            id: password
            objectName: "imapPassword"
            Layout.fillWidth: true
            placeholderText: qsTr("Password")
            echoMode: TextInput.Password
            passwordCharacter: "•"
            onAccepted: dialog.connectNow()
        }

        FenroButton {
            objectName: "imapManual"
            visible: !setup.manual
            flat: true
            text: qsTr("Manual settings")
            onClicked: {
                server.text = setup.foundImapServer
                smtpServer.text = setup.foundSmtpServer
                username.text = setup.foundUsername
                setup.manual = true
                server.forceActiveFocus()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: setup.manual
            spacing: Metrics.spaceM
            FenroTextField {
                id: server
                objectName: "imapServer"
                Layout.fillWidth: true
                placeholderText: qsTr("IMAP server (imap.example.com:993, or :143 for STARTTLS)")
            }
            FenroTextField {
                id: smtpServer
                objectName: "imapSmtpServer"
                Layout.fillWidth: true
                placeholderText: qsTr("SMTP server (smtp.example.com:465, or :587 for STARTTLS)")
            }
            FenroTextField {
                id: username
                objectName: "imapUsername"
                Layout.fillWidth: true
                placeholderText: qsTr("Username (often the email address)")
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: setup.status !== ""
            spacing: Metrics.spaceS
            BusyIndicator {
                objectName: "imapBusy"
                visible: setup.stage === "lookingUp" || setup.stage === "connecting"
                running: visible
                Layout.preferredWidth: Metrics.indicator
                Layout.preferredHeight: Metrics.indicator
            }
            // Plain text: the status may quote what the server said.
            Text {
                objectName: "imapStatus"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: setup.status
                wrapMode: Text.Wrap
                color: setup.stage === "failed" ? Theme.error : Theme.secondary
                font.family: Theme.fontFamily
                font.pointSize: Metrics.body
            }
        }

        // What discovery found, until the user asks for manual settings.
        Text {
            objectName: "imapFound"
            Layout.fillWidth: true
            visible: setup.imapSummary !== "" && !setup.manual
            textFormat: Text.PlainText
            text: qsTr("Incoming (IMAP): %1\nOutgoing (SMTP): %2").arg(setup.imapSummary).arg(setup.smtpSummary)
            wrapMode: Text.Wrap
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pointSize: Metrics.body
        }

        // Servers outside the address's domain wait for the person's trust.
        ColumnLayout {
            Layout.fillWidth: true
            visible: setup.outsideDomain
            spacing: Metrics.spaceXs
            Text {
                objectName: "imapOutsideDomain"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: setup.outsideDomainNotice
                wrapMode: Text.Wrap
                color: Theme.error
                font.family: Theme.fontFamily
                font.pointSize: Metrics.body
            }
            CheckBox {
                objectName: "imapTrustServers"
                text: qsTr("I trust these servers with my password")
                checked: setup.serversTrusted
                onToggled: {
                    setup.serversTrusted = checked
                    // A new lookup clears the trust: follow the view-model again.
                    checked = Qt.binding(() => setup.serversTrusted)
                }
            }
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
        // Stays open while connecting, so that a failure is shown here.
        FenroButton {
            objectName: "imapConnect"
            highlighted: true
            enabled: setup.stage !== "lookingUp" && setup.stage !== "connecting"
            text: setup.stage === "connecting" ? qsTr("Connecting…") : qsTr("Connect")
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: dialog.connectNow()
        }
    }
}
