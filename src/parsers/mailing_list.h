#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace fenro {

// The headers by which a mailing list names itself and says how to leave it
// (RFC 2919 List-Id, RFC 2369 List-Unsubscribe, RFC 8058
// List-Unsubscribe-Post), unfolded, as the message carries them.
struct MailingListHeaders {
    QString listId{};
    QString unsubscribe{};
    QString unsubscribePost{};

    bool operator==(const MailingListHeaders&) const = default;
};

// The ways a message offers to leave its list, read from its headers. Only
// an https address can be the one-click address; only a mailto: or an
// http(s) address is kept at all, so nothing else is ever opened.
struct UnsubscribeMethods {
    // The list's identifier inside the angle brackets of List-Id, lower-cased,
    // or the address of the first way to leave when the list names none.
    QString listKey{};
    // The https address to POST "List-Unsubscribe=One-Click" to.
    std::optional<QUrl> oneClick{};
    std::optional<QUrl> mailto{};
    // A page to open in the browser, after the person confirms it.
    std::optional<QUrl> web{};

    bool any() const { return oneClick || mailto || web; }

    bool operator==(const UnsubscribeMethods&) const = default;
};

// The ways to leave `headers`' list; none when its List-Unsubscribe names no
// usable address.
std::optional<UnsubscribeMethods> unsubscribeMethods(const MailingListHeaders& headers);

}  // namespace fenro
