/*
 * Checks that text taken from a message is printed without control characters, while the JSON
 * output still parses back to the exact value. The first test puts one string into several fields
 * of a message and looks through the list, the full view and the JSON made from it. The second
 * calls jsonText directly with a wider range of characters, both indented and compact.
 */
#include "cli/message_output.h"
#include "cli/shown_message_output.h"

#include <gtest/gtest.h>

namespace fenro::cli {
namespace {

// Escape sequences a message can carry to the terminal that lists or shows
// it. None may reach the terminal as a control character; JSON keeps the
// value exactly, escaped.
TEST(MessageOutput, PrintsNoControlCharacterButTabAndNewline)
{
    // The values end in the readable word Invoice, which has to survive the filtering; output that
    // dropped the whole field would fail too.
    const struct {
        const char* name;
        QString value;
    } cases[] = {
        {"window title", QStringLiteral("\x1b]0;pwned\x07Invoice")},
        {"clear screen", QStringLiteral("\x1b[2J\x1b[HInvoice")},
        {"clipboard write", QStringLiteral("\x1b]52;c;cm0gLXJmIH4=\x1b\\Invoice")},
        {"eight-bit CSI", QString(QChar(0x9B)) + QStringLiteral("2JInvoice")},
        {"eight-bit OSC", QString(QChar(0x9D)) + QStringLiteral("0;pwned") + QChar(0x9C) + QStringLiteral("Invoice")},
        {"carriage return", QStringLiteral("Urgent\rInvoice")},
        {"backspace and delete", QStringLiteral("Ur\b\b\x7fInvoice")},
        {"NUL", QString(QChar(0)) + QStringLiteral("Invoice")},
    };
    for (const auto& c : cases) {
        // The same value goes into the display name, subject, preview, body and file name, so a
        // printed field that skips the filter is caught.
        const StoredMessage message{.accountId = "me@x.test",
                                    .remoteId = "1",
                                    .fromAddress = "a@x.test",
                                    .fromDisplay = c.value,
                                    .subject = c.value,
                                    .preview = c.value};
        const ShownMessage shown{.message = message,
                                 .body = {.plainText = c.value + "\r\nsecond line\n\tindented"},
                                 .attachments = {{.id = "2", .filename = c.value}}};
        for (const QString& printed : {messageLines({message}), shownMessageText(shown)}) {
            for (const QChar character : printed) {
                // Other_Control is the Unicode category Cc: U+0000 to U+001F and U+007F to U+009F.
                // Tab and newline belong to it as well, so they are let through by name.
                EXPECT_TRUE(character.category() != QChar::Other_Control || character == '\t' || character == '\n')
                    << c.name << ": U+" << QString::number(character.unicode(), 16).toStdString();
            }
            EXPECT_TRUE(printed.contains("Invoice")) << c.name;
        }
        // The body has CRLF here: the carriage return goes, while the newline and the tab stay, so
        // the layout is kept.
        EXPECT_TRUE(shownMessageText(shown).contains("\nsecond line\n\tindented")) << c.name;

        const QString json = QString::fromStdString(shownMessageJson(shown).dump());
        EXPECT_EQ(QString::fromStdString(nlohmann::json::parse(json.toStdString())["subject"].get<std::string>()),
                  c.value)
            << c.name;
        // Looks for the escape character alone; DEL and the C1 range are left to the next test,
        // which goes through jsonText.
        for (const QChar character : json)
            EXPECT_NE(character, QChar(0x1b)) << c.name;
    }
}

// The JSON of every command carries no raw control character, C1 and DEL
// included, and still reads back as the very text.
TEST(MessageOutput, JsonEscapesEveryControlCharacter)
{
    QString value = QStringLiteral("Invoice ");
    // U+2028 and U+2029 are line and paragraph separators and not in the control category, so they
    // get checks of their own below.
    for (const char16_t code : {0x01, 0x1b, 0x7f, 0x80, 0x85, 0x9b, 0x9c, 0x9d, 0x9f, 0x2028, 0x2029})
        value += QChar(code);
    value += QStringLiteral(" é 日本");
    const nlohmann::ordered_json document{{"subject", value.toStdString()}, {"list", {value.toStdString()}}};
    // An indent of 2 spreads the JSON over several lines, which is why a newline is allowed below;
    // -1 is nlohmann's value for compact output.
    for (const int indent : {2, -1}) {
        const QString printed = jsonText(document, indent);
        for (const QChar character : printed) {
            EXPECT_TRUE(character.category() != QChar::Other_Control || character == '\n')
                << indent << ": U+" << QString::number(character.unicode(), 16).toStdString();
            EXPECT_NE(character.unicode(), 0x2028);
            EXPECT_NE(character.unicode(), 0x2029);
        }
        // Letters outside ASCII are not escaped, so the output stays readable.
        EXPECT_TRUE(printed.contains(QStringLiteral("é 日本")));
        const auto parsed = nlohmann::json::parse(printed.toStdString());
        EXPECT_EQ(QString::fromStdString(parsed["subject"].get<std::string>()), value);
        EXPECT_EQ(QString::fromStdString(parsed["list"][0].get<std::string>()), value);
    }
}

}  // namespace
}  // namespace fenro::cli
