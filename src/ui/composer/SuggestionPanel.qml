import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The suggestion that streamed in, with the choice to take it over the draft.
FenroPanel {
    id: panel

    required property ComposerSheetViewModel sheet
    readonly property WritingAssistant assistant: sheet.assistant

    objectName: "suggestionPanel"
    padding: Metrics.spaceM
    implicitHeight: content.implicitHeight + 2 * padding

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Metrics.spaceS

        Label {
            textFormat: Text.PlainText
            objectName: "suggestionText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: panel.assistant.suggestion
            color: Theme.onSurface
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.spaceS
            Button {
                objectName: "useSuggestion"
                highlighted: true
                enabled: !panel.assistant.busy
                text: qsTr("Use this version")
                onClicked: panel.sheet.useSuggestion()
            }
            Button {
                objectName: "keepMine"
                flat: true
                enabled: !panel.assistant.busy
                text: qsTr("Keep mine")
                onClicked: panel.assistant.keepMine()
            }
            Item { Layout.fillWidth: true }
            Label {
                textFormat: Text.PlainText
                objectName: "creditsUsed"
                visible: text !== ""
                text: panel.assistant.creditsUsedText
                font.pointSize: Metrics.small
                color: Theme.secondary
            }
        }
    }
}
