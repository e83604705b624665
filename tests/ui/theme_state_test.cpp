/*
 * Pins the colours of the light and dark palettes, checks how a theme moves from one to the other,
 * and checks that avatar gradients depend on the address alone. ThemeState asks a callable whether
 * the system is dark, so a test fixes the answer without touching the desktop's setting. Colour
 * changes run over time on Qt's event loop, so a test that expects the final colours must keep
 * that loop running until they arrive.
 */
#include "ui/theme/avatar_gradient.h"
#include "ui/app/theme_state.h"

#include <QSignalSpy>
#include <set>
#include <QTest>
#include <gtest/gtest.h>

namespace fenro {
namespace {

TEST(ThemePalettes, CarryTheExactColoursOfBothThemes)
{
    const ThemePalette light = fenroLightPalette();
    const ThemePalette dark = fenroDarkPalette();
    const std::pair<QColor, QColor> roles[] = {
        {light.surface, QColor("#FFFFFF")},    {dark.surface, QColor("#1B1E23")},
        {light.secondary, QColor("#6E7480")},  {dark.secondary, QColor("#98A0AB")},
        {light.primary, QColor("#4D7CF6")},    {dark.primary, QColor("#7C9DFF")},
        {light.onSurface, QColor("#23272E")},  {dark.onSurface, QColor("#E8EAEE")},
        {light.background, QColor("#F7F7F5")}, {dark.background, QColor("#141619")},
        {light.outline, QColor("#E8E9EC")},    {dark.outline, QColor("#2A2E35")},
        {light.error, QColor("#9C4A38")},      {dark.error, QColor("#9C4A38")},
        {light.onPrimary, QColor("#FFFFFF")},  {dark.onPrimary, QColor("#FFFFFF")},
    };
    for (const auto& [actual, expected] : roles)
        EXPECT_EQ(actual.name(), expected.name());
}

TEST(ThemeState, StartsOnTheSystemAppearanceAndAnimatesToAPickedMode)
{
    // The system answers dark here so that picking light is a real change of colours; with a light
    // system there would be no transition to observe.
    ThemeState theme([] { return true; });
    EXPECT_EQ(theme.mode(), "system");
    EXPECT_TRUE(theme.dark());
    EXPECT_EQ(theme.surface(), fenroDarkPalette().surface);

    QSignalSpy colours(&theme, &ThemeState::coloursChanged);
    theme.setMode(QStringLiteral("light"));
    EXPECT_EQ(theme.mode(), "light");
    EXPECT_FALSE(theme.dark());
    // The target switches at once while surface() still returns a colour on the way, so the two
    // differ right after setMode.
    EXPECT_EQ(theme.targetPalette(), fenroLightPalette());
    // The colours travel there over the change animation rather than jumping.
    EXPECT_NE(theme.surface(), fenroLightPalette().surface);
    // qWaitFor processes events between checks, which lets the animation advance. A jump would
    // signal once, so a count above two proves intermediate steps.
    EXPECT_TRUE(QTest::qWaitFor([&] { return theme.surface() == fenroLightPalette().surface; }, 2000));
    EXPECT_GT(colours.count(), 2);
    EXPECT_EQ(theme.background(), fenroLightPalette().background);
}

TEST(ThemeState, IgnoresUnknownModes)
{
    ThemeState theme([] { return false; });
    theme.setMode(QStringLiteral("dark"));
    theme.setMode(QStringLiteral("sepia"));
    // Falling back to the system mode would also be caught, because the system answers light in
    // this test.
    EXPECT_EQ(theme.mode(), "dark");
    EXPECT_TRUE(theme.dark());
}

TEST(AvatarGradient, IsStableAcrossRunsAndSpreadsAddresses)
{
    // FNV-1a of "a" is a published value: the hash must not change between builds or runs.
    EXPECT_EQ(stableTextHash(QStringLiteral("a")), 0xE40C292Cu);
    EXPECT_EQ(avatarGradientFor(QStringLiteral("ada@example.com")),
              avatarGradientFor(QStringLiteral("ada@example.com")));

    // The set drops duplicates: 40 addresses must land on exactly six distinct first colours, so a
    // hash that favours a few gradients fails.
    std::set<QRgb> firstColours;
    for (int i = 0; i < 40; ++i)
        firstColours.insert(avatarGradientFor(QStringLiteral("user%1@example.com").arg(i)).first.rgb());
    EXPECT_EQ(firstColours.size(), 6u);
}

}  // namespace
}  // namespace fenro
