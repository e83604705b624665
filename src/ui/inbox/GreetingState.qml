import QtQuick
import QtQuick.Layouts
import Fenro

// What the reader pane shows while nothing is selected.
Item {
    id: greeting

    required property InboxViewModel inbox

    objectName: "greeting"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: Metrics.spaceL

        Image {
            objectName: "greetingPicture"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(Metrics.greetingWidth, greeting.width - 2 * Metrics.spaceXxl)
            Layout.preferredHeight: Layout.preferredWidth * (sourceSize.height / Math.max(1, sourceSize.width))
            source: "qrc:/assets/branding/inbox-zero.png"
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("Inbox zero")
        }

        Text {
            textFormat: Text.PlainText
            objectName: "greetingLine"
            Layout.alignment: Qt.AlignHCenter
            text: greeting.inbox.greeting
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pointSize: Metrics.hero
            font.weight: Font.DemiBold
            font.letterSpacing: Metrics.trackingTighter
        }
        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: greeting.inbox.greetingSubline
            color: Theme.secondary
            font.family: Theme.fontFamily
            font.pointSize: Metrics.bodyLarge
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: Metrics.spaceM
            Repeater {
                model: [
                    { icon: "mark_email_unread", caption: "Unread", value: greeting.inbox.unreadCount },
                    { icon: "drafts", caption: "Drafts", value: greeting.inbox.draftCount },
                    { icon: "shield", caption: "Screening", value: greeting.inbox.screeningCount }
                ]
                delegate: FenroPanel {
                    required property var modelData
                    width: Metrics.greetingTile
                    padding: Metrics.spaceM
                    Column {
                        spacing: Metrics.spaceXs
                        Row {
                            spacing: Metrics.spaceXs
                            Icon { name: modelData.icon; size: Metrics.iconTiny; color: Theme.secondary }
                            Text {
                                textFormat: Text.PlainText
                                text: modelData.caption
                                color: Theme.secondary
                                font.family: Theme.fontFamily
                                font.pointSize: Metrics.caption
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "greetingCount:" + modelData.caption
                            text: modelData.value
                            color: Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pointSize: Metrics.display
                            font.bold: true
                        }
                    }
                }
            }
        }
        Rectangle { Layout.alignment: Qt.AlignHCenter; width: Metrics.ruleWidth; height: 1; color: Theme.outline }
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: Metrics.spaceS
            Text { text: "Select a conversation, or press"; color: Theme.secondary; font.family: Theme.fontFamily; font.pointSize: Metrics.hint }
            KeyCap { text: "Ctrl" }
            KeyCap { text: "N" }
            Text { text: "to compose."; color: Theme.secondary; font.family: Theme.fontFamily; font.pointSize: Metrics.hint }
        }
    }
}
