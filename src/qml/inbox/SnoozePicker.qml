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
        dayPicker.visible = false
        open()
    }

    objectName: "snoozePicker"
    title: "Snooze until"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 300
    modal: true

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        Repeater {
            model: picker.options.fixed
            delegate: ItemDelegate {
                required property var modelData
                objectName: "snooze:" + modelData.label
                Layout.fillWidth: true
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
                day.value = 0
                dayPicker.visible = true
            }
        }

        // The days from tomorrow to a year ahead, tomorrow first.
        RowLayout {
            id: dayPicker
            visible: false
            Layout.fillWidth: true
            SpinBox {
                id: day
                objectName: "snoozeDay"
                Layout.fillWidth: true
                editable: false
                from: 0
                to: picker.options.dayCount ? picker.options.dayCount - 1 : 0
                textFromValue: value => picker.inbox.snoozeDayLabel(value)
            }
            Button {
                objectName: "snoozeDayChosen"
                text: "Snooze"
                onClicked: {
                    picker.inbox.snoozeOnDay(picker.key, day.value)
                    picker.close()
                }
            }
        }
    }
}
