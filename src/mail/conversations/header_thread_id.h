#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// The conversation of a message known only by its headers: the first id of
// References (the conversation's first message), else In-Reply-To, else its
// own Message-ID. The same for every message of a conversation whose
// replies carry References, in any folder and in every pass; none for a
// message without any of these headers.
std::optional<QString> threadIdFromHeaders(const std::vector<QString>& references,
                                           const std::optional<QString>& inReplyTo,
                                           const std::optional<QString>& messageId);

}  // namespace fenro
