import QtQuick
import Fenro

// A change the server would not take after repeated tries, with Retry and
// Discard. It stays until the user chooses; the next waiting change follows.
Rectangle {
    id: notice

    objectName: "abandonedChangeNotice"
    visible: changes.visible
    implicitWidth: Math.min(560, row.implicitWidth + 32)
    implicitHeight: 52
    radius: 8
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
        anchors.leftMargin: 16
        spacing: 12

        Text {
            objectName: "abandonedChangeText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 560 - 64 - retryButton.width - discardButton.width)
            text: changes.text
            elide: Text.ElideRight
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pointSize: 13.5 * 0.75  // 13.5 px at the desktop's 96 dpi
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
