import QtQuick
import QtQuick.Controls

// A page whose screen is not built yet: its title on the canvas.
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
        color: "#23272E"
    }
}
