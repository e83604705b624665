import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// "No mail yet": the buttons that connect a first mailbox.
Item {
    id: prompt

    required property InboxViewModel inbox

    Rectangle {
        id: appBar
        width: parent.width
        height: Metrics.barHeight
        color: "transparent"
        Text {
            objectName: "pageTitle"
            anchors.verticalCenter: parent.verticalCenter
            x: Metrics.spaceXl
            text: qsTr("Inbox")
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pointSize: Metrics.heading
            font.weight: Font.DemiBold
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(Metrics.promptWidth, parent.width - 2 * Metrics.spaceXl)
        spacing: Metrics.spaceM

        Icon { name: "mail"; size: Metrics.iconHero; color: Theme.secondary; Layout.alignment: Qt.AlignHCenter }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("No mail yet")
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pointSize: Metrics.display
            font.weight: Font.DemiBold
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Connect a mailbox to start syncing. Your mail stays on this device.")
            color: Theme.secondary
            font.family: Theme.fontFamily
            font.pointSize: Metrics.bodyLarge
        }
        FenroButton {
            objectName: "connectGmail"
            Layout.fillWidth: true
            highlighted: true
            text: prompt.inbox.syncing ? qsTr("Connecting…") : qsTr("Connect Gmail")
            enabled: prompt.inbox.gmailAvailable
            onClicked: prompt.inbox.connectOAuth("gmail")
        }
        FenroButton {
            objectName: "connectMicrosoft"
            Layout.fillWidth: true
            text: qsTr("Connect Microsoft 365")
            enabled: prompt.inbox.microsoftAvailable
            onClicked: prompt.inbox.connectOAuth("microsoft")
        }
        FenroButton {
            objectName: "connectImap"
            Layout.fillWidth: true
            text: qsTr("Connect IMAP")
            enabled: !prompt.inbox.syncing
            onClicked: imapDialog.open()
        }
        // A new device brings back the mailboxes kept in the vault.
        FenroButton {
            objectName: "connectRestore"
            Layout.fillWidth: true
            flat: true
            text: qsTr("Restore from your recovery phrase")
            onClicked: App.router.go("/settings")
        }
        Text {
            objectName: "oauthClientHint"
            Layout.fillWidth: true
            visible: !prompt.inbox.gmailAvailable || !prompt.inbox.microsoftAvailable
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("To use Gmail or Microsoft 365, register an OAuth desktop client with Google Cloud or Microsoft Entra and put its id in ~/.config/fenro/oauth.json (see the README).")
            color: Theme.secondary
            opacity: 0.8
            font.family: Theme.fontFamily
            font.pointSize: Metrics.small
        }
        Text {
            textFormat: Text.PlainText
            objectName: "connectError"
            Layout.fillWidth: true
            visible: prompt.inbox.error !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: prompt.inbox.error
            color: Theme.error
            font.family: Theme.fontFamily
            font.pointSize: Metrics.body
        }
    }

    ImapDialog {
        id: imapDialog
    }
}
