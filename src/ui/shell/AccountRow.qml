import QtQuick
import QtQuick.Controls
import Fenro

// The account at the foot of the sidebar, with its small menu.
Item {
    id: row

    required property AdaptiveShellViewModel model

    implicitHeight: Metrics.accountRow

    GradientAvatar {
        id: avatar
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        diameter: Metrics.avatar
        seed: row.model.accountAddress
        initials: row.model.accountInitials
    }

    Column {
        anchors.left: avatar.right
        anchors.leftMargin: Metrics.spaceM
        anchors.right: menuButton.left
        anchors.rightMargin: Metrics.spaceS
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1

        Text {
            textFormat: Text.PlainText
            objectName: "accountName"
            width: parent.width
            text: row.model.accountName
            elide: Text.ElideRight
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pointSize: Metrics.body
            font.weight: Font.DemiBold
        }

        Text {
            textFormat: Text.PlainText
            objectName: "accountAddress"
            width: parent.width
            text: row.model.accountAddress
            elide: Text.ElideRight
            color: Theme.secondary
            font.family: Theme.fontFamily
            font.pointSize: Metrics.caption
        }
    }

    AbstractButton {
        id: menuButton
        objectName: "accountMenuButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Metrics.chipHeight
        height: Metrics.chipHeight
        ToolTip.visible: hovered
        ToolTip.text: qsTr("Account menu")
        Accessible.name: ToolTip.text
        contentItem: Icon { name: "more_horiz"; size: Metrics.icon; color: Theme.secondary }
        onClicked: {
            const corner = mapToItem(null, 0, height)
            accountMenu.openAt(corner.x, corner.y, [
                {value: "settings", label: "Settings", icon: "settings", keys: []},
                {value: "help", label: "Help & feedback", icon: "help_outline", keys: []},
            ])
        }
    }

    FenroContextMenu {
        id: accountMenu
        onChosen: value => {
            if (value === "settings")
                row.model.navigate("/settings")
            else if (value === "help")
                row.model.openHelp()
        }
    }
}
