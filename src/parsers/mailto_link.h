#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// What a mailto: link asks the composer to fill in. Only these fields are
// taken from a link; every other header it names (attachments, From,
// Reply-To, …) is ignored, so a link can never attach a file or change the
// sender.
struct MailtoLink {
    std::vector<QString> to{};
    std::vector<QString> cc{};
    std::vector<QString> bcc{};
    // One line: line breaks and other control characters become spaces.
    QString subject{};
    // Plain text with "\n" line breaks.
    QString body{};
    // The Message-ID the new message answers, without angle brackets.
    std::optional<QString> inReplyTo{};

    bool operator==(const MailtoLink&) const = default;
};

// Reads a mailto: link as RFC 6068 defines it: recipients before "?" and in
// to/cc/bcc fields (comma-separated, percent-encoded, repeated fields add
// up), the first subject, body and in-reply-to. An address carrying a
// control character, white space or no "@" is dropped rather than repaired.
// Returns none for a text that is not a mailto: link.
std::optional<MailtoLink> parseMailtoLink(const QString& link);

}  // namespace fenro
