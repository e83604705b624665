/*
 * Works out the OAuth client ids and the Google secret from the environment, the user's JSON file
 * and the build's constants. configured reads the file once, and firstSet then picks each value on
 * its own, so an id may come from the environment while its secret comes from the file. A missing,
 * unreadable or malformed file counts as an empty object, and the lookup goes on with the other
 * sources.
 */
#include "services/signin/oauth_clients.h"

#include "core/config/build_config.h"
#include "core/logging/log.h"
#include "parsers/json_fields.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace fenro {

namespace {

// A configuration file is a few hundred bytes; anything far larger is not one.
constexpr qint64 fileSizeLimit = 64 * 1024;

nlohmann::ordered_json userFile()
{
    const QString path =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/fenro/oauth.json");
    QFile file(path);
    if (!file.exists())
        return nlohmann::ordered_json::object();
    // The size is checked before anything is read, so an oversized file is not loaded into memory.
    if (file.size() > fileSizeLimit || !file.open(QIODevice::ReadOnly)) {
        qCWarning(logAccounts) << "The OAuth client file cannot be read; it is ignored.";
        return nlohmann::ordered_json::object();
    }
    const auto parsed = json::tryParse(file.readAll().toStdString());
    if (!parsed || !parsed->is_object()) {
        qCWarning(logAccounts) << "The OAuth client file is not a JSON object; it is ignored.";
        return nlohmann::ordered_json::object();
    }
    return *parsed;
}

QString fileValue(const nlohmann::ordered_json& file, const char* provider, const char* key)
{
    // A section or key that is absent or of the wrong type gives an empty string, which firstSet
    // takes as unset.
    if (!file.contains(provider) || !file.at(provider).is_object())
        return {};
    const auto& section = file.at(provider);
    if (!section.contains(key) || !section.at(key).is_string())
        return {};
    return QString::fromStdString(section.at(key).get<std::string>()).trimmed();
}

QString firstSet(const QProcessEnvironment& environment, const char* variable, const QString& fromFile,
                 const char* fromBuild)
{
    // A variable that is set but holds only blanks trims to nothing and falls through to the file.
    const QString fromEnvironment = environment.value(QLatin1String(variable)).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (!fromFile.isEmpty())
        return fromFile;
    return QString::fromUtf8(fromBuild);
}

}  // namespace

OAuthClients OAuthClients::configured()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const nlohmann::ordered_json file = userFile();
    return {
        .googleClientId = firstSet(environment, "FENRO_GOOGLE_CLIENT_ID", fileValue(file, "google", "clientId"),
                                   build_config::googleClientId),
        .googleClientSecret = firstSet(environment, "FENRO_GOOGLE_CLIENT_SECRET",
                                       fileValue(file, "google", "clientSecret"), build_config::googleClientSecret),
        .microsoftClientId = firstSet(environment, "FENRO_MICROSOFT_CLIENT_ID",
                                      fileValue(file, "microsoft", "clientId"), build_config::microsoftClientId),
    };
}

}  // namespace fenro
