import QtQuick
import QtQuick.Controls
import Fenro

// The page at "/inbox": the connect prompt without accounts, otherwise the
// desktop inbox from 720 wide and the compact one below.
Item {
    id: screen

    property string title
    readonly property string layout: viewModel.layoutFor(width, viewModel.connected)

    objectName: "inboxScreen"

    InboxViewModel {
        id: viewModel
        scope: App
        singleKeys: App.singleKeyShortcuts
    }

    Column {
        id: memoryNotice
        objectName: "memoryOnlyNotice"
        visible: App.memoryOnly
        width: parent.width
        Rectangle {
            visible: !App.databaseKeyMissing
            width: parent.width
            height: visible ? Metrics.thinBar : 0
            color: Qt.alpha(Theme.error, 0.12)
            Text {
                anchors.centerIn: parent
                text: qsTr("Secure storage is unavailable: mail is kept in memory and will not be kept after quitting.")
                color: Theme.error
                font.family: Theme.fontFamily
                font.pointSize: Metrics.hint
            }
        }
        Rectangle {
            objectName: "databaseKeyMissingNotice"
            visible: App.databaseKeyMissing
            width: parent.width
            height: visible ? keyMissing.implicitHeight + 2 * Metrics.spaceS : 0
            color: Qt.alpha(Theme.error, 0.12)
            Column {
                id: keyMissing
                anchors.centerIn: parent
                width: parent.width - 2 * Metrics.spaceL
                spacing: Metrics.spaceXs
                Text {
                    objectName: "databaseKeyMissingText"
                    width: parent.width
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: qsTr("This profile's mail database cannot be opened: its key is missing from the "
                               + "desktop's keyring. No new key was made over it. Restore your accounts from your "
                               + "recovery phrase, or start over with an empty database; the unreadable one is kept "
                               + "beside it.")
                    color: Theme.error
                    font.family: Theme.fontFamily
                    font.pointSize: Metrics.hint
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: Metrics.spaceS
                    FenroButton {
                        objectName: "keyMissingRestore"
                        highlighted: true
                        text: qsTr("Restore from your recovery phrase")
                        onClicked: {
                            App.startOverWithNewDatabase()
                            App.router.go("/settings")
                        }
                    }
                    FenroButton {
                        objectName: "keyMissingStartOver"
                        text: qsTr("Start over")
                        onClicked: App.startOverWithNewDatabase()
                    }
                }
            }
        }
    }

    Loader {
        objectName: "inboxLayout"
        anchors.top: memoryNotice.visible ? memoryNotice.bottom : parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: screen.layout === "connect" ? connectPage
                       : screen.layout === "desktop" ? desktopPage : compactPage
    }

    SnoozePicker {
        id: snoozePicker
        inbox: viewModel
    }

    CommandPalette {
        id: palette
        onActionChosen: action => viewModel.runAction(action)
    }

    ShortcutSheet {
        id: shortcutSheet
        inbox: viewModel
    }

    Connections {
        target: viewModel
        function onSnoozeRequested(key) { snoozePicker.openFor(key) }
        function onPaletteRequested() { palette.open() }
        function onComposeRequested() { Composer.openNew() }
        function onShortcutsRequested() { shortcutSheet.open() }
        function onPageRequested(location) { App.router.go(location) }
    }

    Component {
        id: connectPage
        ConnectPrompt { inbox: viewModel }
    }
    Component {
        id: desktopPage
        DesktopInbox { inbox: viewModel }
    }
    Component {
        id: compactPage
        CompactInbox { inbox: viewModel }
    }
}
