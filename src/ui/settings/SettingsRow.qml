import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fenro

// A row of a settings card: a title, an optional muted subtitle and, at the
// right, whatever the card puts there.
RowLayout {
    id: row

    property string title
    property string subtitle
    default property alias trailing: trailer.data

    spacing: Metrics.spaceM

    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: Metrics.spaceM
        spacing: Metrics.spaceXxs
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: row.title
            font.weight: Font.Medium
            color: Theme.onSurface
            wrapMode: Text.Wrap
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: row.subtitle !== ""
            text: row.subtitle
            font.pointSize: Metrics.body
            color: Theme.secondary
            wrapMode: Text.Wrap
        }
    }
    RowLayout {
        id: trailer
        Layout.rightMargin: Metrics.spaceM
    }
}
