import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// One message of a conversation: a header that toggles it and, expanded, its
// attachments and body. A lone message is always open and has no toggle.
Item {
    id: section

    required property int index
    required property string key
    required property string sender
    required property string address
    required property string details
    required property string fullDate
    required property string preview
    required property string date
    required property bool expanded
    required property bool bodyLoading
    required property bool bodyRich
    required property string bodyText
    required property bool bodyShortened
    required property var bodyPieces
    required property var attachments
    required property bool inTrash
    property bool single: false
    // The height the whole of a long text may take before it scrolls itself.
    property real pageHeight: Metrics.longTextPage

    signal toggled()
    signal openAttachment(string id)
    signal showWholeText()
    signal openTextAsFile()
    signal openLink(string reference)
    signal pointAtLink(string reference)

    objectName: "section:" + key
    implicitHeight: column.implicitHeight + 1

    ColumnLayout {
        id: column
        width: parent.width
        spacing: Metrics.spaceS

        Item {
            objectName: "sectionHeader"
            Layout.fillWidth: true
            Layout.topMargin: Metrics.spaceM
            implicitHeight: header.implicitHeight
            RowLayout {
                id: header
                width: parent.width
                spacing: Metrics.spaceM
                GradientAvatar {
                    seed: section.address
                    initials: Theme.initialsFor(section.sender, section.address)
                    diameter: section.single ? Metrics.avatarLarge : Metrics.avatarSmall
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.spaceXxs
                    Text {
                        textFormat: Text.PlainText
                        objectName: "inTrashMark"
                        visible: section.inTrash
                        text: qsTr("In Trash")
                        color: Theme.secondary
                        font.family: Theme.fontFamily
                        font.pointSize: Metrics.small
                        font.weight: Font.DemiBold
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "sectionSender"
                        Layout.fillWidth: true
                        text: section.sender
                        elide: Text.ElideRight
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pointSize: Metrics.field
                        font.weight: Font.DemiBold
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        objectName: "sectionDetails"
                        readonly property bool open: section.single || section.expanded
                        visible: open || section.preview !== ""
                        // The open message's address and recipients; a closed one's preview.
                        text: open ? section.details : section.preview
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.secondary
                        font.family: Theme.fontFamily
                        font.pointSize: Metrics.small
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "sectionDate"
                    text: section.single || section.expanded ? section.fullDate : section.date
                    color: Theme.secondary
                    font.family: Theme.fontFamily
                    font.pointSize: Metrics.caption
                }
                Icon {
                    visible: !section.single
                    name: section.expanded ? "expand_less" : "expand_more"
                    color: Theme.secondary
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: !section.single
                cursorShape: Qt.PointingHandCursor
                onClicked: section.toggled()
            }
        }

        AttachmentChips {
            Layout.fillWidth: true
            Layout.leftMargin: section.single ? 0 : Metrics.threadIndent
            visible: section.expanded && !section.single && section.attachments.length > 0
            attachments: section.attachments
            onOpen: id => section.openAttachment(id)
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Metrics.chipButton
            Layout.preferredHeight: Metrics.chipButton
            visible: section.expanded && section.bodyLoading
            running: visible
        }

        // A long text shows its beginning; the whole is a click away.
        Row {
            Layout.leftMargin: section.single ? 0 : Metrics.threadIndent
            visible: section.expanded && section.bodyShortened
            spacing: Metrics.spaceS
            FenroButton {
                objectName: "showWholeText"
                text: qsTr("Show the whole message")
                onClicked: section.showWholeText()
            }
            FenroButton {
                objectName: "openTextAsFile"
                text: qsTr("Open as a file")
                flat: true
                onClicked: section.openTextAsFile()
            }
        }

        MessageBody {
            objectName: "sectionBody"
            Layout.fillWidth: true
            Layout.maximumWidth: section.single ? -1 : Metrics.readingMaxWidth
            Layout.leftMargin: section.single ? 0 : Metrics.threadIndent
            visible: section.expanded && !section.bodyLoading && section.bodyPieces.length === 0
            rich: section.bodyRich
            bodyText: section.bodyText
            onOpenLink: reference => section.openLink(reference)
            onPointAtLink: reference => section.pointAtLink(reference)
        }

        // The whole of a long text, piece by piece: only the pieces in view
        // are laid out.
        ListView {
            objectName: "wholeText"
            Layout.fillWidth: true
            Layout.maximumWidth: section.single ? -1 : Metrics.readingMaxWidth
            Layout.leftMargin: section.single ? 0 : Metrics.threadIndent
            Layout.preferredHeight: Math.min(contentHeight, section.pageHeight)
            visible: section.expanded && section.bodyPieces.length > 0
            clip: true
            model: visible ? section.bodyPieces : []
            ScrollBar.vertical: ScrollBar { Accessible.name: qsTr("Scroll the message") }
            delegate: MessageBody {
                required property string modelData
                width: ListView.view.width
                bodyText: modelData
            }
        }

        AttachmentChips {
            Layout.fillWidth: true
            visible: section.single && section.attachments.length > 0
            attachments: section.attachments
            onOpen: id => section.openAttachment(id)
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outline; opacity: 0.6; visible: !section.single }
    }
}
