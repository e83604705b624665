import QtQuick
import QtQuick.Controls
import Fenro

// A multi-line field with an outline, which the standard text area lacks; the
// outline takes the accent colour while the field has focus.
TextArea {
    id: area

    background: Rectangle {
        radius: Metrics.radiusS
        color: "transparent"
        border.color: area.activeFocus ? Theme.primary : Theme.outline
    }
}
