import QtQuick
import Fenro

// A change the server would not take after repeated tries, with Retry and
// Discard. It stays until the user chooses; the next waiting change follows.
Rectangle {
    id: notice

    objectName: "abandonedChangeNotice"
    visible: changes.visible
    implicitWidth: Math.min(Metrics.noticeMaxWidth, row.implicitWidth + 2 * Metrics.spaceL)
    implicitHeight: Metrics.barHeight
    radius: Metrics.radiusM
    color: Theme.surface
    border.color: Theme.outline

    AbandonedChangesViewModel {
        id: changes
        scope: App
    }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: Metrics.spaceL
        spacing: Metrics.spaceM

        Text {
            objectName: "abandonedChangeText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Metrics.noticeMaxWidth - 4 * Metrics.spaceL - retryButton.width - discardButton.width)
            text: changes.text
            elide: Text.ElideRight
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pointSize: Metrics.field
        }

        FenroButton {
            id: retryButton
            objectName: "abandonedChangeRetry"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Retry")
            highlighted: true
            onClicked: changes.retry()
        }

        FenroButton {
            id: discardButton
            objectName: "abandonedChangeDiscard"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Discard")
            onClicked: changes.discard()
        }
    }
}
