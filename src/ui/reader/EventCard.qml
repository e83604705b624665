import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The card over a message that carries a meeting invitation: the event, its
// changes or its cancellation, and the answers.
Rectangle {
    id: card

    property var message

    objectName: "eventCard"
    visible: invitation.available
    implicitHeight: content.implicitHeight + 2 * Metrics.spaceM
    radius: Metrics.radiusL
    color: Theme.surface
    border.width: 1
    border.color: invitation.cancelled ? Theme.error : Theme.outline

    InvitationViewModel {
        id: invitation
        scope: App
        message: card.message
    }

    component Line: Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        visible: text !== ""
        wrapMode: Text.Wrap
        color: Theme.onSurface
        font.family: Theme.fontFamily
        font.pointSize: Metrics.body
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: Metrics.spaceM
        spacing: Metrics.spaceXs

        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.spaceS
            Icon {
                name: invitation.cancelled ? "event_busy" : "event"
                size: Metrics.icon
                color: invitation.cancelled ? Theme.error : Theme.primary
            }
            Line {
                objectName: "eventTitle"
                text: invitation.cancelled ? qsTr("Cancelled: %1").arg(invitation.title) : invitation.title
                font.pointSize: Metrics.title
                font.weight: Font.DemiBold
                font.strikeout: invitation.cancelled
                Accessible.role: Accessible.Heading
            }
            FenroButton {
                objectName: "eventOpenInCalendar"
                flat: true
                iconName: "calendar_month"
                text: qsTr("Open in calendar")
                Accessible.name: text
                onClicked: invitation.openInCalendar()
            }
        }
        Line { objectName: "eventWhen"; text: invitation.whenText; font.weight: Font.Medium }
        Line { objectName: "eventOrganiserWhen"; text: invitation.organiserWhenText; color: Theme.secondary }
        Line { objectName: "eventRecurrence"; text: invitation.recurrenceText; color: Theme.secondary }
        Line { objectName: "eventLocation"; text: invitation.location }
        Line {
            objectName: "eventOrganiser"
            text: invitation.organiser === "" ? "" : qsTr("Organiser: %1").arg(invitation.organiser)
        }
        Repeater {
            model: invitation.attendees
            delegate: Line {
                required property string modelData
                text: modelData
                color: Theme.secondary
                font.pointSize: Metrics.small
            }
        }
        Repeater {
            model: invitation.changes
            delegate: Line {
                required property string modelData
                text: modelData
                color: Theme.primary
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: Metrics.spaceXs
            visible: invitation.canAnswer
            spacing: Metrics.spaceS
            FenroTextField {
                id: comment
                objectName: "eventComment"
                Layout.fillWidth: true
                placeholderText: qsTr("Add a note (optional)")
                Accessible.name: qsTr("Note to the organiser")
            }
            FenroButton {
                objectName: "eventAccept"
                highlighted: true
                text: qsTr("Accept")
                Accessible.name: text
                onClicked: invitation.answer("accept", comment.text)
            }
            FenroButton {
                objectName: "eventMaybe"
                text: qsTr("Maybe")
                Accessible.name: text
                onClicked: invitation.answer("tentative", comment.text)
            }
            FenroButton {
                objectName: "eventDecline"
                text: qsTr("Decline")
                Accessible.name: text
                onClicked: invitation.answer("decline", comment.text)
            }
        }
        BusyIndicator {
            running: invitation.busy
            visible: running
            implicitWidth: Metrics.indicator
            implicitHeight: Metrics.indicator
        }
        Line { objectName: "eventAnswered"; text: invitation.answerText; color: Theme.primary }
    }
}
