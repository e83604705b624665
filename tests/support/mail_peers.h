#pragma once

#include "store/accounts/imap_config.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace fenro::test {

// The Dovecot and SMTP test peers started by scripts/test, as seen through
// the environment; none when the tests run without them.
struct MailPeers {
    QString host{};
    QString password{};
    int imapPort = 0;
    int plainImapPort = 0;
    int smtpPort = 0;
    QString smtpUser{};
    QString smtpFolder{};
    // The STARTTLS listeners of the first Dovecot and of the SMTP server.
    int imapStartTlsPort = 0;
    int smtpStartTlsPort = 0;
    // The HTTPS server with autoconfig documents, its CA, and the DNS server
    // with the discovery domains (empty when the peers could not start one).
    QString autoconfigUrl{};
    QString caFile{};
    QString dnsServer{};
};

std::optional<MailPeers> mailPeers();

// Lets Qt's HTTPS trust the peers' throw-away authority beside the system's
// (Qt reads those once, so it is added to the default configuration).
void trustPeersAuthority(const MailPeers& peers);
// The folder of the peers' certificate and key for 127.0.0.1.
QString peersTlsFolder(const MailPeers& peers);

// Settings for a mailbox of its own on the peer: any user name logs in with
// the peer's password. `plain` picks the server without special-use
// mailboxes.
ImapConfig mailboxConfig(const MailPeers& peers, const QString& user, bool plain = false);

// Settings for a mailbox of its own that also sends through the SMTP peer:
// the peer takes its one login under any domain ("fenro-test@<user>.test"),
// and Dovecot keeps a mailbox for each user name.
ImapConfig sendingMailboxConfig(const MailPeers& peers, const QString& user, bool plain = false);

// What the peer holds, read over a connection of the test's own.
class MailboxProbe {
public:
    explicit MailboxProbe(ImapConfig config) : config_(std::move(config)) {}

    // Appends a raw message to `mailbox`; false when the server refused it.
    bool append(const QByteArray& raw, const QByteArray& mailbox = "INBOX") const;
    // Appends each raw message in turn over one connection; false as soon as
    // the server refused one.
    bool appendAll(const std::vector<QByteArray>& raws, const QByteArray& mailbox = "INBOX") const;
    // The UIDs of `mailbox` whose Message-ID is `messageId`.
    std::vector<qint64> find(const QByteArray& mailbox, const QString& messageId) const;
    // The flags of one INBOX message ("\\Flagged", "\\Seen"), sorted.
    std::vector<QString> flags(qint64 uid) const;
    // Flags one INBOX message \Deleted, as another client marking it for
    // removal would.
    void markDeleted(qint64 uid) const;
    // Another client reading, or removing, one INBOX message.
    void markSeen(qint64 uid) const;
    void expunge(qint64 uid) const;
    // Another client moving one INBOX message into `mailbox`.
    void move(qint64 uid, const QByteArray& mailbox) const;
    // The names of all mailboxes.
    std::vector<QByteArray> mailboxes() const;

private:
    ImapConfig config_;
};

}  // namespace fenro::test
