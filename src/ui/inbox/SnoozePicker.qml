import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// "Snooze until": three fixed wake-up times and a day of one's choosing.
Dialog {
    id: picker

    required property InboxViewModel inbox
    property string key
    property var options: ({ fixed: [] })

    function openFor(messageKey) {
        key = messageKey
        options = inbox.snoozeOptions()
        calendar.visible = false
        open()
    }

    readonly property FocusReturn focusReturn: FocusReturn { popup: picker }

    objectName: "snoozePicker"
    title: qsTr("Snooze until")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Metrics.pickerWidth
    modal: true

    ColumnLayout {
        anchors.fill: parent
        spacing: Metrics.spaceXs

        Repeater {
            model: picker.options.fixed
            delegate: ItemDelegate {
                required property var modelData
                required property int index
                objectName: "snooze:" + modelData.label
                Layout.fillWidth: true
                focus: index === 0
                text: modelData.label
                onClicked: {
                    picker.inbox.snoozeUntil(picker.key, modelData.wakeAt)
                    picker.close()
                }
            }
        }
        ItemDelegate {
            objectName: "snooze:pick"
            Layout.fillWidth: true
            text: picker.options.pickLabel || ""
            onClicked: {
                calendar.year = picker.options.firstYear
                calendar.month = picker.options.firstMonth
                calendar.visible = true
            }
        }

        // A month calendar from tomorrow to a year ahead, opening on
        // tomorrow's month; a day outside that is shown dimmed and takes no click.
        ColumnLayout {
            id: calendar
            objectName: "snoozeCalendar"
            property int year: 2000
            property int month: 1  // 1-12
            visible: false
            Layout.fillWidth: true
            spacing: Metrics.spaceXs

            function step(months) {
                const index = year * 12 + (month - 1) + months
                year = Math.floor(index / 12)
                month = index % 12 + 1
            }

            RowLayout {
                Layout.fillWidth: true
                ToolButton {
                    objectName: "snoozePreviousMonth"
                    Accessible.name: qsTr("Previous month")
                    contentItem: Icon { name: "chevron_left"; color: Theme.secondary }
                    onClicked: calendar.step(-1)
                }
                Label {
                    objectName: "snoozeMonth"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: picker.inbox.snoozeMonthTitle(calendar.year, calendar.month)
                    font.weight: Font.DemiBold
                }
                ToolButton {
                    objectName: "snoozeNextMonth"
                    Accessible.name: qsTr("Next month")
                    contentItem: Icon { name: "chevron_right"; color: Theme.secondary }
                    onClicked: calendar.step(1)
                }
            }
            DayOfWeekRow {
                Layout.fillWidth: true
                locale: Qt.locale("en_US")
            }
            MonthGrid {
                id: grid
                Layout.fillWidth: true
                locale: Qt.locale("en_US")
                year: calendar.year
                month: calendar.month - 1
                delegate: AbstractButton {
                    required property var model
                    readonly property bool offered: model.month === grid.month
                        && picker.inbox.snoozeDayOffered(model.year, model.month + 1, model.day)
                    objectName: "snoozeDay:" + model.year + "-" + (model.month + 1) + "-" + model.day
                    enabled: offered
                    focusPolicy: Qt.StrongFocus
                    implicitHeight: Metrics.tile
                    Accessible.name: picker.inbox.snoozeMonthTitle(model.year, model.month + 1) + " " + model.day
                    contentItem: Label {
                        text: parent.model.day
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        opacity: parent.offered ? 1 : 0.35
                        color: Theme.onSurface
                    }
                    background: Rectangle {
                        radius: Metrics.radiusS
                        color: parent.hovered || parent.activeFocus ? Qt.alpha(Theme.primary, 0.12) : "transparent"
                    }
                    onClicked: {
                        picker.inbox.snoozeOnDay(picker.key, model.year, model.month + 1, model.day)
                        picker.close()
                    }
                }
            }
        }
    }
}
