/*
 * Reads typed members out of parsed JSON. The readers share member(), which turns an absent or
 * null member into a null pointer: the optional readers pass that on as none, the required ones
 * raise FormatException. A member of the wrong type raises it in both kinds.
 */
#include "parsers/json_fields.h"

#include "parsers/format_exception.h"

#include <algorithm>
#include <cmath>

namespace fenro::json {

namespace {

// The pointer leads into `object` and is valid only while that lives unchanged. A value that is
// not an object raises an exception instead of reading as one without members.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        throw FormatException(QStringLiteral("Expected a JSON object holding \"%1\".").arg(QLatin1String(key)));
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

[[noreturn]] void wrongType(const char* key, const char* expected)
{
    throw FormatException(QStringLiteral("JSON member \"%1\" is not %2.").arg(QLatin1String(key), QLatin1String(expected)));
}

[[noreturn]] void missing(const char* key)
{
    throw FormatException(QStringLiteral("JSON member \"%1\" is missing.").arg(QLatin1String(key)));
}

}  // namespace

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "a text");
    return QString::fromStdString(value->get_ref<const std::string&>());
}

std::optional<double> optionalNumber(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_number())
        wrongType(key, "a number");
    // Integers are converted too, and beyond 2^53 they may be rounded: 9007199254740993 reads as
    // 9007199254740992.
    return value->get<double>();
}

QString requiredText(const Json& object, const char* key)
{
    auto value = optionalText(object, key);
    if (!value)
        missing(key);
    return *value;
}

double requiredNumber(const Json& object, const char* key)
{
    auto value = optionalNumber(object, key);
    if (!value)
        missing(key);
    return *value;
}

// Returns a reference into `object`, not a copy, so the caller must keep `object` alive while
// using it.
const Json& requiredObject(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value == nullptr)
        missing(key);
    if (!value->is_object())
        wrongType(key, "an object");
    return *value;
}

const Json& requiredList(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value == nullptr)
        missing(key);
    if (!value->is_array())
        wrongType(key, "a list");
    return *value;
}

// The limit lies just below 2^63, about 9.22e18, because converting a double outside the range of
// qint64 is undefined. So -2.7 gives -2 and 1e19 gives 9000000000000000000.
qint64 truncatedInteger(double number)
{
    constexpr double limit = 9.0e18;
    return static_cast<qint64>(std::clamp(std::trunc(number), -limit, limit));
}

std::optional<Json> tryParse(std::string_view text)
{
    // The last argument turns exceptions off, so bad text yields a discarded value. The text
    // "null" is valid JSON and gives a null Json, not none.
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

}  // namespace fenro::json
