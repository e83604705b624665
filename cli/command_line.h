#pragma once

#include "store/accounts/imap_config.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace fenro::cli {

// A command line that names no known command, misses what the command needs
// or carries an option the command does not take.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The settings `connect-imap` was given; what it was not given is found from
// the address.
struct ImapOptions {
    QString email{};
    std::optional<QString> imapHost{};
    std::optional<int> imapPort{};
    std::optional<TransportSecurity> imapSecurity{};
    std::optional<QString> username{};
    std::optional<QString> smtpHost{};
    std::optional<int> smtpPort{};
    std::optional<TransportSecurity> smtpSecurity{};

    // `base` (found or default settings) with every given option laid over it.
    ImapConfig over(ImapConfig base) const;
};

// One parsed invocation of fenro-cli.
struct CommandLine {
    // Only the help text was asked for.
    bool help = false;
    QString command{};
    // The words after the command: the query of `search`, the message of
    // `show`, `accept`, `block` and `unsubscribe`, the message and the answer
    // of `reply-invite`.
    QStringList words{};
    bool json = false;
    // Another profile's data folder; empty for the application's own.
    QString dataDir{};
    QString folder = QStringLiteral("INBOX");
    int limit = 50;
    // The sending account; may be left out when there is only one.
    QString account{};
    QString to{};
    QString cc{};
    QString subject{};
    // The note `reply-invite` sends with its answer.
    QString comment{};
    // `accept` and `block` decide for the sender's whole domain.
    bool wholeDomain = false;
    // `connect-imap` may send the password to found servers outside the
    // address's domain.
    bool trustFoundServers = false;
    // The settings of `connect-imap`; the password is never taken from here.
    ImapOptions imap{};
};

// Parses the arguments after the program name; raises UsageError.
CommandLine parseCommandLine(const QStringList& arguments);

// The local folders a message can be in, "INBOX" first.
QStringList localFolders();

// The help text printed on a usage error and for --help.
QString usageText();

}  // namespace fenro::cli
