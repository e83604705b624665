import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The Screening page: one card per message whose sender waits for a decision.
Item {
    id: page

    property string title: "Screening"

    ScreeningViewModel {
        id: screening
        scope: App
    }

    Label {
        id: heading
        textFormat: Text.PlainText
        objectName: "pageTitle"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Metrics.spaceXxl
        text: page.title
        font.pointSize: Metrics.display
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }

    Label {
        textFormat: Text.PlainText
        objectName: "screeningEmpty"
        anchors.centerIn: parent
        visible: screening.emptyText !== ""
        text: screening.emptyText
        color: Theme.secondary
    }

    Label {
        textFormat: Text.PlainText
        objectName: "screeningError"
        anchors.left: heading.right
        anchors.leftMargin: Metrics.spaceL
        anchors.verticalCenter: heading.verticalCenter
        visible: screening.error !== ""
        text: screening.error
        color: Theme.error
        font.pointSize: Metrics.small
    }

    ListView {
        objectName: "screeningList"
        anchors.top: heading.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Metrics.spaceL
        spacing: Metrics.spaceM
        clip: true
        model: screening.cards
        delegate: SenderCard {
            width: ListView.view.width
            onAcceptClicked: screening.accept(key)
            onBlockClicked: screening.block(key)
            onBlockDomainClicked: screening.blockDomain(key)
        }
    }

    Connections {
        target: screening
        function onConfirmationChanged() {
            if (screening.confirmationOpen)
                confirmation.open()
        }
    }

    FenroDialog {
        id: confirmation
        objectName: "publicDomainDialog"
        width: Math.min(parent.width - 2 * Metrics.spaceL, Metrics.cardWidth)
        title: screening.confirmationTitle
        // Any way of closing it other than the confirm button counts as no.
        onClosed: screening.cancel()

        Label {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            text: screening.confirmationText
            color: Theme.onSurface
        }

        footer: DialogButtonBox {
            Button {
                objectName: "publicDomainCancel"
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "publicDomainConfirm"
                text: qsTr("Block the domain anyway")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: screening.confirm()
    }
}
