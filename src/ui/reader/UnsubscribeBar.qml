import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The bar over a message that came through a mailing list: "Unsubscribe",
// the confirmation of a list's web page, and what to do with the sender
// once the list is left.
Rectangle {
    id: bar

    property var message
    property alias messageKey: list.messageKey

    objectName: "unsubscribeBar"
    visible: list.available
    implicitHeight: content.implicitHeight + 2 * Metrics.spaceS
    radius: Metrics.radiusM
    color: Theme.surface
    border.width: 1
    border.color: Theme.outline

    MailingListViewModel {
        id: list
        scope: App
    }

    // A card that names its message by key leaves the message unset.
    Binding {
        target: list
        property: "message"
        value: bar.message
        when: bar.message !== undefined
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: Metrics.spaceS
        anchors.leftMargin: Metrics.spaceM
        spacing: Metrics.spaceXs

        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.spaceS
            Icon {
                name: "unsubscribe"
                size: Metrics.iconControl
                color: Theme.secondary
            }
            Text {
                textFormat: Text.PlainText
                objectName: "unsubscribeText"
                Layout.fillWidth: true
                text: list.text
                wrapMode: Text.Wrap
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pointSize: Metrics.body
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            FenroButton {
                objectName: "unsubscribeButton"
                visible: list.canUnsubscribe
                text: qsTr("Unsubscribe")
                Accessible.name: text
                onClicked: list.unsubscribe()
            }
            BusyIndicator {
                running: list.busy
                visible: running
                implicitWidth: Metrics.indicator
                implicitHeight: Metrics.indicator
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: list.pageAddress !== ""
            spacing: Metrics.spaceS
            Text {
                textFormat: Text.PlainText
                objectName: "unsubscribePage"
                Layout.fillWidth: true
                text: list.pageAddress
                elide: Text.ElideMiddle
                color: Theme.secondary
                font.family: Theme.fontFamily
                font.pointSize: Metrics.small
            }
            FenroButton {
                objectName: "unsubscribeOpenPage"
                highlighted: true
                text: qsTr("Open page")
                Accessible.name: text
                onClicked: list.openPage()
            }
            FenroButton {
                objectName: "unsubscribeCancelPage"
                flat: true
                text: qsTr("Cancel")
                Accessible.name: text
                onClicked: list.cancelPage()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: list.offersFollowUp
            spacing: Metrics.spaceS
            Item { Layout.fillWidth: true; implicitHeight: 1 }
            FenroButton {
                objectName: "unsubscribeBlockSender"
                text: qsTr("Block sender")
                Accessible.name: text
                onClicked: list.blockSender()
            }
            FenroButton {
                objectName: "unsubscribeArchiveMail"
                text: qsTr("Archive its mail")
                Accessible.name: text
                onClicked: list.archiveSenderMail()
            }
        }
    }
}
