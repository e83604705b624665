/*
 * Decodes body bytes by trying one charset after another, each step running only when the earlier
 * ones gave nothing.
 */
#include "mime/text_charset.h"

#include "mime/gmime_support.h"

#include <optional>

namespace fenro {

namespace {

std::optional<QString> convertFrom(const QByteArray& bytes, const char* charset)
{
    iconv_t converter = g_mime_iconv_open("UTF-8", charset);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    GCharPtr converted(g_mime_iconv_strndup(converter, bytes.constData(), static_cast<size_t>(bytes.size())));
    g_mime_iconv_close(converter);
    if (!converted || !g_utf8_validate(converted.get(), -1, nullptr))
        return std::nullopt;
    return QString::fromUtf8(converted.get());
}

bool isUtf8(const QByteArray& bytes)
{
    return g_utf8_validate(bytes.constData(), bytes.size(), nullptr);
}

}  // namespace

QString textInCharset(const QByteArray& bytes, const QByteArray& charset)
{
    ensureGMime();
    QByteArray text = bytes;
    // g_utf8_validate rejects a NUL within the given length, so one stray NUL would otherwise make
    // valid UTF-8 fail the test below.
    text.replace('\0', QByteArray());
    std::optional<QString> converted;
    if (!charset.isEmpty())
        converted = convertFrom(text, charset.constData());
    if (!converted && isUtf8(text))
        converted = QString::fromUtf8(text);
    // A lone byte E9 is not valid UTF-8 and becomes "é" here.
    if (!converted)
        converted = convertFrom(text, "windows-1252");
    // Latin-1 gives every byte a character, so this last resort cannot fail.
    return converted.value_or(QString::fromLatin1(text));
}

}  // namespace fenro
