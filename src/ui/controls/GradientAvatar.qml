import QtQuick
import QtQuick.Shapes
import Fenro

// A circle with a diagonal gradient chosen by the seed (one address always
// gets the same colours) and the initials in white.
Item {
    id: avatar

    property string seed
    property string initials
    property real diameter: Metrics.avatar
    readonly property var colours: Theme.avatarColors(seed)

    implicitWidth: diameter
    implicitHeight: diameter
    width: diameter
    height: diameter

    SoftShadow {
        anchors.fill: parent
        color: avatar.colours[1]
        strength: 0.28
        radius: avatar.diameter / 2
        offsetY: Metrics.avatarShadowOffset
        blur: Metrics.avatarShadowBlur
    }

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: avatar.diameter
                y2: avatar.diameter
                GradientStop { position: 0; color: avatar.colours[0] }
                GradientStop { position: 1; color: avatar.colours[1] }
            }
            PathAngleArc {
                centerX: avatar.diameter / 2
                centerY: avatar.diameter / 2
                radiusX: avatar.diameter / 2
                radiusY: avatar.diameter / 2
                startAngle: 0
                sweepAngle: 360
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "avatarInitials"
        anchors.centerIn: parent
        text: avatar.initials
        color: Qt.rgba(1, 1, 1, 0.94)
        font.family: Theme.fontFamily
        font.pointSize: avatar.diameter * 0.34 * Metrics.pt
        font.weight: Font.DemiBold
        font.letterSpacing: Metrics.trackingWide
    }
}
