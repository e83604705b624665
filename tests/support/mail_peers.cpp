/*
 * Turns the environment of a test run into mail settings, then acts on mailboxes as a second,
 * independent IMAP client. A test calls mailPeers() first, feeds the result to one of the two
 * config builders, and hands that config to a MailboxProbe. Every probe method builds its own
 * ImapConnection from the stored config, so no selected mailbox carries over from one call to the
 * next. Methods that work on UIDs therefore select a mailbox before they do anything else.
 */
#include "support/mail_peers.h"

#include <QFileInfo>
#include <QSslConfiguration>

#include "mail/imap/imap_connection.h"
#include "mail/imap/imap_flags.h"
#include "mail/imap/imap_inbox.h"
#include "mail/imap/imap_move.h"
#include "mail/imap/imap_special_use.h"

#include <libetpan/libetpan.h>

#include <QProcessEnvironment>

#include <algorithm>

namespace fenro::test {

std::optional<MailPeers> mailPeers()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This one variable decides whether there are peers at all. Any other that is unset gives an
    // empty string, or 0 for a port, so callers that need an optional peer must test its field.
    if (!environment.contains(QStringLiteral("FENRO_TEST_IMAP_PORT")))
        return std::nullopt;
    return MailPeers{
        .host = environment.value(QStringLiteral("FENRO_TEST_MAIL_HOST")),
        .password = environment.value(QStringLiteral("FENRO_TEST_MAIL_PASSWORD")),
        .imapPort = environment.value(QStringLiteral("FENRO_TEST_IMAP_PORT")).toInt(),
        .plainImapPort = environment.value(QStringLiteral("FENRO_TEST_IMAP_PLAIN_PORT")).toInt(),
        .smtpPort = environment.value(QStringLiteral("FENRO_TEST_SMTP_PORT")).toInt(),
        .smtpUser = environment.value(QStringLiteral("FENRO_TEST_MAIL_USER")),
        .smtpFolder = environment.value(QStringLiteral("FENRO_TEST_SMTP_FOLDER")),
        .imapStartTlsPort = environment.value(QStringLiteral("FENRO_TEST_IMAP_STARTTLS_PORT")).toInt(),
        .smtpStartTlsPort = environment.value(QStringLiteral("FENRO_TEST_SMTP_STARTTLS_PORT")).toInt(),
        .autoconfigUrl = environment.value(QStringLiteral("FENRO_TEST_AUTOCONFIG_URL")),
        .caFile = environment.value(QStringLiteral("FENRO_TEST_CA_FILE")),
        .dnsServer = environment.value(QStringLiteral("FENRO_TEST_DNS_SERVER")),
    };
}

