import QtQuick
import QtQuick.Controls
import Fenro

// The root frame: one window, one shell around the routed page, and the
// floating notice above everything.
ApplicationWindow {
    id: root

    title: qsTr("Fenro")
    width: Metrics.windowWidth
    height: Metrics.windowHeight
    minimumWidth: Metrics.windowMinWidth
    minimumHeight: Metrics.windowMinHeight
    visible: true
    color: Theme.surface
    font.family: Theme.fontFamily

    // The standard controls (buttons, fields, menus, dialogs) take their
    // colours from the theme, so they follow the light and dark palettes.
    palette.window: Theme.surface
    palette.windowText: Theme.onSurface
    palette.base: Theme.surface
    palette.alternateBase: Theme.background
    palette.text: Theme.onSurface
    palette.button: Theme.surface
    palette.buttonText: Theme.onSurface
    palette.brightText: Theme.onPrimary
    palette.highlight: Theme.primary
    palette.highlightedText: Theme.onPrimary
    palette.placeholderText: Theme.secondary
    palette.toolTipBase: Theme.onSurface
    palette.toolTipText: Theme.background
    palette.light: Theme.surface
    palette.midlight: Theme.outline
    palette.mid: Theme.outline
    palette.dark: Theme.primary
    palette.shadow: Theme.outline

    AdaptiveShell {
        objectName: "adaptiveShell"
        anchors.fill: parent
    }

    ComposerHost {}

    FloatingNotice {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Metrics.spaceXxl
        z: 10
    }
}
