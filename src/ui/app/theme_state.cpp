/*
 * Resolves the mode to a light or dark palette and blends the shown colours towards it. setMode
 * stores the mode, picks the palette by dark() and passes it to animateTo; the animation then
 * writes each step into shown_, which the colour properties read.
 */
#include "ui/app/theme_state.h"

#include "ui/app/app_scope.h"
#include "ui/theme/avatar_gradient.h"
#include "ui/theme/icon_font.h"
#include "ui/theme/initials.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

namespace fenro {
namespace {

const QString systemMode = QStringLiteral("system");
const QString lightMode = QStringLiteral("light");
const QString darkMode = QStringLiteral("dark");

bool applicationPaletteIsDark()
{
    // Lightness runs from 0 to 255, so a window colour of 30 counts as dark and one of 240 as
    // light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

}  // namespace

ThemeState::ThemeState(std::function<bool()> systemIsDark, QObject* parent)
    : QObject(parent),
      systemIsDark_(systemIsDark ? std::move(systemIsDark) : applicationPaletteIsDark),
      mode_(systemMode),
      fontFamily_(interfaceFontFamily()),
      iconFontFamily_(fenro::iconFontFamily())
{
    // All three palettes start equal, so the first colours shown are already right and nothing
    // animates at start.
    target_ = dark() ? fenroDarkPalette() : fenroLightPalette();
    from_ = target_;
    shown_ = target_;
    change_.setStartValue(0.0);
    change_.setEndValue(1.0);
    change_.setDuration(changeDurationMs);
    connect(&change_, &QVariantAnimation::valueChanged, this, [this](const QVariant& progress) {
        shown_ = blendPalettes(from_, target_, progress.toDouble());
        emit coloursChanged();
    });
}

ThemeState* ThemeState::create(QQmlEngine* engine, QJSEngine*)
{
    if (AppScope* scope = AppScope::installed()) {
        QQmlEngine::setObjectOwnership(scope->theme(), QQmlEngine::CppOwnership);
        return scope->theme();
    }
    // With no scope installed, the new theme has the engine as its parent and is destroyed with
    // it.
    return new ThemeState({}, engine);
}

bool ThemeState::dark() const
{
    return mode_ == darkMode || (mode_ == systemMode && systemIsDark_());
}

void ThemeState::setMode(const QString& mode)
{
    if (mode == mode_ || (mode != systemMode && mode != lightMode && mode != darkMode))
        return;
    mode_ = mode;
    emit modeChanged();
    animateTo(dark() ? fenroDarkPalette() : fenroLightPalette());
}

void ThemeState::animateTo(const ThemePalette& palette)
{
    // Going from "system" to "dark" on a dark desktop gives the same target, so only modeChanged
    // is sent and no colour moves.
    if (palette == target_)
        return;
    change_.stop();
    // Starting from the colours on screen, not from the old target, keeps a change made halfway
    // through another from jumping.
    from_ = shown_;
    target_ = palette;
    change_.start();
}

QString ThemeState::initialsFor(const QString& name, const QString& address) const
{
    return fenro::initialsFor(name, address);
}

QVariantList ThemeState::avatarColors(const QString& seed) const
{
    const auto [first, second] = avatarGradientFor(seed);
    return {first, second};
}

}  // namespace fenro
