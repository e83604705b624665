import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// The drafts page: the outbox (messages waiting to go) and the drafts proper.
// A row opens its draft in the composer; the list reloads when it closes.
Item {
    id: page

    property string title: "Drafts"

    DraftsListModel {
        id: drafts
        composer: Composer
    }

    Label {
        id: heading
        textFormat: Text.PlainText
        objectName: "pageTitle"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Metrics.spaceXxl
        text: page.title
        font.pointSize: Metrics.display
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }

    BusyIndicator {
        objectName: "draftsLoading"
        anchors.centerIn: parent
        visible: drafts.loading && drafts.count === 0
        running: visible
    }

    Label {
        objectName: "draftsEmpty"
        anchors.centerIn: parent
        width: Math.min(Metrics.emptyStateWidth, parent.width - 2 * Metrics.spaceXxl)
        visible: !drafts.loading && drafts.count === 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pointSize: Metrics.body
        color: Theme.secondary
        text: qsTr("Nothing here. Anything you write and set aside lands in Drafts; anything sent without a connection waits in the Outbox and goes automatically.")
    }

    ListView {
        id: list
        objectName: "draftsList"
        anchors.top: heading.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Metrics.spaceL
        clip: true
        visible: drafts.count > 0
        model: drafts
        section.property: "section"
        section.delegate: Item {
            required property string section
            readonly property bool outbox: section !== "Drafts"
            width: ListView.view.width
            height: label.implicitHeight + (outbox || drafts.count === 0 ? Metrics.spaceM : Metrics.spaceM + Metrics.spaceL)
            Label {
                id: label
                textFormat: Text.PlainText
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Metrics.spaceS
                anchors.leftMargin: Metrics.spaceS
                text: parent.section.toUpperCase()
                font.pointSize: Metrics.caption
                font.weight: Font.DemiBold
                font.letterSpacing: Metrics.trackingLabel
                color: parent.outbox ? Theme.primary : Theme.secondary
            }
        }
        delegate: ItemDelegate {
            id: row
            required property int index
            required property string title
            required property string subtitle
            required property bool outbox
            required property string failure
            objectName: "draftRow:" + index
            width: ListView.view.width
            height: Metrics.rowHeight
            onClicked: drafts.openDraft(index)
            contentItem: RowLayout {
                spacing: Metrics.spaceM
                Icon {
                    Layout.preferredWidth: size
                    name: row.outbox ? "schedule_send" : "draft"
                    color: row.outbox ? Theme.primary : Theme.secondary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.spaceXxs
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: row.title
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.onSurface
                    }
                    Label {
                        objectName: "draftSubtitle:" + row.index
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: row.failure === "" ? row.subtitle
                            : (row.outbox ? qsTr("Not sent yet, trying again: ") : qsTr("Not sent: ")) + row.failure
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.failure === "" ? Theme.secondary : Theme.error
                    }
                }
                ToolButton {
                    objectName: "deleteDraft:" + row.index
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Delete draft")
                    contentItem: Icon { name: "delete"; color: Theme.secondary }
                    onClicked: drafts.remove(row.index)
                }
            }
        }
    }
}
