import QtQuick
import QtQuick.Controls
import Fenro

// A modal dialog centred over the window, in the theme's colours. A popup
// does not follow later changes of the window's palette, so the dialog binds
// the roles that its own controls read to the theme.
Dialog {
    id: dialog

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: Metrics.spaceXl
    topPadding: Metrics.spaceM

    readonly property FocusReturn focusReturn: FocusReturn { popup: dialog }

    palette.window: Theme.surface
    palette.windowText: Theme.onSurface
    palette.base: Theme.surface
    palette.text: Theme.onSurface
    palette.button: Theme.surface
    palette.buttonText: Theme.onSurface
    palette.placeholderText: Theme.secondary
    palette.highlight: Theme.primary
    palette.highlightedText: Theme.onPrimary
    palette.light: Theme.surface
    palette.midlight: Theme.outline
    palette.mid: Theme.outline
    palette.dark: Theme.primary

    background: Rectangle {
        color: Theme.surface
        border.color: Theme.outline
        radius: Metrics.radiusXl
    }

    header: Label {
        visible: dialog.title !== ""
        text: dialog.title
        padding: Metrics.spaceXl
        bottomPadding: 0
        wrapMode: Text.Wrap
        font.pointSize: Metrics.title
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }

    // The button row lies on the dialog's own background, inside its border
    // and rounded corners.
    onFooterChanged: {
        if (footer && footer.background)
            footer.background.visible = false
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.35)
    }
}
