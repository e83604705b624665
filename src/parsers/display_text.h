#pragma once

#include <QString>

#include <optional>

namespace fenro {

// Whether a character changes how the text around it reads without showing
// itself: the bidirectional controls (U+202E makes "moc.lapyap" read
// "paypal.com"), zero-width spaces, the byte order mark, word joiners and the
// other invisible format characters. The zero-width joiner and non-joiner
// are not among them: emoji sequences and Persian or Indic names need them.
bool isHiddenFormatCharacter(char32_t character);

// A name, subject or preview from mail as one line a person can trust:
// hidden format characters removed; each run of line breaks (of a folded
// header too), tabs and other control characters reads as one space, or as
// none beside a blank; no white space at either end.
QString displayText(const QString& text);
std::optional<QString> displayText(const std::optional<QString>& text);

}  // namespace fenro
