import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// A wrapping row of attachment chips; a chip opens its file unless it is
// already being opened.
Flow {
    id: chips

    property var attachments: []

    signal open(string id)

    spacing: Metrics.spaceS

    Repeater {
        model: chips.attachments
        delegate: FenroPanel {
            id: chip
            required property var modelData
            objectName: "attachment:" + modelData.name
            width: Metrics.attachmentChip
            height: Metrics.barHeight
            padding: Metrics.spaceS
            RowLayout {
                width: Metrics.attachmentChip - 2 * Metrics.spaceS
                spacing: Metrics.spaceS
                Item {
                    width: Metrics.tile
                    height: Metrics.tile
                    Rectangle { anchors.fill: parent; radius: Metrics.radiusS; color: Qt.alpha(Theme.primary, 0.1) }
                    Icon { anchors.centerIn: parent; visible: !chip.modelData.opening; name: "description"; size: Metrics.iconMenu; color: Theme.primary }
                    BusyIndicator { anchors.fill: parent; padding: Metrics.spaceXs; running: chip.modelData.opening; visible: running }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: chip.modelData.name
                        elide: Text.ElideRight
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pointSize: Metrics.hint
                        font.weight: Font.DemiBold
                    }
                    Text {
                        textFormat: Text.PlainText
                        visible: chip.modelData.size !== ""
                        text: chip.modelData.size
                        color: Theme.secondary
                        font.family: Theme.fontFamily
                        font.pointSize: Metrics.caption
                    }
                }
                Icon { name: "open_in_new"; size: Metrics.iconCompact; color: Theme.secondary }
            }
            TapHandler {
                enabled: !chip.modelData.opening
                onTapped: chips.open(chip.modelData.id)
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
}
