import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// Three fixed statements about where mail and data go.
ColumnLayout {
    spacing: 0

    Repeater {
        model: [
            { title: "Your mail lives here", subtitle: "Messages are stored in an encrypted database on this device. Our servers never keep your mailbox." },
            { title: "AI is opt-in, per action", subtitle: "Nothing is sent to any AI provider unless you explicitly ask, and only the content you selected is sent. AI features can be turned off entirely." },
            { title: "Trackers are unwelcome", subtitle: "Remote images and tracking pixels can be blocked; screening keeps unknown senders out of your inbox until you decide." }
        ]
        delegate: ColumnLayout {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 0
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                visible: index > 0
                color: Theme.outline
            }
            SettingsRow {
                Layout.fillWidth: true
                title: modelData.title
                subtitle: modelData.subtitle
            }
        }
    }
}
