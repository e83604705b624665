/*
 * Collects bytes until a line end and decodes only whole lines, so a character split between two
 * pieces is complete before it is decoded.
 */
#include "parsers/utf8_line_splitter.h"

#include "parsers/format_exception.h"

#include <QStringDecoder>

namespace fenro {

namespace {

QString decodeStrictly(const QByteArray& bytes)
{
    // Stateless makes a character cut off at the end of the line an error instead of waiting for
    // more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw FormatException(QStringLiteral("The response is not valid UTF-8."));
    return text;
}

}  // namespace

std::vector<QString> Utf8LineSplitter::push(QByteArrayView bytes)
{
    std::vector<QString> lines;
    for (const char byte : bytes) {
        // The flag outlives a call: "a\r" followed by "\nb" in the next piece gives the line "a"
        // without an extra empty one.
        const bool lineFeedAfterReturn = skipLineFeed_ && byte == '\n';
        skipLineFeed_ = false;
        if (lineFeedAfterReturn)
            continue;
        if (byte == '\n' || byte == '\r') {
            lines.push_back(decodeStrictly(pending_));
            pending_.clear();
            skipLineFeed_ = byte == '\r';
        } else {
            pending_.append(byte);
        }
    }
    return lines;
}

std::optional<QString> Utf8LineSplitter::finish()
{
    if (pending_.isEmpty())
        return std::nullopt;
    QString last = decodeStrictly(pending_);
    pending_.clear();
    return last;
}

}  // namespace fenro
