/*
 * Finds the font families for icons and for interface text, loading the icon font from disk and
 * choosing the other among installed families.
 */
#include "ui/theme/icon_font.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace fenro {
namespace {

QString loadFont(const QString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    // addApplicationFont() returns -1 when the file cannot be loaded.
    if (id < 0)
        return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

}  // namespace

QString iconFontFamily()
{
    // The first result is kept even when empty, so a font installed later is noticed after a
    // restart.
    static const QString family = loadFont(QString::fromLatin1(materialIconsFontPath));
    return family;
}

QString interfaceFontFamily()
{
    static const QStringList preferred{QStringLiteral("Segoe UI"), QStringLiteral("SF Pro Text"), QStringLiteral("Roboto")};
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : preferred) {
        if (installed.contains(family))
            return family;
    }
    return QGuiApplication::font().family();
}

}  // namespace fenro
