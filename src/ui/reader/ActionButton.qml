import QtQuick
import QtQuick.Controls
import Fenro

// An icon button of the reader's action bar, named by its tooltip; the
// tooltip also shows the inbox key that does the same (`keys`, if any).
ToolButton {
    id: button

    property string tip
    property string keys
    property string iconName

    objectName: "action:" + tip
    ToolTip.visible: hovered
    ToolTip.text: keys === "" ? tip : qsTr("%1 (%2)").arg(tip).arg(keys)
    Accessible.name: tip
    Accessible.description: keys
    contentItem: Icon { name: button.iconName; size: Metrics.iconAction; color: Theme.secondary }
}
