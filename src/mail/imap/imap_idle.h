#pragma once

#include "mail/provider/mail_provider.h"

#include <chrono>
#include <mutex>

struct _mailstream;

namespace fenro {

class ImapConnection;

// Lets another thread end an IDLE wait: stop() interrupts the wait in
// progress and makes every later one return at once.
class ImapIdleGate {
public:
    // Registers the stream of a wait about to begin; false once stopped.
    bool enter(_mailstream* stream);
    void leave();
    // From any thread.
    void stop();

private:
    std::mutex lock_;
    _mailstream* waiting_ = nullptr;
    bool stopped_ = false;
};

// One IDLE on the mailbox selected on `connection`: `changed` when the server
// sends anything (new mail, an expunge, a flag change), `quiet` after
// `maxWait` or when the gate stops it, `unsupported` without IDLE. Throws
// MailProtocolException when the connection drops.
InboxWait waitInIdle(const ImapConnection& connection, ImapIdleGate& gate, std::chrono::seconds maxWait);

}  // namespace fenro
