import QtQuick
import Fenro

// The label above the first conversation of a day.
Item {
    property alias text: label.text

    implicitHeight: 30

    Text {
        id: label
        x: 22
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Metrics.spaceS
        color: Theme.secondary
        opacity: 0.75
        font.family: Theme.fontFamily
        font.pointSize: Metrics.tiny
        font.weight: Font.DemiBold
        font.letterSpacing: 0.8
    }
}
