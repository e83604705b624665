#pragma once

#include <QString>

namespace fenro::cli {

// `text` made safe to print on a terminal: every control character but tab
// and line feed (escape, bell, carriage return, backspace, delete and the C1
// controls, which start the sequences that set the title, clear the screen or
// write the clipboard) becomes U+FFFD. A CR LF line end becomes a line feed.
QString terminalText(const QString& text);

}  // namespace fenro::cli
