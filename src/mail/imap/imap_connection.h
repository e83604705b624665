#pragma once

#include "store/accounts/imap_config.h"

#include <QString>

struct mailimap;

namespace fenro {

// One logged-in IMAP connection over TLS (implicit, or STARTTLS as the
// settings say) with a verified server certificate. Blocking: use it on a worker thread only. Destroying it logs
// out (when logged in) and closes the connection.
class ImapConnection {
public:
    // Connects (20-second time-out), switches to TLS when the settings ask for
    // STARTTLS, verifies the certificate, then logs in.
    explicit ImapConnection(const ImapConfig& config);
    ~ImapConnection();

    ImapConnection(const ImapConnection&) = delete;
    ImapConnection& operator=(const ImapConnection&) = delete;

    mailimap* client() const { return client_; }

    // Throws MailProtocolException naming `command` and the server's answer
    // unless `code` reports success.
    void check(int code, const QString& command) const;

private:
    void logout() noexcept;

    mailimap* client_ = nullptr;
    bool loggedIn_ = false;
};

// Text that goes onto an IMAP or SMTP command line: refuses line breaks and
// NUL, which would end the command early.
QByteArray commandArgument(const QString& value, const QString& what);

}  // namespace fenro
