/*
 * Waits for news on a selected mailbox with one IDLE command, in a way another thread can cut
 * short. The waiting thread registers its stream in the gate, sends IDLE, waits on the stream,
 * ends the command with DONE and unregisters. The gate's lock covers the registering and stopping
 * but not the wait itself, so stop() can get in while the wait runs.
 */
#include "mail/imap/imap_idle.h"

#include "mail/imap/imap_capability.h"
#include "mail/imap/imap_connection.h"
#include "mail/provider/mail_protocol_exception.h"

#include <libetpan/libetpan.h>

namespace fenro {

bool ImapIdleGate::enter(mailstream* stream)
{
    const std::lock_guard<std::mutex> held(lock_);
    // Tested under the lock that stop() takes: a stop comes either before this and is seen here,
    // or after it and finds the stream to interrupt.
    if (stopped_ || mailstream_setup_idle(stream) != 0)
        return false;
    waiting_ = stream;
    return true;
}

void ImapIdleGate::leave()
{
    const std::lock_guard<std::mutex> held(lock_);
    if (waiting_ != nullptr)
        mailstream_unsetup_idle(waiting_);
    waiting_ = nullptr;
}

void ImapIdleGate::stop()
{
    const std::lock_guard<std::mutex> held(lock_);
    stopped_ = true;
    // With the lock still held, leave() cannot tear down the stream's idle setup during the
    // interrupt.
    if (waiting_ != nullptr)
        mailstream_interrupt_idle(waiting_);
}

namespace {

// Leaves the gate however the wait ends.
class GateEntry {
public:
    explicit GateEntry(ImapIdleGate& gate) : gate_(gate) {}
    ~GateEntry() { gate_.leave(); }
    GateEntry(const GateEntry&) = delete;
    GateEntry& operator=(const GateEntry&) = delete;

private:
    ImapIdleGate& gate_;
};

}  // namespace

InboxWait waitInIdle(const ImapConnection& connection, ImapIdleGate& gate, std::chrono::seconds maxWait)
{
    mailimap* client = connection.client();
    if (!serverHas(connection, "IDLE"))
        return InboxWait::unsupported;
    if (!gate.enter(client->imap_stream))
        return InboxWait::quiet;
    // Built only after enter() succeeded, so it undoes a real registration, also when a check
    // below throws.
    const GateEntry entered(gate);
    // News the server sent with the continuation counts too: parsed already,
    // or still in the stream's buffer, where waiting on the socket would
    // never see it.
    client->imap_selection_info->sel_has_exists = 0;
    client->imap_selection_info->sel_has_recent = 0;
    connection.check(mailimap_idle(client), QStringLiteral("IDLE"));
    const bool newsArrived = client->imap_selection_info->sel_has_exists != 0
        || client->imap_selection_info->sel_has_recent != 0 || client->imap_stream->read_buffer_len > 0;
    const int waited = newsArrived ? MAILSTREAM_IDLE_HASDATA
                                   : mailstream_wait_idle(client->imap_stream, static_cast<int>(maxWait.count()));
    if (waited == MAILSTREAM_IDLE_ERROR || waited == MAILSTREAM_IDLE_CANCELLED)
        throw MailProtocolException(QStringLiteral("The connection dropped while waiting for new mail."));
    // A timeout and an interrupt come here as well: DONE ends the IDLE, and the connection can
    // take its next command.
    connection.check(mailimap_idle_done(client), QStringLiteral("DONE"));
    return waited == MAILSTREAM_IDLE_HASDATA ? InboxWait::changed : InboxWait::quiet;
}

}  // namespace fenro
