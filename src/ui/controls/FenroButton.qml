import QtQuick
import QtQuick.Controls
import Fenro

// The theme's push button, radius 8: `highlighted` fills it with the accent
// colour and white text; `flat` makes it a text button in the muted colour;
// otherwise it is outlined, with ink text on a hairline border. An inactive
// button fades, so it never passes for an active one.
Button {
    id: button

    // An optional icon-font ligature shown before the text ("edit").
    property string iconName: ""
    readonly property color inkColour: highlighted ? Theme.onPrimary : flat ? Theme.secondary : Theme.onSurface

    opacity: enabled ? 1 : 0.45
    padding: Metrics.spaceS
    horizontalPadding: Metrics.spaceL
    font.family: Theme.fontFamily
    font.weight: Font.Medium

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Row {
            id: content
            anchors.centerIn: parent
            spacing: Metrics.spaceS
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName !== ""
                name: button.iconName
                size: Metrics.iconControl
                color: button.inkColour
            }
            Text {
                textFormat: Text.PlainText
                objectName: "buttonText"
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.inkColour
            }
        }
    }

    background: Rectangle {
        implicitWidth: Metrics.buttonMinWidth
        implicitHeight: Metrics.controlHeight
        radius: Metrics.radiusM
        color: button.highlighted ? (button.down ? Qt.darker(Theme.primary, 1.12) : Theme.primary)
                                  : button.down || button.hovered ? Qt.alpha(Theme.onSurface, 0.05) : "transparent"
        border.width: button.visualFocus ? Metrics.focusBorder : button.highlighted || button.flat ? 0 : 1
        border.color: button.visualFocus ? (button.highlighted ? Theme.onPrimary : Theme.primary) : Theme.outline
    }
}
