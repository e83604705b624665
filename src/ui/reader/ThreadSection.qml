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
    required property string preview
    required property string date
    required property bool expanded
    required property bool bodyLoading
    required property bool bodyRich
    required property string bodyText
    required property var attachments
    property bool single: false

    signal toggled()
    signal openAttachment(string id)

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
                    diameter: section.single ? 38 : 30
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.spaceXxs
                    Text {
                        textFormat: Text.PlainText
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
                        visible: section.single || (!section.expanded && section.preview !== "")
                        text: section.single ? qsTr("to me") : section.preview
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.secondary
                        font.family: Theme.fontFamily
                        font.pointSize: Metrics.small
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    text: section.date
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
            Layout.leftMargin: section.single ? 0 : 40
            visible: section.expanded && !section.single && section.attachments.length > 0
            attachments: section.attachments
            onOpen: id => section.openAttachment(id)
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            visible: section.expanded && section.bodyLoading
            running: visible
        }

        MessageBody {
            objectName: "sectionBody"
            Layout.fillWidth: true
            Layout.maximumWidth: section.single ? -1 : 660
            Layout.leftMargin: section.single ? 0 : 40
            visible: section.expanded && !section.bodyLoading
            rich: section.bodyRich
            bodyText: section.bodyText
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
