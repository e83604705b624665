#pragma once

#include <QString>

#include <optional>

// Edits of the per-account settings object kept in accounts.settings_json.
// Each edit returns the rewritten JSON text; keys it does not know are kept.
// A value that is not a JSON object reads as an empty object.
namespace fenro::accountSettings {

std::optional<QString> signature(const QString& settingsJson);
// Sets "signatureHtml", or removes it when `html` is missing or blank.
QString withSignature(const QString& settingsJson, const std::optional<QString>& html);

// Whether the account waits for the person to sign in again ("signInNeeded").
bool signInNeeded(const QString& settingsJson);
QString withSignInNeeded(const QString& settingsJson, bool needed);

}  // namespace fenro::accountSettings
