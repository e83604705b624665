/*
 * Feeds message text containing terminal control characters through the list, detail and JSON
 * printers. The two text forms must drop every control character except tab and newline while
 * keeping the readable words, and the JSON form must give the original value back after parsing.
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
    // Each value also holds the word Invoice, which lets the loop tell removal of the control
    // characters from loss of the whole field.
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
        const StoredMessage message{.accountId = "me@x.test",
                                    .remoteId = "1",
                                    .fromAddress = "a@x.test",
                                    .fromDisplay = c.value,
                                    .subject = c.value,
                                    .preview = c.value};
        // The value goes into the body and an attachment name as well as the header fields, so one
        // unfiltered field is enough to fail the case.
        const ShownMessage shown{.message = message,
                                 .body = {.plainText = c.value + "\r\nsecond line\n\tindented"},
                                 .attachments = {{.id = "2", .filename = c.value}}};
        for (const QString& printed : {messageLines({message}), shownMessageText(shown)}) {
            for (const QChar character : printed) {
                // The Unicode control category covers NUL, escape, delete and the eight-bit range,
                // so U+009B is caught just as U+001B is.
                EXPECT_TRUE(character.category() != QChar::Other_Control || character == '\t' || character == '\n')
                    << c.name << ": U+" << QString::number(character.unicode(), 16).toStdString();
            }
            EXPECT_TRUE(printed.contains("Invoice")) << c.name;
        }
        // The body went in with a carriage return before this newline. The loop above rejects the
        // return, while this line requires the newline and tab to stay.
        EXPECT_TRUE(shownMessageText(shown).contains("\nsecond line\n\tindented")) << c.name;

        const QString json = QString::fromStdString(shownMessageJson(shown).dump());
        EXPECT_EQ(QString::fromStdString(nlohmann::json::parse(json.toStdString())["subject"].get<std::string>()),
                  c.value)
            << c.name;
        // A raw escape byte would reach the terminal when the JSON is printed there, so it may
        // appear only in its escaped form.
        for (const QChar character : json)
            EXPECT_NE(character, QChar(0x1b)) << c.name;
    }
}

}  // namespace
}  // namespace fenro::cli
