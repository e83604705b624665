import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The settings page: account, credential sync, signatures, AI and privacy.
Item {
    id: page

    property string title: "Settings"

    Flickable {
        id: flick
        objectName: "settingsScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: Math.min(flick.width - 32, 760)
            spacing: Metrics.spaceXl

            Label {
                textFormat: Text.PlainText
                objectName: "pageTitle"
                text: page.title
                font.pointSize: Metrics.display
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }

            Repeater {
                model: [
                    { label: "Account", card: accountCard },
                    { label: "Sync & recovery", card: vaultCard },
                    { label: "Signatures", card: signaturesCard },
                    { label: "Intelligence", card: intelligenceCard },
                    { label: "Privacy", card: privacyCard }
                ]
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: Metrics.spaceS
                    Label {
                        textFormat: Text.PlainText
                        text: modelData.label.toUpperCase()
                        font.pointSize: Metrics.caption
                        font.letterSpacing: 1.2
                        color: Theme.secondary
                    }
                    FenroPanel {
                        Layout.fillWidth: true
                        implicitHeight: loader.implicitHeight + 8
                        Loader {
                            id: loader
                            y: 4
                            width: parent.width
                            sourceComponent: modelData.card
                        }
                    }
                }
            }
        }
    }

    Component { id: accountCard; AccountCard {} }
    Component { id: vaultCard; VaultCard {} }
    Component { id: signaturesCard; SignaturesCard {} }
    Component { id: intelligenceCard; IntelligenceCard {} }
    Component { id: privacyCard; PrivacyCard {} }
}
