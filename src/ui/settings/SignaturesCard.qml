import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// One signature per connected address, edited with a live preview.
ColumnLayout {
    id: card

    spacing: 0

    SignaturesViewModel {
        id: signatures
        scope: App
    }

    SettingsRow {
        Layout.fillWidth: true
        visible: signatures.rows.length === 0
        title: qsTr("No mailboxes connected")
        subtitle: qsTr("Connect a mailbox, then give each address its own signature. HTML welcome, previewed as you type.")
    }

    Repeater {
        model: signatures.rows
        delegate: ColumnLayout {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 0
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                visible: index > 0
                color: Theme.outline
            }
            RowLayout {
                Layout.fillWidth: true
                // The Material Icons font has no "signature" ligature; "draw" is its pen.
                Icon { Layout.leftMargin: Metrics.spaceM; name: "draw"; color: Theme.secondary }
                SettingsRow {
                    Layout.fillWidth: true
                    objectName: "signature:" + modelData.account
                    title: modelData.account
                    subtitle: modelData.subtitle
                    Button {
                        objectName: "signatureEdit"
                        text: qsTr("Edit")
                        flat: true
                        onClicked: editor.edit(modelData.account)
                    }
                }
            }
        }
    }

    FenroDialog {
        id: editor
        property string account
        objectName: "signatureEditor"
        width: Metrics.dialogWidestWidth
        height: Math.min(implicitHeight, parent.height - 2 * Metrics.spaceXxl)
        title: qsTr("Signature for ") + account

        function edit(forAccount) {
            account = forAccount
            field.text = signatures.signatureOf(forAccount)
            open()
        }

        ScrollView {
            anchors.fill: parent
            contentWidth: availableWidth
            ColumnLayout {
                width: parent.width
                spacing: Metrics.spaceM
                FramedTextArea {
                    id: field
                    objectName: "signatureField"
                    readonly property int fewestLines: 4
                    readonly property int mostLines: 8
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(fewestLines, Math.min(mostLines, lineCount)) * Metrics.codeLine + Metrics.spaceL
                    font.family: "monospace"
                    font.pointSize: Metrics.body
                    wrapMode: TextEdit.Wrap
                    placeholderText: qsTr("<b>Ann Lee</b><br>\nHead of Sales, Acme<br>\n<a href=\"https://acme.example\">acme.example</a>")
                }
                Label {
                    text: qsTr("PREVIEW")
                    font.pointSize: Metrics.caption
                    font.letterSpacing: Metrics.trackingCaps
                    color: Theme.secondary
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: preview.implicitHeight + Metrics.spaceXl
                    radius: Metrics.radiusM
                    color: "transparent"
                    border.color: Theme.outline
                    Text {
                        id: preview
                        objectName: "signaturePreview"
                        readonly property string html: signatures.previewHtml(field.text)
                        anchors.fill: parent
                        anchors.margins: Metrics.spaceM
                        wrapMode: Text.Wrap
                        color: html === "" ? Theme.secondary : Theme.onSurface
                        textFormat: html === "" ? Text.PlainText : Text.RichText
                        text: html === "" ? qsTr("No signature.") : html
                    }
                }
            }
        }

        footer: DialogButtonBox {
            Button {
                objectName: "signatureRemove"
                text: qsTr("Remove signature")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    signatures.remove(editor.account)
                    editor.close()
                }
            }
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "signatureSave"
                text: qsTr("Save")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: signatures.save(account, field.text)
    }
}
