#pragma once

#include <QByteArray>
#include <QString>

namespace fenro {

// Body text in its declared charset converted to Unicode. An unknown or
// missing charset, or bytes that do not fit it, fall back to UTF-8 when the
// bytes are valid UTF-8 and to Windows-1252 otherwise. NUL characters are
// dropped.
QString textInCharset(const QByteArray& bytes, const QByteArray& charset);

}  // namespace fenro
