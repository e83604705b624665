/*
 * Reads and edits single keys of an account's settings, held as JSON text. Each function parses
 * the text anew and keeps nothing between calls, so a caller making two edits must feed the result
 * of the first into the second.
 */
#include "store/accounts/account_settings.h"

#include <nlohmann/json.hpp>

namespace fenro::accountSettings {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* signatureKey = "signatureHtml";
constexpr const char* signInNeededKey = "signInNeeded";

Json parse(const QString& settingsJson)
{
    // With exceptions turned off, malformed or empty text gives a discarded value, which is not an
    // object and so becomes {}. An edit of such text therefore returns an object with at most the
    // edited key.
    Json settings = Json::parse(settingsJson.toStdString(), nullptr, false);
    return settings.is_object() ? settings : Json::object();
}

QString dump(const Json& settings)
{
    return QString::fromStdString(settings.dump());
}

}  // namespace

std::optional<QString> signature(const QString& settingsJson)
{
    const Json settings = parse(settingsJson);
    const auto found = settings.find(signatureKey);
    // A value of another type, such as null or a number, counts as no signature;
    // get<std::string>() would throw on it.
    if (found == settings.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

QString withSignature(const QString& settingsJson, const std::optional<QString>& html)
{
    Json settings = parse(settingsJson);
    // Trimming serves only the blank test; the signature is stored with its outer spaces.
    if (html && !html->trimmed().isEmpty())
        settings[signatureKey] = html->toStdString();
    else
        settings.erase(signatureKey);
    return dump(settings);
}

bool signInNeeded(const QString& settingsJson)
{
    const Json settings = parse(settingsJson);
    const auto found = settings.find(signInNeededKey);
    return found != settings.end() && found->is_boolean() && found->get<bool>();
}

QString withSignInNeeded(const QString& settingsJson, bool needed)
{
    Json settings = parse(settingsJson);
    // False is stored as a missing key: {"a":1,"signInNeeded":true} becomes {"a":1}. Erasing a
    // missing key changes nothing.
    if (needed)
        settings[signInNeededKey] = true;
    else
        settings.erase(signInNeededKey);
    return dump(settings);
}

}  // namespace fenro::accountSettings
