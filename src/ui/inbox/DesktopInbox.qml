import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The wide inbox: top bar, the list panel and the reader pane, with the
// keyboard shortcuts while focus is inside it.
FocusScope {
    id: desktop

    required property InboxViewModel inbox

    objectName: "desktopInbox"
    focus: true
    // The reader pane shows whatever is selected, so a reader asked for from
    // elsewhere needs nothing more here.
    Component.onCompleted: {
        desktop.inbox.takeReaderRequest()
        forceActiveFocus()
    }

    Connections {
        target: desktop.inbox
        function onReaderRequested() { desktop.inbox.takeReaderRequest() }
        function onSearchRequested() { search.forceActiveFocus() }
    }

    Keys.onPressed: event => {
        event.accepted = desktop.inbox.handleKey(event.key, event.modifiers, event.text, search.activeFocus)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The top bar.
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: Metrics.topBar
            Layout.leftMargin: Metrics.spaceL
            Layout.rightMargin: Metrics.spaceL
            spacing: Metrics.spaceS

            Rectangle {
                Layout.preferredWidth: Metrics.searchFieldWidth
                Layout.preferredHeight: Metrics.navHeight
                radius: Metrics.radiusL
                color: Qt.alpha(Theme.onSurface, 0.028)
                border.width: 1
                border.color: Theme.outline
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: Metrics.spaceM
                    anchors.rightMargin: Metrics.spaceS
                    spacing: Metrics.spaceS
                    Icon { name: "search"; size: Metrics.iconControl; color: Theme.secondary }
                    TextField {
                        id: search
                        objectName: "searchField"
                        Layout.fillWidth: true
                        background: null
                        placeholderText: qsTr("Search emails…")
                        Accessible.name: qsTr("Search emails")
                        font.pointSize: Metrics.field
                        text: desktop.inbox.searchQuery
                        onTextEdited: desktop.inbox.searchQuery = text
                        Keys.onEscapePressed: desktop.forceActiveFocus()
                    }
                    ToolButton {
                        visible: search.text !== ""
                        icon.name: "clear"
                        text: "✕"
                        onClicked: {
                            search.text = ""
                            desktop.inbox.searchQuery = ""
                        }
                    }
                    Row {
                        visible: search.text === ""
                        spacing: Metrics.spaceXs
                        KeyCap { text: "Ctrl" }
                        KeyCap { text: "K" }
                    }
                }
            }

            Item { Layout.fillWidth: true }

            QuietButton {
                objectName: "syncNow"
                tip: qsTr("Sync now")
                iconName: "sync"
                busy: desktop.inbox.syncing
                onClicked: desktop.inbox.sync()
            }
            QuietButton {
                tip: qsTr("AI, on request")
                iconName: "auto_awesome"
                onClicked: App.router.go("/settings")
            }
            QuietButton {
                objectName: "unreadButton"
                tip: desktop.inbox.unreadTooltip
                iconName: "mark_email_unread"
                badge: desktop.inbox.unreadCount
                onClicked: App.router.go("/inbox")
            }
            GradientAvatar {
                objectName: "profileChip"
                seed: desktop.inbox.profileSeed
                initials: Theme.initialsFor(desktop.inbox.profileName, desktop.inbox.profileSeed)
                diameter: Metrics.avatarSmall
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: App.router.go("/settings") }
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outline }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ColumnLayout {
                Layout.preferredWidth: Metrics.listPanelWidth
                Layout.maximumWidth: Metrics.listPanelWidth
                Layout.fillWidth: false
                Layout.fillHeight: true
                spacing: 0

                // The list panel header.
                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Metrics.panelHeader
                    Layout.leftMargin: Metrics.spaceXl
                    Layout.rightMargin: Metrics.spaceM
                    spacing: Metrics.spaceS
                    Text {
                        objectName: "pageTitle"
                        text: qsTr("Inbox")
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pointSize: Metrics.title
                        font.bold: true
                        font.letterSpacing: Metrics.trackingTight
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "unreadHeader"
                        text: desktop.inbox.unreadHeader
                        color: Theme.secondary
                        font.family: Theme.fontFamily
                        font.pointSize: Metrics.hint
                    }
                    Item { Layout.fillWidth: true }
                    ToolButton {
                        objectName: "markAllRead"
                        enabled: desktop.inbox.unreadCount > 0
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("Mark all read")
                        Accessible.name: ToolTip.text
                        contentItem: Icon { name: "done_all"; size: Metrics.icon; color: Theme.secondary }
                        onClicked: desktop.inbox.markAllRead()
                    }
                }

                MessageList {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    inbox: desktop.inbox
                    desktop: true
                    keyScope: desktop
                }
            }

            Rectangle { Layout.fillHeight: true; width: 1; color: Theme.outline }

            ReaderPane {
                Layout.fillWidth: true
                Layout.fillHeight: true
                inbox: desktop.inbox
            }
        }
    }
}
