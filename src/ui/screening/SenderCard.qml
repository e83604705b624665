import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// One waiting message: the sender, any impersonation caution, the subject,
// the preview and the three decisions.
FenroPanel {
    id: card

    required property string key
    required property string sender
    required property string address
    required property string subject
    required property string preview
    required property string caution
    required property string blockDomainLabel

    signal acceptClicked()
    signal blockClicked()
    signal blockDomainClicked()

    objectName: "senderCard:" + address
    padding: Metrics.spaceL
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: Metrics.spaceS

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: card.sender
            font.weight: Font.DemiBold
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: card.address
            font.pointSize: Metrics.small
            color: Theme.secondary
            elide: Text.ElideRight
        }
        Rectangle {
            objectName: "caution"
            Layout.fillWidth: true
            visible: card.caution !== ""
            implicitHeight: cautionText.implicitHeight + Metrics.spaceM
            radius: Metrics.radiusS
            color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.08)
            Label {
                id: cautionText
                textFormat: Text.PlainText
                anchors.fill: parent
                anchors.margins: Metrics.spaceS
                text: card.caution
                wrapMode: Text.Wrap
                color: Theme.error
                font.pointSize: Metrics.body
            }
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: card.subject
            font.weight: Font.Medium
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: card.preview !== ""
            text: card.preview
            color: Theme.secondary
            lineHeight: 1.4
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
        UnsubscribeBar {
            Layout.fillWidth: true
            messageKey: card.key
        }
        RowLayout {
            spacing: Metrics.spaceS
            FenroButton {
                objectName: "accept"
                text: qsTr("Accept")
                highlighted: true
                onClicked: card.acceptClicked()
            }
            FenroButton {
                objectName: "block"
                text: qsTr("Block")
                onClicked: card.blockClicked()
            }
            FenroButton {
                objectName: "blockDomain"
                text: card.blockDomainLabel
                flat: true
                font.pointSize: Metrics.body
                onClicked: card.blockDomainClicked()
            }
        }
    }
}
