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
        // Keyed by the message: another selection means another view, which
        // fades in once the one before has faded out. The first selection's
        // view is built once, not built, faded out and built again.
        property string shownKey: pane.inbox.selectedKey
        property string builtKey
        onShownKeyChanged: if (active && item && builtKey !== shownKey) swap.restart()
        SequentialAnimation {
            id: swap
            NumberAnimation { target: reader; property: "opacity"; to: 0; duration: 120; easing.type: Easing.InCubic }
            ScriptAction {
                script: {
                    reader.active = false
                    reader.active = Qt.binding(() => pane.inbox.hasSelection)
                    reader.opacity = 1
                }
            }
        }
        sourceComponent: ColumnLayout {
            id: shownMessage
            // Taken once: while the view fades out it keeps showing its message.
            property var message
            spacing: 0
            opacity: 0
            Component.onCompleted: {
                message = pane.inbox.selectedMessage
                reader.builtKey = pane.inbox.selectedKey
                opacity = 1
            }
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

            ConversationView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                message: shownMessage.message
                onArchiveRequested: pane.inbox.archive(pane.inbox.selectedKey)
                onDeleteRequested: pane.inbox.trash(pane.inbox.selectedKey)
            }
            QuickReplyBar {
                Layout.fillWidth: true
                Layout.margins: Metrics.spaceL
                message: shownMessage.message
            }
        }
    }
}
