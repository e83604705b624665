import QtQuick
import QtQuick.Controls
import Fenro

// The title of a routed page, top left.
Label {
    objectName: "pageTitle"
    font.pixelSize: 22
    font.weight: Font.DemiBold
    color: Theme.onSurface
}
