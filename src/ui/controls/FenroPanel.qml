import QtQuick
import Fenro

// A surface-coloured box with radius 12 and a hairline border; when raised,
// a soft ink shadow. The content sits inside `padding` and is clipped to it.
Item {
    id: panel

    property bool raised: false
    property real padding: 0
    readonly property real radius: Metrics.radiusXl
    default property alias content: holder.data

    implicitWidth: (holder.children.length > 0 ? holder.children[0].implicitWidth : 0) + 2 * padding
    implicitHeight: (holder.children.length > 0 ? holder.children[0].implicitHeight : 0) + 2 * padding

    SoftShadow {
        anchors.fill: parent
        visible: panel.raised
        color: Theme.onSurface
        strength: 0.08
        radius: panel.radius
        offsetY: Metrics.shadowOffset
        blur: Metrics.shadowBlur
    }

    Rectangle {
        anchors.fill: parent
        radius: panel.radius
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.outline.r, Theme.outline.g, Theme.outline.b, 0.8)
    }

    Item {
        id: holder
        anchors.fill: parent
        anchors.margins: panel.padding
        clip: true
    }
}
