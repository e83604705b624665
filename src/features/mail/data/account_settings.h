#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// Edits of the per-account settings object kept in accounts.settings_json.
// Each edit returns the rewritten JSON text; keys it does not know are kept.
// A value that is not a JSON object reads as an empty object.
namespace fenro::accountSettings {

QString withSnooze(const QString& settingsJson, const QString& remoteId, const QDateTime& until);
// The text unchanged when there is no "_snoozes" object.
QString withoutSnooze(const QString& settingsJson, const QString& remoteId);
// Snoozed remote ids whose wake time is at or before `now`, in stored order;
// entries that do not parse are skipped.
std::vector<QString> dueSnoozes(const QString& settingsJson, const QDateTime& now);

std::optional<QString> signature(const QString& settingsJson);
// Sets "signatureHtml", or removes it when `html` is missing or blank.
QString withSignature(const QString& settingsJson, const std::optional<QString>& html);

}  // namespace fenro::accountSettings
