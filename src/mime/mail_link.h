#pragma once

#include <QString>
#include <QUrl>

namespace fenro {

// A link a message carries: where it goes and the text it shows.
struct MailLink {
    QUrl target{};
    QString text{};

    bool operator==(const MailLink&) const = default;
};

// The reader's own name for the link at `index` of a body's links: what the
// shown document's anchors hold instead of the message's address, so that a
// click names one of the links the reader checked.
QString linkReference(qsizetype index);
// The index a reference names, or -1.
qsizetype linkIndexOf(const QString& reference);

// Whether a link from mail may open at all: http and https with a host, and
// mailto. Nothing else (javascript:, file:, data:, other handlers) ever opens.
bool isOpenableLink(const QUrl& target);

// Whether the link's text names another web host or another address than
// the link goes to ("www.bank.test" on a link to elsewhere): such a link
// opens only after the person has seen both.
bool misleads(const MailLink& link);

// The target as the person reads it before it opens: every character
// encoded, so that no look-alike letter passes for another.
QString shownTarget(const QUrl& target);

}  // namespace fenro
