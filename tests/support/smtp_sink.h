#pragma once

#include "support/mail_peers.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace fenro::test {

// One message the SMTP peer took in: as it was received, and its envelope.
struct SinkMessage {
    QByteArray raw{};
    QString from{};
    std::vector<QString> to{};
};

// The messages the SMTP peer took in for `recipient`, oldest first. Every
// test shares the peer, so a test knows its own mail by a recipient of its
// own.
std::vector<SinkMessage> sinkMessagesTo(const MailPeers& peers, const QString& recipient);

// The messages whose raw text holds `text`, a subject or marker of the
// test's own.
std::vector<SinkMessage> sinkMessagesWith(const MailPeers& peers, const QByteArray& text);

}  // namespace fenro::test
