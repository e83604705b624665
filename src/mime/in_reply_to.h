#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace fenro {

// The first message id ("<...>") of a raw message's In-Reply-To header, with
// folded lines joined; none without the header or an id in it. Reads the
// header block only.
std::optional<QString> inReplyToOf(const QByteArray& raw);

}  // namespace fenro
