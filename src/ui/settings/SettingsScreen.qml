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
        contentHeight: column.implicitHeight + 3 * Metrics.spaceL
        clip: true
        ScrollBar.vertical: ScrollBar { Accessible.name: qsTr("Scroll the settings") }

        ColumnLayout {
            id: column
            x: Metrics.spaceL
            y: Metrics.spaceL
            width: Math.min(flick.width - 2 * Metrics.spaceL, Metrics.settingsMaxWidth)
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
                    { label: "Keyboard", card: keyboardCard },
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
                        font.letterSpacing: Metrics.trackingCaps
                        color: Theme.secondary
                    }
                    FenroPanel {
                        Layout.fillWidth: true
                        implicitHeight: loader.implicitHeight + 2 * Metrics.spaceXs
                        Loader {
                            id: loader
                            y: Metrics.spaceXs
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
    Component { id: keyboardCard; KeyboardCard {} }
    Component { id: privacyCard; PrivacyCard {} }
}
