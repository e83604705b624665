#pragma once

#include "features/mail/domain/stored_message.h"

#include <QString>

#include <optional>
#include <vector>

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

// A plain body with every occurrence of the folded `matched` texts in bold,
// as rich text: the mail's text is escaped first and keeps its lines and
// spaces, so nothing of it is read as markup. Rich bodies and bodies without
// matched texts are shown as they are.
ReaderBody withMatchesMarked(ReaderBody body, const std::vector<QString>& matched);

}  // namespace fenro
