import QtQuick
import Fenro

// Paints the surface colour behind its children.
Rectangle {
    color: Theme.surface
}
