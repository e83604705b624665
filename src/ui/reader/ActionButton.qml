import QtQuick
import QtQuick.Controls
import Fenro

// An icon button of the reader's action bar, named by its tooltip.
ToolButton {
    id: button

    property string tip
    property string iconName

    objectName: "action:" + tip
    ToolTip.visible: hovered
    ToolTip.text: tip
    Accessible.name: tip
    contentItem: Icon { name: button.iconName; size: Metrics.iconAction; color: Theme.secondary }
}
