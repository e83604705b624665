import QtQuick
import QtQuick.Controls
import Fenro

// The theme's single-line field: dense, filled with the surface colour, with
// a hairline border (radius 8) that turns accent-coloured and 1.5 pixels wide
// on focus. Every colour is bound to the theme, so an open field follows a
// theme change.
TextField {
    id: field

    color: Theme.onSurface
    placeholderTextColor: Theme.secondary
    selectionColor: Theme.primary
    selectedTextColor: Theme.onPrimary
    font.family: Theme.fontFamily
    topPadding: Metrics.spaceS
    bottomPadding: Metrics.spaceS
    leftPadding: Metrics.spaceM
    rightPadding: Metrics.spaceM

    background: Rectangle {
        implicitWidth: Metrics.fieldMinWidth
        implicitHeight: Metrics.controlHeight
        radius: Metrics.radiusM
        color: Theme.surface
        border.width: field.activeFocus ? Metrics.fieldFocusBorder : 1
        border.color: field.activeFocus ? Theme.primary : Theme.outline
    }
}
