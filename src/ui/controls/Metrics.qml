pragma Singleton
import QtQuick

// The design tokens every screen sizes itself with: one type scale (in
// points, the one font unit of the screens), spacing steps and corner radii.
// A size written in the design's pixels is given here once, times `pt`.
QtObject {
    readonly property real pt: 0.75

    // Type scale.
    readonly property real tiny: 10.5 * pt
    readonly property real caption: 11 * pt
    readonly property real small: 12 * pt
    readonly property real hint: 12.5 * pt
    readonly property real body: 13 * pt
    readonly property real field: 13.5 * pt
    readonly property real bodyLarge: 14 * pt
    readonly property real title: 15.5 * pt
    readonly property real heading: 18 * pt
    readonly property real display: 22 * pt
    readonly property real hero: 27 * pt
    // The reading style of message bodies: 15.5 points at a line height of 1.6.
    readonly property real reading: 15.5 * pt
    readonly property real readingLineHeight: 1.6

    // Spacing steps: gaps between items, margins and paddings.
    readonly property int spaceXxs: 2
    readonly property int spaceXs: 4
    readonly property int spaceS: 8
    readonly property int spaceM: 12
    readonly property int spaceL: 16
    readonly property int spaceXl: 20
    readonly property int spaceXxl: 24

    // Corner radii; a pill or a dot takes half its height instead.
    readonly property int radiusS: 6
    readonly property int radiusM: 8
    readonly property int radiusL: 10
    readonly property int radiusXl: 12
}
