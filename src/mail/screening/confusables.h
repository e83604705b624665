#pragma once

#include <QString>

namespace fenro {

// Look-alike text after Unicode's security mechanisms (UTS #39), through ICU.

// The confusable skeleton of `text`, taken after compatibility folding
// (NFKC), which the skeleton alone leaves to the caller: two texts that look
// alike have the same one ("ｅxample＠mail" and "example@mail" do; "m" and
// "rn" do too).
QString lookAlikeSkeleton(const QString& text);

// Whether one word of `text` mixes scripts that no single language writes
// together, as a brand spelled with Cyrillic letters among Latin ones
// ("PаyPаl") does. Words in one script, and the mixes that Chinese, Japanese
// and Korean writing use, pass.
bool hasWordOfMixedScripts(const QString& text);

}  // namespace fenro
