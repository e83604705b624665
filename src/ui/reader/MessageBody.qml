import QtQuick
import Fenro

// A message body in the reading style (15.5 points, lines 1.6 apart):
// sanitised rich text or plain text, both selectable and read-only.
TextEdit {
    id: body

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
    font.pointSize: Metrics.reading

    onTextChanged: lineHeight.apply()
    onTextFormatChanged: lineHeight.apply()

    ReadingLineHeight {
        id: lineHeight
        document: body.textDocument
        factor: Metrics.readingLineHeight
    }
}
