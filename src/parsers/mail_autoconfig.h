#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace fenro {

// One <incomingServer> or <outgoingServer> of a mail autoconfig document
// (clientConfig version 1.1), as written: `port` is 0 when it is not a
// number from 1 to 65535, and the texts are trimmed.
struct AutoconfigServer {
    QString type{};
    QString hostname{};
    int port = 0;
    QString socketType{};
    QString username{};
};

// The servers of the document's first <emailProvider>, in document order.
struct MailAutoconfig {
    std::vector<AutoconfigServer> incoming{};
    std::vector<AutoconfigServer> outgoing{};
};

// Reads an autoconfig document from an untrusted source. Throws
// FormatException when it is not well-formed XML or its root is not
// <clientConfig>; unknown elements are skipped and entity expansion is capped.
MailAutoconfig parseMailAutoconfig(const QByteArray& document);

}  // namespace fenro
