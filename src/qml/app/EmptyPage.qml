import QtQuick
import QtQuick.Controls
import Fenro

// A page whose screen is not built yet: its title on a transparent page.
Item {
    id: page

    property string title

    Label {
        objectName: "pageTitle"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 24
        text: page.title
        font.pixelSize: 22
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }
}
