import QtQuick
import Fenro

// A message body in the reading style (15.5 points, lines 1.6 apart):
// sanitised rich text or plain text, both selectable and read-only. Its links
// open on a click, or on Enter once Tab has reached them.
TextEdit {
    id: body

    property bool rich: false
    property string bodyText
    // The link Tab has reached, by reference; empty when none.
    property string focusedLink: ""

    signal openLink(string reference)
    signal pointAtLink(string reference)

    readOnly: true
    selectByMouse: true
    // A screen reader reads the text itself through the text interface.
    Accessible.role: Accessible.EditableText
    Accessible.readOnly: true
    Accessible.multiLine: true
    Accessible.name: qsTr("Message text")
    activeFocusOnTab: true
    wrapMode: TextEdit.Wrap
    textFormat: rich ? TextEdit.RichText : TextEdit.PlainText
    text: bodyText
    color: Theme.onSurface
    selectionColor: Qt.alpha(Theme.primary, 0.3)
    selectedTextColor: Theme.onSurface
    font.family: Theme.fontFamily
    font.pointSize: Metrics.reading

    onTextChanged: { lineHeight.apply(); links.paint() }
    onTextFormatChanged: { lineHeight.apply(); links.paint() }
    onLinkActivated: link => body.openLink(link)
    onLinkHovered: link => body.pointAtLink(link)
    onActiveFocusChanged: if (!activeFocus) reachLink({})

    function reachLink(found) {
        focusedLink = found.reference ?? ""
        if (focusedLink !== "")
            select(found.start, found.end)
        else
            deselect()
        pointAtLink(focusedLink)
    }

    Keys.onPressed: event => {
        const backwards = event.key === Qt.Key_Backtab
        if (event.key === Qt.Key_Tab || backwards) {
            const found = links.next(focusedLink === "" ? -1 : selectionStart, backwards)
            reachLink(found)
            event.accepted = focusedLink !== ""
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && focusedLink !== "") {
            openLink(focusedLink)
            event.accepted = true
        }
    }

    ReadingLineHeight {
        id: lineHeight
        document: body.textDocument
        factor: Metrics.readingLineHeight
    }

    BodyLinks {
        id: links
        document: body.textDocument
        color: Theme.primary
        onColorChanged: paint()
    }
}
