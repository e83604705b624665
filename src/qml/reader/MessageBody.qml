import QtQuick
import Fenro

// A message body in the reading style: sanitised rich text or plain text,
// both selectable and read-only.
TextEdit {
    property bool rich: false
    property string bodyText

    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    textFormat: rich ? TextEdit.RichText : TextEdit.PlainText
    text: bodyText
    color: Theme.onSurface
    selectionColor: Qt.alpha(Theme.primary, 0.3)
    selectedTextColor: Theme.onSurface
    font.family: Theme.fontFamily
    font.pointSize: 15.5 * 0.75
}
