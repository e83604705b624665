#pragma once

#include "ui/theme/theme_palette.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantAnimation>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace fenro {

// The theme in use: the mode the user picked (kept in memory only, "system"
// at every start), the palette that mode resolves to, and the fonts. A mode
// change animates every colour to the new palette over 200 ms, so the
// screens bind to the colours and need no transitions of their own.
class ThemeState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QColor surface READ surface NOTIFY coloursChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY coloursChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY coloursChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY coloursChanged)
    Q_PROPERTY(QColor background READ background NOTIFY coloursChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY coloursChanged)
    Q_PROPERTY(QColor error READ error NOTIFY coloursChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY coloursChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY modeChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)

public:
    static constexpr int changeDurationMs = 200;

    // `systemIsDark` answers whether the desktop uses a dark appearance; when
    // empty it is read from the application palette. (No default constructor:
    // QML would prefer it to `create` and make a second, unconnected theme.)
    explicit ThemeState(std::function<bool()> systemIsDark, QObject* parent = nullptr);

    // The application's theme when one is installed, otherwise a theme of
    // the engine's own.
    static ThemeState* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    QColor surface() const { return shown_.surface; }
    QColor secondary() const { return shown_.secondary; }
    QColor primary() const { return shown_.primary; }
    QColor onSurface() const { return shown_.onSurface; }
    QColor background() const { return shown_.background; }
    QColor outline() const { return shown_.outline; }
    QColor error() const { return shown_.error; }
    QColor onPrimary() const { return shown_.onPrimary; }
    // The palette the colours are heading to (equal to them once a change has finished).
    const ThemePalette& targetPalette() const { return target_; }

    bool dark() const;
    QString mode() const { return mode_; }
    QString fontFamily() const { return fontFamily_; }
    QString iconFontFamily() const { return iconFontFamily_; }

    // "system", "light" or "dark"; anything else is ignored.
    Q_INVOKABLE void setMode(const QString& mode);
    Q_INVOKABLE QString initialsFor(const QString& name, const QString& address) const;
    // The two colours of the avatar gradient for a seed text.
    Q_INVOKABLE QVariantList avatarColors(const QString& seed) const;

signals:
    void coloursChanged();
    void modeChanged();

private:
    void animateTo(const ThemePalette& palette);

    std::function<bool()> systemIsDark_;
    QString mode_;
    ThemePalette from_;
    ThemePalette target_;
    ThemePalette shown_;
    QVariantAnimation change_;
    QString fontFamily_;
    QString iconFontFamily_;
};

}  // namespace fenro
