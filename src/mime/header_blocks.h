#pragma once

#include <QByteArray>

namespace fenro {

// The message with every header block ended by an empty line where a writer
// left it out: the message's own, and each part's after its boundary line.
// The first line that is no header starts the body (for a part, the
// boundary line that follows gives it an empty one), as readers of such mail
// expect, instead of being swallowed as a broken header.
QByteArray withHeaderBlocksEnded(const QByteArray& raw);

}  // namespace fenro
