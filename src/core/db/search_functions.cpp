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

void containsFolded(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    const QString needle = viewOf(arguments[0]);
    for (int i = 1; i < count; ++i) {
        if (sqlite3_value_type(arguments[i]) == SQLITE_NULL)
            continue;
        if (foldCase(viewOf(arguments[i])).contains(needle)) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, needle.isEmpty() ? 1 : 0);
}

void define(SqliteConnection& connection, const char* name, int arguments,
            void (*function)(sqlite3_context*, int, sqlite3_value**))
{
    const int code = sqlite3_create_function_v2(connection.handle(), name, arguments,
                                                SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                                function, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        connection.fail(code);
}

}  // namespace

void registerSearchFunctions(SqliteConnection& connection)
{
    define(connection, "fold", 1, fold);
    define(connection, "contains_folded", -1, containsFolded);
}

}  // namespace fenro
