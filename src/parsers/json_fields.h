#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Typed reads of JSON members for wire and stored JSON. A member that is
// present with another type than the reader expects raises FormatException;
// absent and null members read as none.
namespace fenro::json {

using Json = nlohmann::ordered_json;

inline std::string text(const QString& value)
{
    return value.toStdString();
}

std::optional<QString> optionalText(const Json& object, const char* key);
std::optional<double> optionalNumber(const Json& object, const char* key);
QString requiredText(const Json& object, const char* key);
double requiredNumber(const Json& object, const char* key);
const Json& requiredObject(const Json& object, const char* key);
const Json& requiredList(const Json& object, const char* key);

// A JSON number truncated towards zero, held within the range of qint64.
qint64 truncatedInteger(double number);

// Parses JSON text; returns none when the text is not JSON at all.
std::optional<Json> tryParse(std::string_view text);

}  // namespace fenro::json
