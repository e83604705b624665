import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The desktop sidebar: brand and compose, the mail folders with their counts,
// the theme switch and the account row.
Item {
    id: sidebar

    required property AdaptiveShellViewModel model

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: Metrics.spaceM
        anchors.topMargin: Metrics.spaceL
        anchors.rightMargin: Metrics.spaceM
        anchors.bottomMargin: Metrics.spaceM
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: Metrics.spaceL
            spacing: Metrics.spaceM

            Image {
                Layout.preferredWidth: Metrics.tile
                Layout.preferredHeight: Metrics.tile
                source: "qrc:/assets/branding/fenro-mark.png"
                sourceSize: Qt.size(2 * Metrics.tile, 2 * Metrics.tile)
                smooth: true
                mipmap: true
            }

            Text {
                text: "fenro"
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pointSize: Metrics.display
                font.weight: Font.Normal
                font.letterSpacing: Metrics.trackingWide
            }

            Item { Layout.fillWidth: true }

            AbstractButton {
                objectName: "composeButton"
                Layout.preferredWidth: Metrics.quietButton
                Layout.preferredHeight: Metrics.quietButton
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Compose (C)")
                Accessible.name: qsTr("Compose")
                background: Rectangle { radius: Metrics.radiusL; color: Theme.primary }
                contentItem: Icon { name: "edit"; size: Metrics.icon; color: Theme.onPrimary }
                // The composer registers itself as the `Composer` singleton.
                onClicked: Composer.openNew()
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }

        Repeater {
            model: sidebar.model.sidebarItems
            delegate: NavItem {
                required property var modelData
                objectName: "nav:" + modelData.path
                Layout.fillWidth: true
                Layout.topMargin: modelData.gapBefore ? Metrics.spaceGroup : 0
                label: modelData.label
                selected: sidebar.model.selectedSidebarPath === modelData.path
                icon: selected ? modelData.selectedIcon : modelData.icon
                count: sidebar.model.sidebarCounts[modelData.path] || ""
                onActivated: sidebar.model.navigate(modelData.path)
            }
        }

        Item { Layout.fillHeight: true }

        Row {
            Layout.bottomMargin: Metrics.spaceS
            spacing: Metrics.spaceXs

            Repeater {
                model: [
                    {mode: "light", icon: "light_mode", tip: "Light theme"},
                    {mode: "dark", icon: "dark_mode", tip: "Dark theme"},
                ]
                delegate: AbstractButton {
                    required property var modelData
                    objectName: "theme:" + modelData.mode
                    width: Metrics.tile
                    height: Metrics.tile
                    ToolTip.visible: hovered
                    ToolTip.text: modelData.tip
                    Accessible.name: modelData.tip
                    background: Rectangle {
                        radius: Metrics.radiusM
                        color: parent.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.06)
                                              : "transparent"
                    }
                    contentItem: Icon {
                        name: modelData.icon
                        size: Metrics.iconControl
                        color: Theme.mode === modelData.mode ? Theme.primary : Theme.secondary
                    }
                    onClicked: sidebar.model.chooseTheme(modelData.mode)
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.outline
        }

        AccountRow {
            objectName: "accountRow"
            visible: sidebar.model.hasAccount
            Layout.fillWidth: true
            Layout.topMargin: Metrics.spaceM
            model: sidebar.model
        }
    }
}
