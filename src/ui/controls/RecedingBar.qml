import QtQuick

// Shows its content faintly (35%) until the pointer is over it.
Item {
    id: bar

    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    opacity: hover.hovered ? 1 : 0.35

    Behavior on opacity { NumberAnimation { duration: 160 } }

    HoverHandler { id: hover }

    Item {
        id: holder
        anchors.fill: parent
    }
}
