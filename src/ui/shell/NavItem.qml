import QtQuick
import Fenro

// One sidebar destination: icon, label and, when given, a count at the right.
Rectangle {
    id: item

    property string label
    property string icon
    property bool selected: false
    property string count
    signal activated()

    readonly property color tint: selected ? Theme.primary : Theme.secondary

    implicitHeight: Metrics.navHeight
    radius: Metrics.radiusM
    // Reached with Tab, chosen with Enter or Space, and named for screen readers.
    activeFocusOnTab: true
    border.width: activeFocus ? Metrics.focusBorder : 0
    border.color: Theme.primary
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    Keys.onSpacePressed: activated()
    Accessible.role: Accessible.Button
    Accessible.name: count !== "" ? label + ", " + count : label
    Accessible.focusable: true
    Accessible.onPressAction: activated()
    color: selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.09)
                    : hover.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.04)
                                    : "transparent"

    Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }

    Icon {
        id: glyph
        anchors.left: parent.left
        anchors.leftMargin: Metrics.spaceM
        anchors.verticalCenter: parent.verticalCenter
        name: item.icon
        size: Metrics.iconControl
        color: item.tint
    }

    Text {
        textFormat: Text.PlainText
        anchors.left: glyph.right
        anchors.leftMargin: Metrics.spaceM
        anchors.right: countLabel.left
        anchors.rightMargin: Metrics.spaceS
        anchors.verticalCenter: parent.verticalCenter
        text: item.label
        elide: Text.ElideRight
        color: item.tint
        font.family: Theme.fontFamily
        font.pointSize: Metrics.body
        font.weight: item.selected ? Font.DemiBold : Font.Medium
    }

    Text {
        id: countLabel
        textFormat: Text.PlainText
        objectName: "count"
        visible: item.count !== ""
        anchors.right: parent.right
        anchors.rightMargin: Metrics.spaceM
        anchors.verticalCenter: parent.verticalCenter
        text: item.count
        color: item.selected ? Theme.primary : Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.85)
        font.family: Theme.fontFamily
        font.pointSize: Metrics.small
        font.weight: Font.DemiBold
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }

    TapHandler {
        onTapped: item.activated()
    }
}
