import QtQuick
import QtQuick.Controls
import Fenro

// Hosts the composer sheet of the root frame: a modal sheet that rises from
// the bottom of the window whenever the Composer singleton opens one.
// Dismissing it (escape, a click outside) lets the sheet settle its draft.
Popup {
    id: host

    readonly property ComposerSheetViewModel sheetModel: Composer.sheet

    objectName: "composerHost"
    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    width: Math.min(Metrics.composerMaxWidth, parent ? parent.width - 2 * Metrics.spaceL : Metrics.composerMaxWidth)
    height: Math.min(sheetLoader.implicitHeight, parent ? parent.height - 2 * Metrics.spaceL : Metrics.composerFallbackHeight)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - Metrics.spaceL : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    enter: Transition {
        NumberAnimation { property: "y"; from: host.parent ? host.parent.height : 0; duration: 220; easing.type: Easing.OutCubic }
    }

    onSheetModelChanged: sheetModel ? open() : close()
    onClosed: if (sheetModel) sheetModel.close()
    // Before the sheet slides in, so that nothing typed meanwhile lands elsewhere.
    onAboutToShow: if (sheetLoader.item) sheetLoader.item.focusFirstField()

    background: FenroPanel { raised: true }

    contentItem: Loader {
        id: sheetLoader
        active: host.sheetModel !== null
        sourceComponent: ComposerSheet { sheet: host.sheetModel }
        onLoaded: if (host.visible) item.focusFirstField()
    }
}
