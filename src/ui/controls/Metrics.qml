pragma Singleton
import QtQuick

// The design tokens every screen sizes itself with: one type scale (in
// points, the one font unit of the screens), spacing steps, corner radii,
// and the sizes of icons, controls, panels and strokes.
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
    // Between groups of navigation items.
    readonly property int spaceGroup: 6

    // Corner radii; a pill or a dot takes half its height instead.
    readonly property int radiusS: 6
    readonly property int radiusM: 8
    readonly property int radiusL: 10
    readonly property int radiusXl: 12

    // Icon sizes, by where the icon stands.
    readonly property int iconTiny: 13        // beside a small caption
    readonly property int iconSmall: 14       // in a row's meta line, on a chip
    readonly property int iconCompact: 15     // beside a chip's label
    readonly property int iconMenu: 16        // in a menu row, on a tile
    readonly property int iconControl: 17     // in a button, a field, a navigation item
    readonly property int icon: 18            // on a tool button
    readonly property int iconAction: 19      // on the reader's action buttons
    readonly property int iconBar: 20         // in the compact bottom bar
    readonly property int iconHero: 48        // over an empty state

    // Heights of controls and bars; a square control takes its height as
    // its width too.
    readonly property int indicator: 20       // a busy indicator, a tiny icon button
    readonly property int chipButton: 22      // a button on a chip or a section's header
    readonly property int chipHeight: 28      // a chip, a pill, a small icon button
    readonly property int navPillWidth: 56    // the pill behind a bottom bar destination's icon
    readonly property int tile: 30            // an icon tile, a day separator, a snooze choice
    readonly property int noticeAction: 32    // the action of a floating notice
    readonly property int quietButton: 34     // a round tool button
    readonly property int thinBar: 34         // a one-line notice across a screen
    readonly property int controlHeight: 36   // a button or a text field
    readonly property int navHeight: 38       // a navigation item, the search field
    readonly property int accountRow: 40      // the account row of the sidebar
    readonly property int noticeHeight: 44    // a floating notice
    readonly property int panelHeader: 48     // a list panel's header
    readonly property int barHeight: 52       // a notice bar, a prompt, an attachment chip
    readonly property int rowHeight: 56       // a message row
    readonly property int topBar: 58          // the top bar of the desktop inbox
    readonly property int compactBar: 64      // the compact bottom bar
    readonly property int nextPageRow: 64     // the row that loads the next page
    readonly property int tallField: 72       // a field for a few lines
    readonly property int replyLine: 20       // one line of the quick reply field
    readonly property int codeLine: 18        // one line of the monospace signature field
    readonly property int longTextPage: 600   // what a long text shows before it scrolls itself

    // Avatars and dots.
    readonly property int avatarSmall: 30
    readonly property int avatar: 34
    readonly property int avatarLarge: 38
    readonly property int dot: 9              // the unread dot
    readonly property int badgeSmall: 14
    readonly property int badge: 16

    // Widths of buttons, fields, panels, dialogs and the window.
    readonly property int buttonMinWidth: 88
    readonly property int ruleWidth: 40       // a short rule between parts of an empty state
    readonly property int greetingTile: 90
    readonly property int fieldMinWidth: 200
    readonly property int greetingWidth: 220
    readonly property int attachmentChip: 224
    readonly property int sidebarWidth: 236
    readonly property int pickerWidth: 300
    readonly property int searchFieldWidth: 336
    readonly property int promptWidth: 380
    readonly property int dialogNarrowWidth: 380
    readonly property int listPanelWidth: 384
    readonly property int dialogWidth: 420
    readonly property int emptyStateWidth: 420
    readonly property int cardWidth: 440
    readonly property int dialogWideWidth: 460
    readonly property int dialogWidestWidth: 520
    readonly property int noticeMaxWidth: 560
    readonly property int paletteWidth: 560
    readonly property int readingMaxWidth: 660
    readonly property int composerWidth: 680
    readonly property int composerMaxWidth: 720
    readonly property int settingsMaxWidth: 760
    readonly property int composerFallbackHeight: 600
    readonly property int windowWidth: 1200
    readonly property int windowHeight: 780
    readonly property int windowMinWidth: 420
    readonly property int windowMinHeight: 520

    // Row insets: where a row's card, its separator and an indented section
    // begin.
    readonly property int rowCardInset: 10
    readonly property int daySeparatorInset: 22
    readonly property int threadIndent: 40
    readonly property int separatorInset: 66
    readonly property int paletteTop: 110

    // Strokes and shadows.
    readonly property real ringWidth: 1.4      // the ring of a read message's dot
    readonly property real fieldFocusBorder: 1.5
    readonly property int focusBorder: 2
    readonly property real accentBar: 2.5      // the bar beside an unread message
    readonly property int shadowOffset: 8
    readonly property int shadowBlur: 24
    readonly property int avatarShadowOffset: 2
    readonly property int avatarShadowBlur: 6

    // Letter spacing, in pixels.
    readonly property real trackingTighter: -0.5
    readonly property real trackingTight: -0.2
    readonly property real trackingSnug: -0.1
    readonly property real trackingWide: 0.4
    readonly property real trackingWider: 0.8
    readonly property real trackingLabel: 1.1
    readonly property real trackingCaps: 1.2
}
