#pragma once

#include "mime/mail_link.h"
#include "store/records/stored_message.h"

#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// What the reader shows for a message body: sanitised rich text, or plain
// text. A long plain text shows only its beginning; `whole` then holds all of
// it. Rich text names its links by reference (see linkReference) into `links`.
struct ReaderBody {
    bool rich = false;
    QString text{};
    QString whole{};
    std::vector<MailLink> links{};

    bool shortened() const { return !whole.isEmpty(); }

    bool operator==(const ReaderBody&) const = default;
};

inline const QString noReadableTextYet = QStringLiteral("This message has no readable text yet.");

// The HTML part (sanitised, its links kept) when it is not blank; otherwise
// the plain part (its beginning when it is long, see beginningOfText) with
// the addresses in it made links, else the message's preview, else a fixed
// text.
ReaderBody readerBodyFor(const std::optional<StoredBody>& body, const StoredMessage& message);

// The body with every occurrence of the folded `matched` texts in bold. A
// plain body becomes rich text: the mail's text is escaped first and keeps
// its lines and spaces, so nothing of it is read as markup. A rich body (as
// readerBodyFor sanitised it) is marked in its text only, never inside a tag;
// an occurrence split by a tag stays unmarked.
ReaderBody withMatchesMarked(ReaderBody body, const std::vector<QString>& matched);

}  // namespace fenro
