import QtQuick
import Fenro

// The bottom bar of the narrow layout: four destinations, the Inbox with a
// badge of unread mail.
FenroBackground {
    id: bar

    required property AdaptiveShellViewModel model

    implicitHeight: Metrics.compactBar

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.outline
    }

    Row {
        anchors.fill: parent

        Repeater {
            model: bar.model.compactItems
            delegate: Item {
                id: destination
                required property var modelData
                required property int index
                readonly property bool selected: bar.model.compactIndex === index
                readonly property string badge: bar.model.compactBadges[modelData.path] || ""

                objectName: "bottom:" + modelData.path
                width: bar.width / 4
                height: bar.height
                // Reached with Tab, chosen with Enter or Space, and named for screen readers.
                activeFocusOnTab: true
                Keys.onReturnPressed: bar.model.navigate(modelData.path)
                Keys.onEnterPressed: bar.model.navigate(modelData.path)
                Keys.onSpacePressed: bar.model.navigate(modelData.path)
                Accessible.role: Accessible.Button
                Accessible.name: badge !== "" ? modelData.label + ", " + badge : modelData.label
                Accessible.focusable: true
                Accessible.selected: selected
                Accessible.onPressAction: bar.model.navigate(modelData.path)

                Rectangle {
                    id: pill
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    anchors.topMargin: Metrics.spaceS
                    width: Metrics.navPillWidth
                    height: Metrics.chipHeight
                    radius: height / 2
                    color: destination.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                                                : "transparent"
                    border.width: destination.activeFocus ? Metrics.focusBorder : 0
                    border.color: Theme.primary

                    Icon {
                        anchors.centerIn: parent
                        name: destination.modelData.icon
                        size: Metrics.iconBar
                        color: destination.selected ? Theme.primary : Theme.secondary
                    }

                    Rectangle {
                        objectName: "badge"
                        visible: destination.badge !== ""
                        x: parent.width / 2 + Metrics.spaceXs
                        y: -Metrics.spaceXxs
                        height: Metrics.badge
                        width: Math.max(Metrics.badge, badgeText.implicitWidth + Metrics.spaceS)
                        radius: Metrics.radiusM
                        color: Theme.primary

                        Text {
                            id: badgeText
                            textFormat: Text.PlainText
                            objectName: "badgeText"
                            anchors.centerIn: parent
                            text: destination.badge
                            color: Theme.onPrimary
                            font.family: Theme.fontFamily
                            font.pointSize: Metrics.tiny
                            font.weight: Font.DemiBold
                        }
                    }
                }

                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: pill.bottom
                    anchors.topMargin: Metrics.spaceXs
                    text: destination.modelData.label
                    color: destination.selected ? Theme.onSurface : Theme.secondary
                    font.family: Theme.fontFamily
                    font.pointSize: Metrics.small
                    font.weight: destination.selected ? Font.DemiBold : Font.Medium
                }

                TapHandler {
                    onTapped: bar.model.navigate(destination.modelData.path)
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
    }
}
