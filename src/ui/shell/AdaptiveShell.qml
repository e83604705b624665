import QtQuick
import Fenro

// The frame around every page. From 1000 wide: the sidebar, a hairline and
// the page. Narrower: the page above a bottom bar of four destinations. The
// page keeps its place (and its state) when the layout switches.
FenroBackground {
    id: shell

    AdaptiveShellViewModel {
        id: shellModel
        scope: App
        availableWidth: shell.width
    }

    Sidebar {
        id: sidebar
        objectName: "sidebar"
        visible: shellModel.desktop
        width: Metrics.sidebarWidth
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        model: shellModel
    }

    Rectangle {
        id: divider
        visible: shellModel.desktop
        width: 1
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: sidebar.right
        color: Theme.outline
    }

    Loader {
        id: page
        objectName: "page"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: shellModel.desktop ? sidebar.width + divider.width : 0
        anchors.bottomMargin: shellModel.desktop ? 0 : compactBar.height
        source: App.router.page
        onLoaded: {
            if (item.hasOwnProperty("title"))
                item.title = Qt.binding(() => App.router.title)
        }
    }

    CompactBar {
        id: compactBar
        objectName: "compactBar"
        visible: !shellModel.desktop
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: shellModel
    }

    AbandonedChangeNotice {
        anchors.top: parent.top
        anchors.topMargin: Metrics.spaceL
        anchors.horizontalCenter: page.horizontalCenter
        z: 1
    }
}
