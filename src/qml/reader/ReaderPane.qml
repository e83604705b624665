import QtQuick
import QtQuick.Layouts
import Fenro

// The wide layout's reader: the greeting without a selection, otherwise the
// selected conversation above the quick-reply bar. Each selection builds a
// fresh view.
Item {
    id: pane

    required property InboxViewModel inbox

    objectName: "readerPane"

    GreetingState {
        anchors.fill: parent
        inbox: pane.inbox
        opacity: pane.inbox.hasSelection ? 0 : 1
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    }

    Loader {
        id: reader
        anchors.fill: parent
        active: pane.inbox.hasSelection
        // Keyed by the message: another selection means another view.
        property string shownKey: pane.inbox.selectedKey
        onShownKeyChanged: if (active) { active = false; active = Qt.binding(() => pane.inbox.hasSelection) }
        sourceComponent: ColumnLayout {
            spacing: 0
            opacity: 0
            Component.onCompleted: opacity = 1
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

            ConversationView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                message: pane.inbox.selectedMessage
                onArchiveRequested: pane.inbox.archive(pane.inbox.selectedKey)
                onDeleteRequested: pane.inbox.trash(pane.inbox.selectedKey)
            }
            QuickReplyBar {
                Layout.fillWidth: true
                Layout.margins: 16
                message: pane.inbox.selectedMessage
            }
        }
    }
}
