import QtQuick
import QtQuick.Controls
import Fenro

// A recipient field of the composer: addresses typed or pasted, the people of
// the mail offered below it as one types. Down and Up choose among them,
// Return or a click takes one.
TextField {
    id: field

    required property ComposerSheetViewModel sheet
    // The sheet's property this field edits: "to", "cc" or "bcc".
    required property string role
    property int highlighted: 0
    readonly property RecipientCompletion completion: sheet.completion
    readonly property bool offering: activeFocus && completion.field === role && completion.suggestions.length > 0

    function take(index) {
        field.sheet[field.role] = field.completion.completed(field.text, index);
        field.completion.clear();
        field.cursorPosition = field.length;
    }

    Accessible.name: placeholderText
    inputMethodHints: Qt.ImhEmailCharactersOnly
    text: sheet[role]
    onTextEdited: {
        sheet[role] = text;
        highlighted = 0;
        completion.suggest(role, text);
    }
    onActiveFocusChanged: if (!activeFocus && completion.field === role) completion.clear()

    Keys.onDownPressed: event => {
        if (offering)
            highlighted = Math.min(highlighted + 1, completion.suggestions.length - 1);
        else
            event.accepted = false;
    }
    Keys.onUpPressed: event => {
        if (offering)
            highlighted = Math.max(highlighted - 1, 0);
        else
            event.accepted = false;
    }
    Keys.onReturnPressed: event => {
        if (offering)
            take(highlighted);
        else
            event.accepted = false;
    }

    Popup {
        objectName: "suggestions:" + field.role
        y: field.height
        width: field.width
        padding: Metrics.spaceXs
        visible: field.offering
        focus: false
        closePolicy: Popup.NoAutoClose
        background: FenroPanel { raised: true }
        contentItem: Column {
            Repeater {
                model: field.offering ? field.completion.suggestions : []
                delegate: ItemDelegate {
                    required property string modelData
                    required property int index
                    objectName: "suggestion:" + field.role + ":" + index
                    width: parent ? parent.width : 0
                    focusPolicy: Qt.NoFocus
                    text: modelData
                    highlighted: index === field.highlighted
                    onClicked: field.take(index)
                }
            }
        }
    }
}
