/*
 * Shortens a key to a form that can be displayed.
 */
#include "services/ai/mask_api_key.h"

namespace fenro {

namespace {
constexpr qsizetype shortestShownKey = 9;
constexpr qsizetype lastPrefixHyphen = 5;
constexpr qsizetype shownTail = 4;
const QChar bullet(0x2022);
}  // namespace

QString maskApiKey(const QString& key)
{
    if (key.size() < shortestShownKey)
        return QString(8, bullet);
    const qsizetype hyphen = key.indexOf(QLatin1Char('-'));
    // "sk-abcdefghij" has its hyphen at 2 and keeps "sk-" and "ghij"; a hyphen at 0 or beyond 5
    // gives no prefix.
    const QString prefix = hyphen >= 1 && hyphen <= lastPrefixHyphen ? key.left(hyphen + 1) : QString();
    return prefix + QString(12, bullet) + key.right(shownTail);
}

}  // namespace fenro
