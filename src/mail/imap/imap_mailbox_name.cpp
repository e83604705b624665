/*
 * Turns a mailbox name from IMAP's modified UTF-7 into readable text, copying plain stretches and
 * decoding each run between "&" and "-". "Entw&APw-rfe" gives "Entw", then the run "APw" as the
 * bytes 00 FC, which is "ü", then "rfe".
 */
#include "mail/imap/imap_mailbox_name.h"

#include <optional>

namespace fenro {
namespace {

// The UTF-16 text of one base64 run, or none when it is not whole code units.
std::optional<QString> decodeRun(QByteArray run)
{
    run.replace(',', '/');
    const auto decoded = QByteArray::fromBase64Encoding(run, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 2 != 0)
        return std::nullopt;
    QString text;
    // Each code unit is two bytes, high byte first; the uchar casts keep bytes from 0x80 up from
    // being sign-extended into the other half.
    for (qsizetype i = 0; i < decoded.decoded.size(); i += 2)
        text.append(QChar(static_cast<char16_t>((static_cast<uchar>(decoded.decoded[i]) << 8)
                                                | static_cast<uchar>(decoded.decoded[i + 1]))));
    return text;
}

}  // namespace

QString decodeMailboxName(const QByteArray& name)
{
    QString text;
    qsizetype at = 0;
    while (at < name.size()) {
        const qsizetype open = name.indexOf('&', at);
        if (open < 0) {
            text += QString::fromLatin1(name.mid(at));
            break;
        }
        text += QString::fromLatin1(name.mid(at, open - at));
        const qsizetype close = name.indexOf('-', open + 1);
        if (close < 0) {
            text += QString::fromLatin1(name.mid(open));
            break;
        }
        if (close == open + 1) {
            text += QLatin1Char('&');
        } else if (const auto run = decodeRun(name.mid(open + 1, close - open - 1))) {
            text += *run;
        } else {
            // An undecodable run keeps its "&" and "-", and reading goes on behind it.
            text += QString::fromLatin1(name.mid(open, close - open + 1));
        }
        at = close + 1;
    }
    return text;
}

}  // namespace fenro
