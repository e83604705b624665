import QtQuick
import Fenro

// The label above the first conversation of a day.
Item {
    property alias text: label.text

    implicitHeight: Metrics.tile

    Text {
        id: label
        x: Metrics.daySeparatorInset
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Metrics.spaceS
        color: Theme.secondary
        opacity: 0.75
        font.family: Theme.fontFamily
        font.pointSize: Metrics.tiny
        font.weight: Font.DemiBold
        font.letterSpacing: Metrics.trackingWider
    }
}
