#pragma once

#include "core/async/clock.h"
#include "core/notifications/notifications.h"
#include "mail/accounts/mail_accounts.h"
#include "store/records/local_draft.h"
#include "parsers/mail_message.h"
#include "mail/conversations/mail_state.h"
#include "store/contracts/message_store.h"
#include "store/records/sender_rule.h"
#include "mail/sync/sync_service.h"
#include "mail/controller/invitations.h"
#include "mail/controller/mailing_lists.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fenro {

class EditorDrafts;
class InboxPush;
class MailProvider;
class MailQueries;
class Invitations;
class MailingLists;
class MessageActions;
class MessageContent;
class OperationReplay;
class OutboxSender;
class ProviderCache;
class ScreeningDecisions;
class Snoozes;
class SyncScheduler;
struct ListUpdates;
template <typename T>
class AsyncOnce;

// The one object through which the screens read and change mail. It publishes
// MailState, connects accounts and runs the synchronisation pass; every other
// operation it hands to the collaborator for its kind: actions on messages
// (applied to the local store together with their queued server change,
// then replayed against the server), message content, screening, queries,
// drafts, the outbox and snoozes. The collaborators share the store, read
// from the service graph once, and one provider per account.
//
// Create it with std::make_shared: the timers it arms reach it through a weak
// reference, so a discarded controller is never called back.
class MailController final : public QObject, public std::enable_shared_from_this<MailController> {
    Q_OBJECT

public:
    // What the controller reads from the service graph.
    struct Services {
        std::function<QCoro::Task<std::shared_ptr<MessageStore>>()> messageStore{};
        // Raises when no accounts service is available.
        std::function<std::shared_ptr<MailAccounts>()> mailAccounts{};
        std::shared_ptr<Clock> clock{};
        std::shared_ptr<TimerFactory> timers{};
        // Shows the new-mail notification; must not block or raise.
        std::function<void(NewMailNotice)> showNewMail{};
        // The folder that holds saved attachments, one sub-folder per account.
        QString attachmentsRoot{};
        // Optional: told, without waiting, of every screening decision, so that
        // it can be shared beyond this device.
        std::function<void(QString accountId, SenderRule rule)> senderRuleDecided{};
        // Optional: told, without waiting, of every newly connected account.
        std::function<void(ConnectedAccount account)> accountConnected{};
        // Optional: the browser sign-in of a "gmail" or "microsoft" account.
        std::function<QCoro::Task<ConnectedAccount>(QString providerType)> oauthSignIn{};
        // Whether restoring also keeps every account's INBOX waiting for new
        // mail (IDLE), as the running application does; a command that runs
        // once leaves it off.
        bool pushNewMail = false;
    };

