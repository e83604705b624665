import QtQuick
import Fenro

// A Material icon by its ligature name ("edit", "inbox", "archive"). Without
// the icon font the name's first letter stands in, so a control never goes blank.
Text {
    id: icon

    property string name
    property real size: Metrics.icon
    readonly property bool fontAvailable: Theme.iconFontFamily !== ""

    width: size
    height: size
    color: Theme.onSurface
    text: fontAvailable ? name : name.charAt(0).toUpperCase()
    font.family: fontAvailable ? Theme.iconFontFamily : Theme.fontFamily
    font.pointSize: (fontAvailable ? size : Math.round(size * 0.7)) * Metrics.pt
    font.weight: fontAvailable ? Font.Normal : Font.DemiBold
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
