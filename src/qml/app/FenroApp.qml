import QtQuick
import QtQuick.Controls
import Fenro

// The root frame: one window, one shell around the routed page, and the
// floating notice above everything.
ApplicationWindow {
    id: root

    title: "Fenro"
    width: 1200
    height: 780
    minimumWidth: 420
    minimumHeight: 520
    visible: true
    color: Theme.surface
    font.family: Theme.fontFamily

    AdaptiveShell {
        objectName: "adaptiveShell"
        anchors.fill: parent
        router: App.router
    }

    FloatingNotice {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        z: 10
    }
}
