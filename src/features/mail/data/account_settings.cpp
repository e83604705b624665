/*
 * Reads and edits snoozes and the signature inside an account's settings text. Each function
 * parses the text afresh and keeps no state, so an edit takes effect only when the caller stores
 * the returned text. The ordered JSON type keeps the remaining keys in their order across a
 * rewrite.
 */
#include "features/mail/data/account_settings.h"

#include <nlohmann/json.hpp>

namespace fenro::accountSettings {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* snoozesKey = "_snoozes";
constexpr const char* signatureKey = "signatureHtml";

Json parse(const QString& settingsJson)
{
    // With exceptions turned off, malformed text yields a discarded value. That is not an object,
    // so it becomes an empty one, just as an array or a number does.
    Json settings = Json::parse(settingsJson.toStdString(), nullptr, false);
    return settings.is_object() ? settings : Json::object();
}

QString dump(const Json& settings)
{
    return QString::fromStdString(settings.dump());
}

}  // namespace

QString withSnooze(const QString& settingsJson, const QString& remoteId, const QDateTime& until)
{
    Json settings = parse(settingsJson);
    // A "_snoozes" value of another type is replaced, since indexing it by a string key would
    // fail. Snoozing an id that is already present overwrites its wake time.
    if (!settings.contains(snoozesKey) || !settings[snoozesKey].is_object())
        settings[snoozesKey] = Json::object();
    settings[snoozesKey][remoteId.toStdString()] = until.toString(Qt::ISODateWithMs).toStdString();
    return dump(settings);
}

QString withoutSnooze(const QString& settingsJson, const QString& remoteId)
{
    Json settings = parse(settingsJson);
    const auto snoozes = settings.find(snoozesKey);
    if (snoozes == settings.end() || !snoozes->is_object())
        return settingsJson;
    // Erasing an id that is not there does nothing, and removing the last one leaves an empty
    // "_snoozes" object behind.
    snoozes->erase(remoteId.toStdString());
    return dump(settings);
}

std::vector<QString> dueSnoozes(const QString& settingsJson, const QDateTime& now)
{
    std::vector<QString> due;
    const Json settings = parse(settingsJson);
    const auto snoozes = settings.find(snoozesKey);
    if (snoozes == settings.end() || !snoozes->is_object())
        return due;
    // Reading does not remove anything: a due id is reported on each call until withoutSnooze
    // takes it out.
    for (const auto& [remoteId, wakeAt] : snoozes->items()) {
        if (!wakeAt.is_string())
            continue;
        const QDateTime parsed = QDateTime::fromString(QString::fromStdString(wakeAt.get<std::string>()), Qt::ISODateWithMs);
        if (parsed.isValid() && parsed <= now)
            due.push_back(QString::fromStdString(remoteId));
    }
    return due;
}

std::optional<QString> signature(const QString& settingsJson)
{
    const Json settings = parse(settingsJson);
    const auto found = settings.find(signatureKey);
    if (found == settings.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

QString withSignature(const QString& settingsJson, const std::optional<QString>& html)
{
    Json settings = parse(settingsJson);
    // Trimming serves only the blank test. A value of two spaces removes the key, while " Regards
    // " is stored with its outer spaces.
    if (html && !html->trimmed().isEmpty())
        settings[signatureKey] = html->toStdString();
    else
        settings.erase(signatureKey);
    return dump(settings);
}

}  // namespace fenro::accountSettings