    static constexpr int pageSize = 50;
    static constexpr std::chrono::milliseconds outboxFlushDelay{10'250};
    // The pause between passes while older mail is downloaded: the screens
    // take in what the last pass stored, and queued actions and new mail
    // reach the server before the next chunk of older mail.
    static constexpr std::chrono::milliseconds olderMailPause{500};

    explicit MailController(Services services);
    ~MailController() override;

    const MailState& state() const { return state_; }
    // Stops the periodic synchronisation; called when the controller is discarded.
    void dispose();
    bool schedulerRunning() const;

    // Accounts and the list
    QCoro::Task<> ensureRestored();
    // Reads the next page of every account's inbox and adds it to the list;
    // the pages already shown are not read again.
    QCoro::Task<> loadMore();
    // Synchronises every account. Passes never overlap: asked while one runs,
    // it waits for that pass and one more, which then runs once for everyone
    // who asked meanwhile.
    QCoro::Task<> sync();
    // From now until dispose, waits on every account's server for changes to
    // its INBOX (and on accounts connected later) and runs a pass for each
    // one, as the periodic pass would.
    void startPush();
    QCoro::Task<> connectImap(ImapConfig config);
    // Signs in to a Gmail ("gmail") or Microsoft ("microsoft") account in the
    // browser and registers it like an IMAP connection.
    QCoro::Task<> connectOAuth(QString providerType);

    // Actions on one message
    QCoro::Task<StoredBody> openMessage(StoredMessage message);
    QCoro::Task<> setRead(StoredMessage message, bool read);
    QCoro::Task<> toggleStar(StoredMessage message);
    QCoro::Task<> archive(StoredMessage message);
    QCoro::Task<> deleteMessage(StoredMessage message);
    QCoro::Task<> restore(StoredMessage message, QString fromFolder);
    QCoro::Task<> reportSpam(StoredMessage message);
    QCoro::Task<> markAllRead();

    // Actions on whole conversations of the inbox, each given by the message
    // its row shows: every message of each conversation in INBOX. Moves
    // return the messages they moved, for an undo to restore.
    QCoro::Task<std::vector<StoredMessage>> archiveConversations(std::vector<StoredMessage> rows);
    QCoro::Task<std::vector<StoredMessage>> deleteConversations(std::vector<StoredMessage> rows);
    QCoro::Task<> setConversationsStarred(std::vector<StoredMessage> rows, bool starred);
    // Reads (or unreads) every message of the conversations, in any folder.
    QCoro::Task<> setConversationsRead(std::vector<StoredMessage> rows, bool read);
    // Each message given, as one change: opening a conversation reads all of it.
    QCoro::Task<> setReadAll(std::vector<StoredMessage> messages, bool read);
    QCoro::Task<> restoreAll(std::vector<StoredMessage> messages, QString fromFolder);

    // Screening
    QCoro::Task<SenderRule> decide(StoredMessage message, bool accept, bool wholeDomain);
    QCoro::Task<> undoDecision(StoredMessage message, SenderRule rule);

    // Queries
    QCoro::Task<std::vector<StoredMessage>> folderFor(QString folder);
    QCoro::Task<std::vector<StoredMessage>> starredFor();
    QCoro::Task<std::vector<FoundMessage>> search(MessageQuery query, int limit);
    // The stored message with this key in any folder; none when it is gone.
    QCoro::Task<std::optional<StoredMessage>> findMessage(QString accountId, QString remoteId);
    QCoro::Task<std::vector<FoundMessage>> threadFor(StoredMessage message);
    QCoro::Task<std::vector<MailAttachment>> attachmentsFor(StoredMessage message);
    // The body kept locally; none before the message was first opened or
    // synchronised with its body. Leaves its read state alone.
    QCoro::Task<std::optional<StoredBody>> storedBodyOf(StoredMessage message);
    QCoro::Task<std::optional<MailMessage>> fetchOriginal(StoredMessage message);
    // Downloads the attachment into the account's attachment folder and
    // returns the file's path. Raises any failure.
    QCoro::Task<QString> saveAttachmentToDisk(StoredMessage message, MailAttachment attachment);

    // Drafts, sending and the outbox
    QCoro::Task<> saveEditorDraft(LocalDraft draft);
    QCoro::Task<> deleteEditorDraft(QString accountId, QString draftId);
    QCoro::Task<std::vector<LocalDraft>> allDrafts();
    QCoro::Task<bool> sendEditor(LocalDraft draft);
    QCoro::Task<> sendLater(LocalDraft draft);
    // Takes a queued send back into the drafts. False when it is too late:
    // the message is being sent or has gone.
    QCoro::Task<bool> cancelSend(QString accountId, QString draftId);
    QCoro::Task<> flushOutbox();

    // Server changes given up after repeated failures (see operationAbandoned)
    // Queues the operation again and replays it at once.
    QCoro::Task<> retryOperation(QString accountId, QString operationId);
    // Drops the operation; the next synchronisation brings the server's state.
    QCoro::Task<> discardOperation(QString accountId, QString operationId);

    // Snooze
    QCoro::Task<> snooze(StoredMessage message, QDateTime until);
    QCoro::Task<> unsnooze(StoredMessage message);
    QCoro::Task<> wakeDueSnoozes();

    // What the writing assistance made of mail, kept in the encrypted store
    QCoro::Task<std::optional<QString>> aiResultFor(QString feature, QString subject);
    QCoro::Task<> saveAiResult(QString feature, QString subject, QString text, QString billingSource);

    // Mailing lists
    QCoro::Task<std::optional<ListMembership>> mailingListFor(StoredMessage message);
    QCoro::Task<UnsubscribeResult> unsubscribe(StoredMessage message);
    QCoro::Task<> noteListLeftByPage(StoredMessage message);

    // Meeting invitations
    QCoro::Task<std::optional<ReceivedInvitation>> invitationFor(StoredMessage message);
    QCoro::Task<> answerInvitation(StoredMessage message, Participation answer, std::optional<QString> comment);

signals:
    void stateChanged(const fenro::MailState& state);
    // A draft or an outbox entry was saved, deleted, queued, sent or taken
    // back: whoever shows drafts reads them again.
    void draftsChanged();
    // A server change of one message was given up after repeated failures,
    // now or in an earlier run (told again at restore); the local copy keeps
    // the user's change until it is retried or discarded. `operation` names
    // its kind, `operationId` is what retryOperation and discardOperation take.
    void operationAbandoned(const QString& accountId, const QString& remoteId, const QString& operation,
                            const QString& operationId);

private:
    // The store the service graph gives, read from it once and then kept.
    QCoro::Task<std::shared_ptr<MessageStore>> store();
    // What a collaborator may do to the published list.
    ListUpdates listUpdates();
    // Registers the account `connector` yields, then synchronises; a failure
    // is published as "Could not connect: " and its text.
    QCoro::Task<> connectAccount(std::function<QCoro::Task<ConnectedAccount>()> connector);
    // Registers the account in the store and among the published accounts,
    // and tells whoever listens for new accounts.
    QCoro::Task<> registerConnected(ConnectedAccount connected);
    void publish(MailState::Changes changes);
    // Every INBOX message of the conversations the rows stand for.
    QCoro::Task<std::vector<StoredMessage>> inboxConversations(std::vector<StoredMessage> rows);
    QCoro::Task<> reload();
    void publishWithout(const QString& accountId, const QString& remoteId);
    void ensureScheduler();
    // One synchronisation pass over every account.
    QCoro::Task<> runPass();
    // Lets go the callers of sync whose pass has ended.
    void releasePassWaiters();
    QCoro::Task<SyncPassOutcome> syncAccount(QString accountId);
    // Marks the account as waiting to be signed in again when its pass ended
    // in a refused sign-in, and clears the mark after a pass that went
    // through. Other failures leave the mark as it was.
    QCoro::Task<> noteSignIn(QString accountId, std::exception_ptr failure);
    // Another pass soon while older mail is left; new mail and the user's
    // actions run in between, and every pass takes new mail first.
    void continueOlderMail(const std::optional<SyncProgress>& olderMail);

    Services services_;
    MailState state_;
    bool restored_ = false;
    int pageCount_ = 1;
    bool passRunning_ = false;
    bool passAskedAgain_ = false;
    int passesBegun_ = 0;
    int passesEnded_ = 0;
    // Callers of sync waiting for the pass of the given number to end.
    struct PassWaiter {
        int pass = 0;
        std::shared_ptr<QPromise<void>> ended;
    };
    std::vector<PassWaiter> passWaiters_;
    std::unique_ptr<SyncScheduler> scheduler_;
    std::unique_ptr<Timer> olderMailTimer_;
    std::unique_ptr<InboxPush> push_;
    std::vector<std::unique_ptr<Timer>> flushTimers_;
    std::unique_ptr<AsyncOnce<MessageStore>> store_;
    std::unique_ptr<ProviderCache> providers_;
    std::shared_ptr<OperationReplay> replay_;
    std::unique_ptr<MessageActions> actions_;
    std::unique_ptr<MessageContent> content_;
    std::unique_ptr<ScreeningDecisions> screening_;
    std::unique_ptr<MailQueries> queries_;
    std::unique_ptr<EditorDrafts> drafts_;
    std::unique_ptr<OutboxSender> outbox_;
    std::unique_ptr<Snoozes> snoozes_;
    std::unique_ptr<MailingLists> lists_;
    std::unique_ptr<Invitations> invitations_;
};

}  // namespace fenro
