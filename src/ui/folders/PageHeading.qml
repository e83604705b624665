import QtQuick
import QtQuick.Controls
import Fenro

// The title of a routed page, top left.
Label {
    objectName: "pageTitle"
    font.pointSize: Metrics.display
    font.weight: Font.DemiBold
    color: Theme.onSurface
}
