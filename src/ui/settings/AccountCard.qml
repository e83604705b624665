import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The platform account: sign in, sign out, plan and AI credits.
ColumnLayout {
    id: card

    readonly property var session: account.session

    spacing: 0
    visible: session !== null

    AccountCardViewModel {
        id: account
        scope: App
    }

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: card.session.loading
        running: visible
        implicitWidth: Metrics.chipHeight
        implicitHeight: Metrics.chipHeight
    }

    SettingsRow {
        objectName: "signInFailed"
        Layout.fillWidth: true
        visible: !card.session.loading && card.session.failed
        title: qsTr("Sign in failed")
        subtitle: card.session.errorMessage
        Button {
            text: qsTr("Try again")
            onClicked: signIn.open()
        }
    }

    SettingsRow {
        objectName: "signedIn"
        Layout.fillWidth: true
        visible: !card.session.loading && !card.session.failed && card.session.signedIn
        title: card.session.accountName
        subtitle: card.session.accountEmail
        Button {
            objectName: "signOutButton"
            text: qsTr("Sign out")
            onClicked: card.session.requestSignOut()
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        visible: card.session.signedIn && !card.session.loading
        color: Theme.outline
    }
    SettingsRow {
        Layout.fillWidth: true
        visible: card.session.signedIn && !card.session.loading
        title: qsTr("Plan")
        Label { text: card.session.planName; color: Theme.onSurface }
    }
    SettingsRow {
        Layout.fillWidth: true
        visible: card.session.signedIn && !card.session.loading
        title: qsTr("AI credits remaining")
        Label { objectName: "creditBalance"; text: card.session.creditBalance; font.weight: Font.DemiBold; color: Theme.onSurface }
    }

    SettingsRow {
        objectName: "signedOut"
        Layout.fillWidth: true
        visible: !card.session.loading && !card.session.failed && !card.session.signedIn
        title: qsTr("Sign in to Fenro")
        subtitle: qsTr("Syncs your plan, AI credits, and screening rules across devices.")
        Button {
            objectName: "signInButton"
            text: qsTr("Sign in")
            highlighted: true
            onClicked: signIn.open()
        }
    }

    FenroDialog {
        id: signIn
        objectName: "signInDialog"
        width: Metrics.dialogNarrowWidth
        title: qsTr("Sign in")
        onAboutToShow: {
            email.text = ""
            password.text = ""
        }
        onOpened: email.forceActiveFocus()

        ColumnLayout {
            width: parent.width
            TextField {
                id: email
                objectName: "signInEmail"
                Layout.fillWidth: true
                placeholderText: qsTr("Email")
                inputMethodHints: Qt.ImhEmailCharactersOnly
            }
            TextField {
                id: password
                objectName: "signInPassword"
                Layout.fillWidth: true
                placeholderText: qsTr("Password")
                echoMode: TextInput.Password
                passwordCharacter: "•"
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "signInCancel"
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "signInSubmit"
                text: qsTr("Sign in")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: {
            card.session.requestSignIn(email.text, password.text)
            password.text = ""
        }
    }
}
