import QtQuick
import QtQuick.Controls
import Fenro

// The root frame: one window, one shell, the routed page inside it.
ApplicationWindow {
    id: root

    required property AppRouter router

    title: "Fenro"
    width: 1200
    height: 780
    minimumWidth: 420
    minimumHeight: 520
    visible: true
    color: "#F7F7F5"

    AdaptiveShell {
        anchors.fill: parent
        router: root.router
    }
}