void trustPeersAuthority(const MailPeers& peers)
{
    // defaultConfiguration() returns a copy, so the added authority takes effect only once it is
    // set back. Call this before making the connections that need it, as existing sockets keep the
    // configuration they have.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(peers.caFile);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QString peersTlsFolder(const MailPeers& peers)
{
    return QFileInfo(peers.caFile).absolutePath();
}

ImapConfig mailboxConfig(const MailPeers& peers, const QString& user, bool plain)
{
    return ImapConfig{
        .email = user + QStringLiteral("@fenro.test"),
        .imapHost = peers.host,
        .imapPort = plain ? peers.plainImapPort : peers.imapPort,
        .username = user,
        .password = peers.password,
        .smtpHost = std::nullopt,
        .smtpPort = peers.smtpPort,
    };
}

ImapConfig sendingMailboxConfig(const MailPeers& peers, const QString& user, bool plain)
{
    ImapConfig config = mailboxConfig(peers, user, plain);
    config.username = peers.smtpUser + QLatin1Char('@') + user + QStringLiteral(".test");
    return config;
}

bool MailboxProbe::append(const QByteArray& raw, const QByteArray& mailbox) const
{
    const ImapConnection connection(config_);
    return mailimap_append_simple(connection.client(), mailbox.constData(), raw.constData(),
                                  static_cast<size_t>(raw.size()))
        == MAILIMAP_NO_ERROR;
}

bool MailboxProbe::appendAll(const std::vector<QByteArray>& raws, const QByteArray& mailbox) const
{
    const ImapConnection connection(config_);
    // all_of stops at the first refusal: if the second of three messages is refused, the first
    // stays in the mailbox and the third is not sent. An empty list gives true.
    return std::all_of(raws.begin(), raws.end(), [&](const QByteArray& raw) {
        return mailimap_append_simple(connection.client(), mailbox.constData(), raw.constData(),
                                      static_cast<size_t>(raw.size()))
            == MAILIMAP_NO_ERROR;
    });
}

std::vector<qint64> MailboxProbe::find(const QByteArray& mailbox, const QString& messageId) const
{
    const ImapConnection connection(config_);
    // IMAP searches the selected mailbox, and the UIDs found mean nothing in another one.
    selectMailbox(connection, mailbox);
    return searchByMessageId(connection, messageId);
}

void MailboxProbe::markDeleted(qint64 uid) const
{
    const ImapConnection connection(config_);
    selectMailbox(connection, "INBOX");
    storeFlag(connection, uid, ImapFlag::deleted, true);
}

void MailboxProbe::markSeen(qint64 uid) const
{
    const ImapConnection connection(config_);
    selectMailbox(connection, "INBOX");
    storeFlag(connection, uid, ImapFlag::seen, true);
}

void MailboxProbe::expunge(qint64 uid) const
{
    const ImapConnection connection(config_);
    selectMailbox(connection, "INBOX");
    expungeOnly(connection, {uid});
}

// `uid` must come from INBOX. The message gets a new UID in the target mailbox, so look it up
// there with find().
void MailboxProbe::move(qint64 uid, const QByteArray& mailbox) const
{
    const ImapConnection connection(config_);
    selectMailbox(connection, "INBOX");
    moveMessages(connection, {uid}, mailbox);
}

std::vector<QString> MailboxProbe::flags(qint64 uid) const
{
    const ImapConnection connection(config_);
    selectMailbox(connection, inboxName);
    // IMAP UIDs are 32-bit unsigned numbers, so the narrowing loses nothing for a real UID.
    mailimap_set* set = mailimap_set_new_single(static_cast<uint32_t>(uid));
    mailimap_fetch_type* type = mailimap_fetch_type_new_fetch_att(mailimap_fetch_att_new_flags());
    clist* answers = nullptr;
    const int code = mailimap_uid_fetch(connection.client(), set, type, &answers);
    // The request is freed before the code is checked, so that leaving through a failed check
    // would not leak it.
    mailimap_set_free(set);
    mailimap_fetch_type_free(type);
    connection.check(code, QStringLiteral("UID FETCH FLAGS"));
    std::vector<QString> flags;
    for (clistiter* it = clist_begin(answers); it != nullptr; it = clist_next(it)) {
        const auto* answer = static_cast<const mailimap_msg_att*>(clist_content(it));
        for (clistiter* item = clist_begin(answer->att_list); item != nullptr; item = clist_next(item)) {
            const auto* value = static_cast<const mailimap_msg_att_item*>(clist_content(item));
            // A fetch answer may mix kinds of items; flags sit in the dynamic ones, whose list is
            // null when the message has none.
            if (value->att_type != MAILIMAP_MSG_ATT_ITEM_DYNAMIC || value->att_data.att_dyn->att_list == nullptr)
                continue;
            for (clistiter* f = clist_begin(value->att_data.att_dyn->att_list); f != nullptr; f = clist_next(f)) {
                const auto* flag = static_cast<const mailimap_flag_fetch*>(clist_content(f));
                // \Recent arrives as a type of its own without a flag object, so it is passed over
                // here.
                if (flag->fl_type != MAILIMAP_FLAG_FETCH_OTHER || flag->fl_flag == nullptr)
                    continue;
                switch (flag->fl_flag->fl_type) {
                case MAILIMAP_FLAG_SEEN:
                    flags.push_back(QStringLiteral("\\Seen"));
                    break;
                case MAILIMAP_FLAG_FLAGGED:
                    flags.push_back(QStringLiteral("\\Flagged"));
                    break;
                // Other flags are dropped: a message marked \Seen and \Deleted yields only
                // "\Seen".
                default:
                    break;
                }
            }
        }
    }
    // The loops' pointers lead into this list, so it is freed only after the names have been
    // copied out.
    mailimap_fetch_list_free(answers);
    // The server may send flags in any order; sorting lets tests compare against a fixed list.
    std::sort(flags.begin(), flags.end());
    return flags;
}

std::vector<QByteArray> MailboxProbe::mailboxes() const
{
    const ImapConnection connection(config_);
    std::vector<QByteArray> names;
    for (const ImapMailbox& mailbox : listMailboxes(connection))
        names.push_back(mailbox.name);
    return names;
}

}  // namespace fenro::test
