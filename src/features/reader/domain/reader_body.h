#pragma once

#include "features/mail/domain/stored_message.h"

#include <QString>

#include <optional>

namespace fenro {

// What the reader shows for a message body: sanitised rich text, or plain text.
struct ReaderBody {
    bool rich = false;
    QString text{};

    bool operator==(const ReaderBody&) const = default;
};

inline const QString noReadableTextYet = QStringLiteral("This message has no readable text yet.");

// The HTML part (sanitised) when it is not blank; otherwise the plain part,
// else the message's preview, else a fixed text.
ReaderBody readerBodyFor(const std::optional<StoredBody>& body, const StoredMessage& message);

}  // namespace fenro
