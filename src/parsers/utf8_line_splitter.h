#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// Splits a byte stream that arrives in pieces into lines at line feed,
// carriage return, or both together, and decodes each line as strict UTF-8
// (malformed bytes raise FormatException instead of being replaced).
class Utf8LineSplitter {
public:
    // The lines completed by `bytes`, without their terminators.
    std::vector<QString> push(QByteArrayView bytes);
    // The unterminated last line, when the stream ended inside one.
    std::optional<QString> finish();

private:
    QByteArray pending_;
    bool skipLineFeed_ = false;
};

}  // namespace fenro
