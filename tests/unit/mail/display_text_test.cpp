#include "parsers/display_text.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

QString with(const char* before, char16_t character, const char* after)
{
    return QString::fromUtf8(before) + QChar(character) + QString::fromUtf8(after);
}

// Names and subjects from mail as they are shown: nothing invisible may
// reorder or hide a part of them, and a folded header reads as one line;
// the joiners that emoji and many scripts need stay.
TEST(DisplayText, RemovesWhatHidesTextAndUnfoldsLines)
{
    const std::vector<std::pair<QString, QString>> cases{
        {with("Support ", u'\u202E', "moc.lapyap"), "Support moc.lapyap"},  // right-to-left override
        {with("invoice ", u'\u202D', "fdp.exe"), "invoice fdp.exe"},        // left-to-right override
        {with("a", u'\u202B', "b"), "ab"},                                  // right-to-left embedding
        {with("a", u'\u2067', "b") + QChar(0x2069), "ab"},                  // isolate and its end
        {with("a", u'\u200F', "b"), "ab"},                                  // right-to-left mark
        {with("a", u'\u061C', "b"), "ab"},                                  // Arabic letter mark
        {with("pay", u'\u200B', "pal"), "paypal"},                          // zero-width space
        {with("pay", u'\u2060', "pal"), "paypal"},                          // word joiner
        {with("", u'\uFEFF', "Bob"), "Bob"},                                // byte order mark
        {"A very long name\r\n folded by the sender", "A very long name folded by the sender"},
        {"Two\nlines", "Two lines"},
        {"tab\tseparated", "tab separated"},
        {with("line", u'\u2028', "separator"), "line separator"},
        {"  spaced  out  ", "spaced  out"},
        {with("family \xF0\x9F\x91\xA9", u'\u200D', "\xF0\x9F\x91\xA7"), with("family \xF0\x9F\x91\xA9", u'\u200D', "\xF0\x9F\x91\xA7")},
        {with("\xD9\x85\xDB\x8C", u'\u200C', "\xD8\xAE\xD9\x88\xD8\xA7\xD9\x87\xD9\x85"),
         with("\xD9\x85\xDB\x8C", u'\u200C', "\xD8\xAE\xD9\x88\xD8\xA7\xD9\x87\xD9\x85")},  // Persian keeps its non-joiner
        {QString(QChar(0x202E)), ""},
    };
    for (const auto& [raw, shown] : cases)
        EXPECT_EQ(displayText(raw), shown) << raw.toStdString();
    EXPECT_EQ(displayText(std::optional<QString>()), std::nullopt);
}

}  // namespace
}  // namespace fenro
