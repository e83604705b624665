import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// Whether letters and signs alone are shortcuts in the inbox.
SettingsRow {
    title: qsTr("Single-key shortcuts")
    subtitle: qsTr("j and k move, e archives, # deletes, ? lists every key. Ctrl shortcuts, the arrows, Enter and Delete always work.")

    Switch {
        objectName: "singleKeyShortcuts"
        Accessible.name: qsTr("Single-key shortcuts")
        checked: App.singleKeyShortcuts
        onToggled: App.singleKeyShortcuts = checked
    }
}
