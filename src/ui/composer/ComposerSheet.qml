import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The composer sheet: sender, recipients, subject, body, attachments, the
// signature choice, sending with undo, and the writing assistance.
Item {
    id: root

    required property ComposerSheetViewModel sheet
    readonly property WritingAssistant assistant: sheet.assistant

    objectName: "composerSheet"

    // Where typing starts: the body of an answer, else the To field.
    function focusFirstField() {
        if (root.sheet.to !== "")
            body.forceActiveFocus()
        else
            toField.forceActiveFocus()
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: root.sheet.canSend
        onActivated: root.sheet.send()
    }

    implicitHeight: column.implicitHeight + 2 * Metrics.spaceXl
    implicitWidth: Metrics.composerWidth

    // Files dropped anywhere on the composer are attached. Above the fields,
    // so that the body never takes a dropped file as text; it lets every
    // click through.
    DropArea {
        objectName: "composerDropArea"
        anchors.fill: parent
        z: 1
        onEntered: drag => drag.accepted = drag.hasUrls
        onDropped: drop => {
            root.sheet.attachDropped(drop.urls);
            drop.accept(Qt.CopyAction);
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Metrics.spaceXl
        spacing: Metrics.spaceM

        RowLayout {
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                objectName: "composerTitle"
                text: root.sheet.title
                font.pointSize: Metrics.heading
                font.weight: Font.DemiBold
                color: Theme.onSurface
                Layout.fillWidth: true
            }
            Label {
                textFormat: Text.PlainText
                objectName: "composerCredits"
                visible: text !== ""
                text: root.sheet.creditsText
                font.pointSize: Metrics.small
                color: Theme.secondary
            }
        }

        RowLayout {
            visible: root.sheet.fromMenuVisible
            Layout.fillWidth: true
            Label { text: "From"; color: Theme.secondary }
            ComboBox {
                objectName: "composerFrom"
                Layout.fillWidth: true
                model: root.sheet.accounts
                currentIndex: root.sheet.accounts.indexOf(root.sheet.fromAccount)
                onActivated: index => root.sheet.chooseAccount(root.sheet.accounts[index])
            }
        }

        RecipientField {
            id: toField
            objectName: "composerTo"
            Layout.fillWidth: true
            placeholderText: qsTr("To")
            sheet: root.sheet
            role: "to"
            rightPadding: ccBccButtons.width + Metrics.spaceS

            Row {
                id: ccBccButtons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.rightMargin: Metrics.spaceXs
                ToolButton {
                    objectName: "composerShowCc"
                    visible: !root.sheet.ccVisible
                    text: qsTr("Cc")
                    onClicked: root.sheet.showCc()
                }
                ToolButton {
                    objectName: "composerShowBcc"
                    visible: !root.sheet.bccVisible
                    text: qsTr("Bcc")
                    onClicked: root.sheet.showBcc()
                }
            }
        }

        RecipientField {
            objectName: "composerCc"
            visible: root.sheet.ccVisible
            Layout.fillWidth: true
            placeholderText: qsTr("Cc")
            sheet: root.sheet
            role: "cc"
        }

        RecipientField {
            objectName: "composerBcc"
            visible: root.sheet.bccVisible
            Layout.fillWidth: true
            placeholderText: qsTr("Bcc")
            sheet: root.sheet
            role: "bcc"
        }

        TextField {
            objectName: "composerSubject"
            Layout.fillWidth: true
            placeholderText: qsTr("Subject")
            Accessible.name: placeholderText
            text: root.sheet.subject
            onTextEdited: root.sheet.subject = text
        }

        ScrollView {
            ScrollBar.vertical: ScrollBar { Accessible.name: qsTr("Scroll the message") }
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            readonly property int fewestLines: 6
            readonly property int mostLines: 12
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(fewestLines, Math.min(mostLines, body.lineCount)) * body.font.pixelSize * 1.5 + Metrics.spaceL
            TextArea {
                id: body
                objectName: "composerBody"
                placeholderText: qsTr("Write your message…")
                Accessible.name: qsTr("Message")
                wrapMode: TextEdit.Wrap
                text: root.sheet.body
                onTextChanged: if (text !== root.sheet.body) root.sheet.body = text
                // An answer is written above the quote; a draft goes on at its end.
                Component.onCompleted: cursorPosition = root.sheet.caretAtStart ? 0 : length
                // Tab moves on, as in every other field; a message holds no tabs.
                Keys.onTabPressed: event => body.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: event => body.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.spaceS

            Button {
                objectName: "composerImprove"
                flat: true
                enabled: !root.assistant.busy
                text: root.assistant.improveLabel
                icon.name: "auto_fix_high"
                onClicked: root.assistant.improve()
                background: Rectangle {
                    radius: Metrics.radiusM
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.outline
                }
            }
            BusyIndicator {
                visible: root.assistant.busy
                running: visible
                Layout.preferredWidth: Metrics.indicator
                Layout.preferredHeight: Metrics.indicator
            }
            ToolButton {
                id: actionsButton
                objectName: "composerActions"
                enabled: !root.assistant.busy
                ToolTip.visible: hovered
                ToolTip.text: qsTr("More writing actions")
                Accessible.name: ToolTip.text
                contentItem: Icon { name: "expand_more"; color: Theme.onSurface }
                onClicked: {
                    const place = mapToItem(null, 0, height)
                    actionsMenu.openAt(place.x, place.y, root.assistant.menuEntries)
                }
            }
            Button {
                objectName: "composerCancelAssist"
                visible: root.assistant.busy
                flat: true
                text: qsTr("Cancel")
                onClicked: root.assistant.cancel()
            }
            Button {
                objectName: "composerAttach"
                flat: true
                enabled: !root.sheet.sending
                text: qsTr("Attach a file")
                onClicked: root.sheet.attach()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "composerDiscard"
                flat: true
                enabled: !root.sheet.sending
                text: qsTr("Discard")
                icon.name: "delete"
                onClicked: root.sheet.discard()
            }
            BusyIndicator {
                visible: root.sheet.sending
                running: visible
                Layout.preferredWidth: Metrics.indicator
                Layout.preferredHeight: Metrics.indicator
            }
            Button {
                objectName: "composerSend"
                highlighted: true
                enabled: root.sheet.canSend
                text: root.sheet.sending ? qsTr("Sending…") : qsTr("Send")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Send (Ctrl+Enter)")
                icon.name: "send"
                onClicked: root.sheet.send()
            }
        }

        Flow {
            visible: root.sheet.attachmentNames.length > 0
            Layout.fillWidth: true
            spacing: Metrics.spaceS
            Repeater {
                model: root.sheet.attachmentNames
                delegate: Rectangle {
                    required property string modelData
                    required property int index
                    objectName: "attachmentChip:" + index
                    radius: height / 2
                    height: Metrics.chipHeight
                    width: chipRow.implicitWidth + Metrics.spaceL
                    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: Metrics.spaceXs
                        Icon { name: "attach_file"; size: Metrics.iconMenu; color: Theme.secondary }
                        Label {
                            objectName: "attachmentChipName:" + index
                            textFormat: Text.PlainText
                            text: modelData
                            color: Theme.onSurface
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            objectName: "attachmentChipSize:" + index
                            textFormat: Text.PlainText
                            text: root.sheet.attachmentSizes[index] ?? ""
                            color: Theme.secondary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        ToolButton {
                            objectName: "removeAttachment:" + index
                            width: Metrics.chipButton
                            height: Metrics.chipButton
                            contentItem: Icon { name: "close"; size: Metrics.iconSmall; color: Theme.secondary }
                            onClicked: root.sheet.removeAttachment(index)
                        }
                    }
                }
            }
        }

        RowLayout {
            visible: root.sheet.hasSignature
            Layout.fillWidth: true
            CheckBox {
                objectName: "composerIncludeSignature"
                checked: root.sheet.includeSignature
                onToggled: root.sheet.includeSignature = checked
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: qsTr("Include signature · ") + root.sheet.signatureLine
                color: Theme.secondary
            }
        }

        Label {
            textFormat: Text.PlainText
            objectName: "composerError"
            visible: text !== ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: root.sheet.errorText
            color: Theme.error
        }

        SuggestionPanel {
            visible: root.assistant.suggestion !== ""
            Layout.fillWidth: true
            sheet: root.sheet
        }
    }

    FenroContextMenu {
        id: actionsMenu
        onChosen: value => root.assistant.choose(value)
    }

    NewActionDialog {
        assistant: root.assistant
    }
}
