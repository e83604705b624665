import QtQuick
import Fenro

// A soft drop shadow behind a rounded box, drawn as a few widening rings of
// falling opacity (the renderer in use has no blur effect). Put it under the
// box with the same geometry.
Item {
    id: shadow

    property color color: "black"
    property real strength: 0.08
    property real radius: Metrics.radiusXl
    property real offsetY: Metrics.shadowOffset
    property real blur: Metrics.shadowBlur
    readonly property int steps: 6

    Repeater {
        model: shadow.steps
        delegate: Rectangle {
            required property int index
            readonly property real spread: shadow.blur * (index + 1) / (2 * shadow.steps)
            x: -spread
            y: shadow.offsetY - spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.radius + spread
            color: shadow.color
            opacity: shadow.strength / shadow.steps * 1.6
        }
    }
}
