import QtQuick
import Fenro

// One key label ("Shift", "R") drawn as a small key.
Rectangle {
    id: cap

    property alias text: label.text

    implicitWidth: label.implicitWidth + Metrics.spaceM
    implicitHeight: label.implicitHeight + Metrics.spaceXs
    radius: Metrics.radiusS
    color: Theme.surface
    border.width: 1
    border.color: Theme.outline

    Rectangle {
        z: -1
        width: cap.width
        height: cap.height
        y: 1
        radius: cap.radius
        color: Theme.onSurface
        opacity: 0.06
    }

    Text {
        id: label
        anchors.centerIn: parent
        color: Theme.secondary
        font.family: Theme.fontFamily
        font.pointSize: Metrics.tiny  // 10.5 px at the desktop's 96 dpi
        font.weight: Font.DemiBold
        font.letterSpacing: Metrics.trackingWide
    }
}
