import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The shell that stays on screen across every location: navigation on the
// left, the routed page beside it.
Item {
    id: shell

    required property AppRouter router

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "sidebar"
            Layout.fillHeight: true
            Layout.preferredWidth: 220
            color: "#FFFFFF"
            border.color: "#E8E9EC"

            Column {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 2

                Repeater {
                    model: shell.router.routes
                    delegate: ItemDelegate {
                        required property var modelData
                        objectName: "nav:" + modelData.path
                        width: parent ? parent.width : 0
                        text: modelData.title
                        highlighted: shell.router.location === modelData.path
                        onClicked: shell.router.go(modelData.path)
                    }
                }
            }
        }

        Loader {
            objectName: "page"
            Layout.fillWidth: true
            Layout.fillHeight: true
            source: shell.router.page
            onLoaded: item.title = Qt.binding(() => shell.router.title)
        }
    }
}
