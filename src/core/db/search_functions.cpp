#include "core/db/search_functions.h"

#include "core/db/sqlite_connection.h"
#include "core/text_folding.h"

#include <sqlite3.h>

namespace fenro {
namespace {

// The value as a QString without copying; valid until the value changes.
QString viewOf(sqlite3_value* value)
{
    const auto* units = static_cast<const QChar*>(sqlite3_value_text16(value));
    const int bytes = sqlite3_value_bytes16(value);
    return QString::fromRawData(units, bytes / static_cast<int>(sizeof(QChar)));
}

void fold(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString folded = foldCase(viewOf(arguments[0]));
    sqlite3_result_text16(context, folded.utf16(), static_cast<int>(folded.size() * sizeof(QChar)),
                          SQLITE_TRANSIENT);
}

bool isAscii(const unsigned char* bytes, int size)
{
    for (int i = 0; i < size; ++i) {
        if (bytes[i] >= 0x80)
            return false;
    }
    return true;
}

// Whether the folded text contains `needle`. ASCII text folds byte by byte
// exactly as foldCase does; any other text goes through foldCase itself.
bool containsFoldedText(sqlite3_value* value, const QString& needle, const QByteArray& asciiNeedle)
{
    const auto* bytes = sqlite3_value_text(value);
    const int size = sqlite3_value_bytes(value);
    if (!asciiNeedle.isNull() && isAscii(bytes, size)) {
        QByteArray folded(reinterpret_cast<const char*>(bytes), size);
        for (char& c : folded) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return folded.contains(asciiNeedle);
    }
    return foldCase(QString::fromUtf8(reinterpret_cast<const char*>(bytes), size)).contains(needle);
}

void containsFolded(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    const QString needle = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(arguments[0])),
                                             sqlite3_value_bytes(arguments[0]));
    // A non-ASCII needle can only occur in folded text that is not ASCII.
    const QByteArray asciiNeedle = isAscii(sqlite3_value_text(arguments[0]), sqlite3_value_bytes(arguments[0]))
        ? needle.toLatin1()
        : QByteArray();
    for (int i = 1; i < count; ++i) {
        if (sqlite3_value_type(arguments[i]) == SQLITE_NULL)
            continue;
        if (containsFoldedText(arguments[i], needle, asciiNeedle)) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, needle.isEmpty() ? 1 : 0);
}

void define(SqliteConnection& connection, const char* name, int arguments, int encoding,
            void (*function)(sqlite3_context*, int, sqlite3_value**))
{
    const int code = sqlite3_create_function_v2(connection.handle(), name, arguments,
                                                encoding | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                                function, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        connection.fail(code);
}

}  // namespace

void registerSearchFunctions(SqliteConnection& connection)
{
    define(connection, "fold", 1, SQLITE_UTF16, fold);
    define(connection, "contains_folded", -1, SQLITE_UTF8, containsFolded);
}

}  // namespace fenro
