/*
 * Feeds byte chunks to a fresh splitter for each case and compares the decoded lines with an
 * expected list. The helper joins what each push returns with the line that finish may still give
 * out. A case therefore sees the result for the whole stream, however it was cut.
 */
#include "parsers/format_exception.h"
#include "parsers/utf8_line_splitter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace fenro {
namespace {

// Splits `chunks` as if they arrived one after the other.
QStringList split(const std::vector<QByteArray>& chunks)
{
    Utf8LineSplitter splitter;
    QStringList lines;
    for (const QByteArray& chunk : chunks) {
        for (const QString& line : splitter.push(chunk))
            lines.append(line);
    }
    // A last line without a terminator comes out only here; after "a\n" nothing is pending, so
    // finish adds no empty line.
    if (auto last = splitter.finish())
        lines.append(*last);
    return lines;
}

TEST(Utf8LineSplitter, SplitsAtEveryKindOfLineEndAcrossChunks)
{
    const struct {
        const char* name;
        std::vector<QByteArray> chunks;
        QStringList lines;
    } cases[] = {
        {"LF, CR and CRLF", {"a\nb\rc\r\nd"}, {"a", "b", "c", "d"}},
        {"CRLF split between chunks is one break", {"a\r", "\nb"}, {"a", "b"}},
        {"CR then CR is an empty line", {"a\r", "\rb"}, {"a", "", "b"}},
        {"LF then CR is an empty line", {"a\n\rb"}, {"a", "", "b"}},
        {"a terminated last line", {"a\n"}, {"a"}},
        {"nothing", {}, {}},
        {"a line in pieces", {"da", "ta: x", "\n"}, {"data: x"}},
        {"a character split between chunks", {"caf\xc3", "\xa9\n"}, {QString::fromUtf8("caf\xc3\xa9")}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(split(test.chunks), test.lines);
    }
}

TEST(Utf8LineSplitter, MalformedUtf8IsAnError)
{
    EXPECT_THROW(split({"ok\n", "bad \xff\n"}), FormatException);
    // A later chunk could still complete this lone lead byte, so push has to accept it and finish
    // reports the error.
    EXPECT_THROW(split({"cut off \xc3"}), FormatException);
}

}  // namespace
}  // namespace fenro
