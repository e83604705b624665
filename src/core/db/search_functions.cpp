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

unsigned char asciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Whether any character of the UTF-8 text folds to something holding an ASCII
// character. Only two do: U+0130 (to "i" and a combining dot) and U+212A, the
// Kelvin sign (to "k").
bool mayFoldIntoAscii(const unsigned char* bytes, int size)
{
    for (int i = 0; i + 1 < size; ++i) {
        if (bytes[i] == 0xC4 && bytes[i + 1] == 0xB0)
            return true;
        if (bytes[i] == 0xE2 && i + 2 < size && bytes[i + 1] == 0x84 && bytes[i + 2] == 0xAA)
            return true;
    }
    return false;
}

// Whether the UTF-8 text, with A-Z folded, contains the folded ASCII needle.
// Bytes of other characters never equal an ASCII byte, so a match lies on
// ASCII characters only, which fold exactly as foldCase folds them.
bool containsAsciiFolded(const unsigned char* text, int size, const QByteArray& needle)
{
    const auto* wanted = reinterpret_cast<const unsigned char*>(needle.constData());
    const int length = static_cast<int>(needle.size());
    for (int start = 0; start + length <= size; ++start) {
        int matched = 0;
        while (matched < length && asciiLower(text[start + matched]) == wanted[matched])
            ++matched;
        if (matched == length)
            return true;
    }
    return false;
}

// Whether the folded text contains `needle`. With an ASCII needle the text is
// searched in place unless it holds a character that folds into ASCII; any
// other case goes through foldCase itself.
bool containsFoldedText(sqlite3_value* value, const QString& needle, const QByteArray& asciiNeedle)
{
    const auto* bytes = sqlite3_value_text(value);
    const int size = sqlite3_value_bytes(value);
    if (!asciiNeedle.isNull() && !mayFoldIntoAscii(bytes, size))
        return containsAsciiFolded(bytes, size, asciiNeedle);
    return foldCase(QString::fromUtf8(reinterpret_cast<const char*>(bytes), size)).contains(needle);
}

// The folded needle, and its bytes when it is ASCII (a non-ASCII needle can
// only occur in folded text that is not ASCII).
struct Needle {
    QString folded;
    QByteArray ascii;
};

// The needle of this call, prepared once per statement: SQLite keeps it with
// the constant argument for every row of the query.
const Needle* needleOf(sqlite3_context* context, sqlite3_value* argument)
{
    if (const auto* kept = static_cast<const Needle*>(sqlite3_get_auxdata(context, 0)))
        return kept;
    const auto* bytes = sqlite3_value_text(argument);
    const int size = sqlite3_value_bytes(argument);
    const QString folded = foldCase(QString::fromUtf8(reinterpret_cast<const char*>(bytes), size));
    auto* needle = new Needle{folded, isAscii(bytes, size) ? folded.toLatin1() : QByteArray()};
    sqlite3_set_auxdata(context, 0, needle, [](void* kept) { delete static_cast<Needle*>(kept); });
    return static_cast<const Needle*>(sqlite3_get_auxdata(context, 0));
}

void containsFolded(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    const Needle* needle = needleOf(context, arguments[0]);
    if (needle == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    for (int i = 1; i < count; ++i) {
        if (sqlite3_value_type(arguments[i]) == SQLITE_NULL)
            continue;
        if (containsFoldedText(arguments[i], needle->folded, needle->ascii)) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, needle->folded.isEmpty() ? 1 : 0);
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
