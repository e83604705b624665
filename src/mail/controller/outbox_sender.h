#pragma once

#include "core/async/clock.h"
#include "store/queries/mail_sources.h"
#include "store/records/local_draft.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace fenro {

class MailProvider;
class MessageStore;
struct DraftMessage;

// Sends drafts through their account's provider and keeps the outbox: the
// entries waiting for their send time, and the ones a failed send left
// behind. Every sent message is recorded in the local "SENT" folder.
//
// A message is sent at most once, even across a crash: before the provider
// is called, the entry is stored with the Message-ID it goes out with, and
// leaves the outbox, durably, the moment the server took it (before the
// provider files the sent copy). An entry found still carrying its
// Message-ID (after a failure or a stop) is sent again only when the
// account's sent mail does not hold that Message-ID; when that cannot be
// asked, it waits for a later flush.
//
// A send the server refused for good (see sendFailureKind) turns the entry
// back into a draft carrying the reason; after a temporary failure the entry
// waits, the pause growing with each failure in a row.
class OutboxSender {
public:
    static constexpr std::chrono::seconds undoWindow{10};

    OutboxSender(StoreSource<MessageStore> store, ProviderSource providers, std::shared_ptr<Clock> clock);

    // Sends at once. The draft is kept as an outbox entry until the server
    // took it; on a failure the result is false and the entry waits, or
    // returns to the drafts when it was refused for good.
    QCoro::Task<bool> sendNow(LocalDraft draft);
    // Saves the draft as an outbox entry due after the undo window.
    QCoro::Task<> queueWithUndo(LocalDraft draft);
    // Turns the account's outbox entry back into a draft. False, changing
    // nothing, when that is too late: a send of the entry has begun, or it
    // left the outbox (sent, or never queued).
    QCoro::Task<bool> cancel(QString accountId, QString draftId);
    // Sends every due outbox entry of the accounts. An entry that an overlapping flush is sending, or has
    // sent meanwhile, is left alone, so no entry is ever sent twice.
    QCoro::Task<> flush(std::vector<QString> accountIds);

private:
    // How a send ended: no failure, or what went wrong before the server
    // took the message.
    struct SendAttempt {
        std::exception_ptr failure{};
    };

    // Sends the entry; the server's acceptance takes it out of the outbox.
    // Answers the failure when the message did not go out; raises one that
    // follows the acceptance.
    QCoro::Task<SendAttempt> send(std::shared_ptr<MessageStore> store, std::shared_ptr<MailProvider> provider,
                                         LocalDraft entry);
    QCoro::Task<SendAttempt> sendWithProvider(std::shared_ptr<MessageStore> store, LocalDraft entry);
    // A permanent failure turns the entry back into a draft that says why; a
    // temporary one keeps it waiting, each time a while longer.
    QCoro::Task<> recordFailure(std::shared_ptr<MessageStore> store, QString accountId, QString id,
                                std::exception_ptr failure);
    QCoro::Task<> noteFlushFailure(std::shared_ptr<MessageStore> store, LocalDraft entry, std::exception_ptr failure);
    QCoro::Task<> markSending(std::shared_ptr<MessageStore> store, LocalDraft& entry);
    QCoro::Task<> finishSent(std::shared_ptr<MessageStore> store, LocalDraft entry);
    QCoro::Task<DraftMessage> compose(std::shared_ptr<MessageStore> store, std::shared_ptr<MailProvider> provider,
                                      LocalDraft draft);
    QCoro::Task<> recordSent(std::shared_ptr<MessageStore> store, LocalDraft draft);
    QCoro::Task<SendAttempt> flushEntry(std::shared_ptr<MessageStore> store, LocalDraft entry);
    bool isDue(const LocalDraft& entry) const;

    StoreSource<MessageStore> store_;
    ProviderSource providers_;
    std::shared_ptr<Clock> clock_;
    // Ids of outbox entries a flush is sending right now.
    QSet<QString> inFlight_;
};

}  // namespace fenro
