/*
 * Exercises ImapSmtpProvider against running mail servers and compares what it reports with what a
 * separate MailboxProbe sees in the same mailbox. The usual course is to append mail through the
 * probe, drive the provider's coroutines to their end with runTask, and hand the cursor of one
 * pass to the next. Literal ids such as "1" or "SENT:1" rest on the mailbox being new, so that
 * UIDs start at 1 in the order of the appends. LocalMirror puts SyncService and an in-memory store
 * on top of the provider, to check the folders a user would see. The sending tests read their mail
 * back from the SMTP peer's sink, where a recipient holding the process id picks out the message
 * of this run.
 */
#include "mail/imap/imap_smtp_provider.h"
#include "mail/composing/draft_composer.h"
#include "mail/controller/outbox_sender.h"
#include "mail/provider/mail_protocol_exception.h"
#include "mime/mime_message_parser.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/provider/provider_errors.h"
#include "mail/sync/sync_service.h"
#include "support/mail_peers.h"
#include "support/smtp_sink.h"
#include "support/run_task.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace fenro {
namespace {

using test::fixture;

QByteArray simpleMessage(const QString& messageId, const QString& subject)
{
    // The two-argument arg() fills both places in one step, so a "%2" inside a subject would stay
    // as it is. The arguments are swapped against the parameters: %1 is the subject, %2 the
    // Message-ID. There is no Date header.
    return QStringLiteral("From: sender@example.com\r\nTo: me@fenro.test\r\nSubject: %1\r\nMessage-ID: %2\r\n\r\nhello\r\n")
        .arg(subject, messageId)
        .toUtf8();
}

// The lambda keeps its own copy of the settings, so a factory stays usable after the caller's
// config is gone, and a later change to that config does not reach it. Tests that need wrong
// settings must therefore change them before calling this.
ImapSessionFactory factoryFor(const ImapConfig& config)
{
    return imapSessionFactory(config.email, [config](QString) -> QCoro::Task<std::optional<ImapConfig>> {
        co_return std::optional<ImapConfig>(config);
    });
}

// The account's provider passing into a local store, as the application's
// synchronisation does.
struct LocalMirror {
    // Must stay declared before provider: members are initialised in declaration order, and the
    // constructor builds the provider from this string.
    QString account;
    std::shared_ptr<ImapSmtpProvider> provider;
    // Shared because a new SyncService takes it on every pass. The tests also change it directly,
    // to play the part of a user moving a message locally.
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();

    explicit LocalMirror(const ImapConfig& settings)
        : account(settings.email), provider(std::make_shared<ImapSmtpProvider>(account, factoryFor(settings)))
    {
    }

    // Builds a new SyncService on each call, so nothing in the service itself carries over from
    // pass to pass. What a later pass continues from has to be held by the store or the provider,
    // as after a restart of the service. The method can be const because the pointers stay the
    // same while the objects behind them change.
    void pass() const
    {
        SyncService service(store, provider, ScreeningEngine{});
        test::runTask(service.syncAccount(account));
    }

    std::vector<StoredMessage> messagesIn(const QString& folder) const
    {
        return test::runTask(store->messagesIn(account, folder));
    }
};

// Each test works in a mailbox of its own on the shared peer.
class ImapSmtpProviderTest : public testing::Test {
protected:
    // A skip raised in SetUp also keeps the test body from running. That is what lets config() and
    // sendingConfig() dereference peers_ without a check of their own.
    void SetUp() override
    {
        peers_ = test::mailPeers();
        if (!peers_)
            GTEST_SKIP() << "The mail test peers are not running (start the tests with scripts/test).";
    }

    // With plain set, the mailbox lies on the second server, the one the tests use as having no
    // special-use mailboxes. The name is the same on both, so a test that loops over plain works
    // in two separate mailboxes.
    ImapConfig config(bool plain = false) const { return test::mailboxConfig(*peers_, mailboxName(), plain); }

    // A mailbox of the test's own whose login the SMTP peer takes too.
    ImapConfig sendingConfig(bool plain = false) const
    {
        return test::sendingMailboxConfig(*peers_, mailboxName(), plain);
    }

    // Gives the lower-cased test name and the process id, such as
    // "setsandclearsseenandflagged-4711". The process id keeps parallel or repeated runs apart.
    // Within one test the name does not change, so calling config() again leads to the same
    // mailbox and not to a new one.
    static QString mailboxName()
    {
        const QString test = QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
        return test.toLower() + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
    }

    // An empty cursor means a first pass. The cursor is taken by value, so a test can start
    // several passes from the same stored one.
    static SyncResult sync(ImapSmtpProvider& provider, SyncCursorData cursor = {})
    {
        return test::runTask(provider.synchronize(std::move(cursor)));
    }

    // Empty until SetUp has found the peers.
    std::optional<test::MailPeers> peers_;
};

TEST_F(ImapSmtpProviderTest, SynchronizesNewUidsAndKeepsTheCursor)
{
    const ImapConfig settings = config();
    const test::MailboxProbe probe(settings);
    ASSERT_TRUE(probe.append(simpleMessage("<s1@x>", "one")));
    ASSERT_TRUE(probe.append(simpleMessage("<s2@x>", "two")));
    ImapSmtpProvider provider(settings.email, factoryFor(settings));

    const SyncResult first = sync(provider);
    EXPECT_EQ(first.changedIds, (std::vector<QString>{"1", "2"}));
    EXPECT_FALSE(first.reset);
    EXPECT_EQ(first.cursor.values["highestUid"], 2);
    EXPECT_GT(first.cursor.values["uidValidity"].get<qint64>(), 0);

    // With nothing new on the server the cursor must come back equal, not merely equivalent, so
    // that a caller can tell by comparing that there is nothing to store.
    const SyncResult idle = sync(provider, first.cursor);
    EXPECT_TRUE(idle.changedIds.empty());
    EXPECT_EQ(idle.cursor, first.cursor);

    ASSERT_TRUE(probe.append(simpleMessage("<s3@x>", "three")));
    EXPECT_EQ(sync(provider, first.cursor).changedIds, (std::vector<QString>{"3"}));

    // One more than the real UIDVALIDITY is a value the server does not report, so the UIDs in
    // this cursor can't be trusted. The pass then answers with reset, no ids and a highestUid of
    // 0. The messages come with the pass after it, which starts from the returned cursor and hands
    // out 1, 2 and 3, including the ones already known.
    SyncCursorData stale = first.cursor;
    stale.values["uidValidity"] = first.cursor.values["uidValidity"].get<qint64>() + 1;
    const SyncResult reset = sync(provider, stale);
    EXPECT_TRUE(reset.reset);
    EXPECT_TRUE(reset.changedIds.empty());
    EXPECT_EQ(reset.cursor.values["highestUid"], 0);
    EXPECT_EQ(sync(provider, reset.cursor).changedIds, (std::vector<QString>{"1", "2", "3"}));
}

// Makes the bare decimal ids that INBOX messages carry, in the order given. Messages of other
// mailboxes have their folder in front, as in "SENT:1", and are written out in the tests.
std::vector<QString> ids(std::initializer_list<int> uids)
{
    std::vector<QString> result;
    for (int uid : uids)
        result.push_back(QString::number(uid));
    return result;
}

// A quit or crash keeps only the cursor of the last completed pass: resuming
// from it must hand out every message once, newest first, with new mail
// ahead of older mail.
TEST_F(ImapSmtpProviderTest, BackfillsTheWholeInboxNewestFirstAndResumesFromTheCursor)
{
    const ImapConfig settings = config();
    const test::MailboxProbe probe(settings);
    for (int i = 1; i <= 7; ++i)
        ASSERT_TRUE(probe.append(simpleMessage(QStringLiteral("<b%1@x>").arg(i), QStringLiteral("backfill"))));
    // Small limits force several passes over few messages. The byte limit is 1 MiB, far above
    // these tiny messages, so the counts decide: 7 messages give 6 and 7 first, then 5 and 4, then
    // 3 and 2, then 1.
    ImapSmtpProvider provider(settings.email, factoryFor(settings),
                              ImapSyncLimits{.firstWindow = 2, .backfillCount = 2, .backfillBytes = 1 << 20});

    const SyncResult first = sync(provider);
    // The first window comes in ascending order while the backfill below it descends, so the order
    // of the ids also tells which of the two handed them out.
    EXPECT_EQ(first.changedIds, ids({6, 7}));
    EXPECT_TRUE(first.hasMore);
    EXPECT_EQ(first.progress, (SyncProgress{.stored = 2, .total = 7}));

    ASSERT_TRUE(probe.append(simpleMessage(QStringLiteral("<b8@x>"), QStringLiteral("new"))));
    // Message 8 is new mail and does not use up the backfill count of 2, so this pass has three
    // ids: 8, then 5 and 4. Together with the two of the first pass that makes 5 stored of now 8.
    const SyncResult second = sync(provider, first.cursor);
    EXPECT_EQ(second.changedIds, ids({8, 5, 4}));
    EXPECT_EQ(second.progress, (SyncProgress{.stored = 5, .total = 8}));

    // The process died before storing the third pass: it runs again.
    const SyncResult lost = sync(provider, second.cursor);
    EXPECT_EQ(lost.changedIds, ids({3, 2}));
    // The same provider object runs this pass twice from one cursor. Equal results show that the
    // position comes from the cursor handed in and not from anything the provider remembers about
    // the lost pass.
    const SyncResult third = sync(provider, second.cursor);
    EXPECT_EQ(third.changedIds, lost.changedIds);
    EXPECT_TRUE(third.hasMore);

    // Seven of the eight are handed out by now, so one id is left and the count reaches 8 of 8.
    // From here hasMore is false, and a further pass returns the cursor unchanged.
    const SyncResult last = sync(provider, third.cursor);
    EXPECT_EQ(last.changedIds, ids({1}));
    EXPECT_FALSE(last.hasMore);
    EXPECT_EQ(last.progress, (SyncProgress{.stored = 8, .total = 8}));
    const SyncResult quiet = sync(provider, last.cursor);
    EXPECT_TRUE(quiet.changedIds.empty());
    EXPECT_FALSE(quiet.hasMore);
    EXPECT_EQ(quiet.cursor, last.cursor);
}

// Mail sent from another device lands in the server's Sent mailbox, and a
// phone archives by moving: both reach the local folders, each mailbox from
// its own position, and junk reaches none of them.
TEST_F(ImapSmtpProviderTest, MirrorsSentArchiveAndTrashEachFromItsOwnPosition)
{
    const ImapConfig settings = config();
    const test::MailboxProbe probe(settings);
    ASSERT_TRUE(probe.append(simpleMessage("<in1@x>", "inbox one")));
    ASSERT_TRUE(probe.append(simpleMessage("<in2@x>", "inbox two")));
    ASSERT_TRUE(probe.append(simpleMessage("<sent1@x>", "sent elsewhere"), "Sent"));
    ASSERT_TRUE(probe.append(simpleMessage("<trash1@x>", "binned elsewhere"), "Trash"));
    ASSERT_TRUE(probe.append(simpleMessage("<junk1@x>", "junk"), "Junk"));
    ImapSmtpProvider provider(settings.email, factoryFor(settings));

    const SyncResult first = sync(provider);
    // INBOX ids are bare, the others name their folder, because UIDs count separately in each
    // mailbox: 1 exists here in INBOX, Sent and Trash at once. The message in Junk has no id at
    // all.
    EXPECT_EQ(first.changedIds, (std::vector<QString>{"1", "2", "SENT:1", "TRASH:1"}));
    std::vector<std::optional<QString>> folders;
    // A message from INBOX comes without a folder, the others with the local folder name that also
    // stands in their id.
    for (const MailMessage& message : test::runTask(provider.fetchMessages(first.changedIds)))
        folders.push_back(message.serverState.folder);
    EXPECT_EQ(folders, (std::vector<std::optional<QString>>{std::nullopt, std::nullopt, QStringLiteral("SENT"),
                                                            QStringLiteral("TRASH")}));

    ASSERT_TRUE(probe.append(simpleMessage("<sent2@x>", "sent later"), "Sent"));
    // IMAP has no lasting identity for a moved message: it leaves INBOX as UID 1 and gets the next
    // UID of the target, which is 1 again in the so far empty Archive. The next pass therefore
    // reports a removed "1" and a changed "ARCHIVE:1", and the Message-ID is what shows that both
    // are the same mail.
    probe.move(1, "Archive");
    const SyncResult second = sync(provider, first.cursor);
    EXPECT_EQ(second.changedIds, (std::vector<QString>{"SENT:2", "ARCHIVE:1"}));
    EXPECT_EQ(second.removedIds, (std::vector<QString>{"1"}));
    const MailMessage archived = test::runTask(provider.fetchMessage(QStringLiteral("ARCHIVE:1")));
    EXPECT_EQ(archived.rfcMessageId, QStringLiteral("<in1@x>"));
    EXPECT_EQ(archived.serverState.folder, QStringLiteral("ARCHIVE"));

    const SyncResult quiet = sync(provider, second.cursor);
    EXPECT_TRUE(quiet.changedIds.empty());
    EXPECT_TRUE(quiet.removedIds.empty());
    EXPECT_EQ(quiet.cursor, second.cursor);
}

// The same seen from the local folders a pass fills: no copy twice, none lost.
TEST_F(ImapSmtpProviderTest, ServerMovesAndSentMailReachTheLocalFolders)
{
    const ImapConfig settings = config();
    const test::MailboxProbe probe(settings);
    ASSERT_TRUE(probe.append(simpleMessage("<keep@x>", "stays")));
    ASSERT_TRUE(probe.append(simpleMessage("<moved@x>", "archived on a phone")));
    const LocalMirror local(settings);
    // Sorted, so that the comparisons depend on which messages a folder holds and not on the order
    // the store returns them in.
    const auto subjectsIn = [&](const QString& folder) {
        std::vector<QString> subjects;
        for (const StoredMessage& message : local.messagesIn(folder))
            subjects.push_back(message.subject.value_or(QString()));
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    };
    local.pass();
    ASSERT_EQ(subjectsIn("INBOX"), (std::vector<QString>{"archived on a phone", "stays"}));

    probe.move(2, "Archive");
    ASSERT_TRUE(probe.append(simpleMessage("<other-device@x>", "sent from a phone"), "Sent"));
    local.pass();
    EXPECT_EQ(subjectsIn("INBOX"), (std::vector<QString>{"stays"}));
    EXPECT_EQ(subjectsIn("ARCHIVE"), (std::vector<QString>{"archived on a phone"}));
    EXPECT_EQ(subjectsIn("SENT"), (std::vector<QString>{"sent from a phone"}));
    // Looked up by remote id, which also checks that the store keeps the prefixed form the
    // provider hands out.
    const std::optional<StoredMessage> sent =
        test::runTask(local.store->findMessage(local.account, QStringLiteral("SENT:1")));
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->screeningState, QStringLiteral("accepted")) << "the user's own mail is never screened";
}

// Archived here and brought back, with a pass before the undo or without
// one: the message moves between mailboxes and UIDs, and every pass leaves
// exactly one local copy of it, in the folder the user last chose.
TEST_F(ImapSmtpProviderTest, ArchivingAndUndoingHereLeaveOneCopy)
{
    // Both rounds run in the same mailbox, since its name depends only on the test. Each round
    // therefore has a Message-ID of its own, "<undo-1@x>" and "<undo-0@x>", and takes its ids from
    // the store instead of assuming UID 1.
    for (const bool passBeforeUndo : {true, false}) {
        const ImapConfig settings = config();
        const test::MailboxProbe probe(settings);
        const QString messageId = QStringLiteral("<undo-%1@x>").arg(passBeforeUndo);
        ASSERT_TRUE(probe.append(simpleMessage(messageId, "archived here")));
        const LocalMirror local(settings);
        // Where the message is kept locally, each copy as its folder and remote id.
        const auto copies = [&] {
            // Looks through all three folders the message could end up in, so a duplicate left
            // behind in the old folder is found as well as a lost message. Filtering by Message-ID
            // keeps the other round's message out.
            std::vector<std::pair<QString, QString>> found;
            for (const QString folder : {"INBOX", "ARCHIVE", "TRASH"}) {
                for (const StoredMessage& message : local.messagesIn(folder)) {
                    if (message.rfcMessageId == messageId)
                        found.emplace_back(folder, message.remoteId);
                }
            }
            return found;
        };
        const auto foldersOfCopies = [&] {
            std::vector<QString> folders;
            for (const auto& [folder, remoteId] : copies())
                folders.push_back(folder);
            return folders;
        };
        local.pass();
        ASSERT_EQ(foldersOfCopies(), std::vector<QString>{"INBOX"});
        const QString inboxId = copies().front().second;

        // The local folder changes first and the server follows, so for a moment the store is
        // ahead of the server. The next pass has to match the two without making a second copy.
        test::runTask(local.store->setFolder(local.account, inboxId, "ARCHIVE"));
        test::runTask(local.provider->move(inboxId, "ARCHIVE"));
        if (passBeforeUndo) {
            local.pass();
            EXPECT_EQ(foldersOfCopies(), std::vector<QString>{"ARCHIVE"}) << passBeforeUndo;
        }
        // Read again instead of using inboxId: a pass in between may have replaced the local
        // copy's id with one from the archive mailbox. Without that pass the id can still be an
        // old one, which is why restoreToInbox also gets the Message-ID.
        const QString archivedId = copies().front().second;
        test::runTask(local.store->setFolder(local.account, archivedId, "INBOX"));
        test::runTask(local.provider->restoreToInbox(archivedId, "ARCHIVE", messageId));
        local.pass();
        EXPECT_EQ(foldersOfCopies(), std::vector<QString>{"INBOX"}) << passBeforeUndo;
        // A second pass with nothing new in between: a copy that a late removal or a repeated new
        // id would add or drop shows up here and not in the first pass.
        local.pass();
        EXPECT_EQ(foldersOfCopies(), std::vector<QString>{"INBOX"}) << passBeforeUndo;
        EXPECT_EQ(probe.find("INBOX", messageId).size(), 1u) << passBeforeUndo;
    }
}

// Runs `elsewhere` once the current wait has had time to enter IDLE, as
// another client acting while this one waits.
void whileWaiting(std::function<void()> elsewhere)
{
    // The timer fires from the event loop that the following runTask keeps running, so call this
    // directly before the wait. The 700 ms count from this call, not from the moment IDLE begins.
    // Callbacks that capture locals by reference rely on the test still being in that wait when
    // they run.
    QTimer::singleShot(std::chrono::milliseconds(700), std::move(elsewhere));
}

// New mail and a flag change made elsewhere end the IDLE wait on their own
// (no pass is timed here), and the pass they prompt reports them.
TEST_F(ImapSmtpProviderTest, IdleReportsMailAndFlagChangesMadeElsewhere)
{
    const ImapConfig settings = config();
    const test::MailboxProbe probe(settings);
    ASSERT_TRUE(probe.append(simpleMessage("<i1@x>", "before")));
    ImapSmtpProvider provider(settings.email, factoryFor(settings));
    const SyncResult first = sync(provider);
    // The first wait of a provider returns at once, because changes from before it began would
    // otherwise go unnoticed. It has to be used up here, or the next wait would end for this
    // reason and not because of the pushed message.
    EXPECT_EQ(test::runTask(provider.waitForInboxChange()), InboxWait::changed) << "nobody looked before";

    // The ASSERT_TRUE leaves just the lambda, not the test. If the append fails, the wait and the
    // checks below still run.
    whileWaiting([&] { ASSERT_TRUE(probe.append(simpleMessage("<i2@x>", "pushed"))); });
    EXPECT_EQ(test::runTask(provider.waitForInboxChange()), InboxWait::changed);
    const SyncResult arrived = sync(provider, first.cursor);
    EXPECT_EQ(arrived.changedIds, ids({2}));

    whileWaiting([&] { probe.markSeen(1); });
    EXPECT_EQ(test::runTask(provider.waitForInboxChange()), InboxWait::changed);
    const SyncResult flagged = sync(provider, arrived.cursor);
    // Exactly one change: message 2 has kept its flags and must not be listed along with message
    // 1.
    ASSERT_EQ(flagged.stateChanges.size(), 1u);
    EXPECT_EQ(flagged.stateChanges[0].remoteId, QStringLiteral("1"));
    EXPECT_EQ(flagged.stateChanges[0].state.isRead, true);

    // Called from the timer while the wait is in progress, so this checks that a running IDLE can
    // be ended from outside and counts as quiet, not as a change.
    whileWaiting([&] { provider.stopWaiting(); });
    EXPECT_EQ(test::runTask(provider.waitForInboxChange(), std::chrono::seconds(10)), InboxWait::quiet);
    EXPECT_EQ(test::runTask(provider.waitForInboxChange(), std::chrono::seconds(1)), InboxWait::quiet)
        << "a stopped provider waits no more";
}

// Read on another device, and deleted there: the next pass reports both, and
// a pass without changes reports nothing, on both servers.
TEST_F(ImapSmtpProviderTest, ReportsFlagChangesAndExpungesMadeByAnotherClient)
{
    for (const bool plain : {false, true}) {
        const ImapConfig settings = config(plain);
        const test::MailboxProbe probe(settings);
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(probe.append(simpleMessage(QStringLiteral("<c%1@x>").arg(i), QStringLiteral("changes"))));
        ImapSmtpProvider provider(settings.email, factoryFor(settings));
        const SyncResult first = sync(provider);
        ASSERT_EQ(first.changedIds, ids({1, 2, 3}));

        // One flag change and one expunge before a single pass: the two must come back in separate
        // lists, and neither may make a message look new in changedIds.
        probe.markSeen(2);
        probe.expunge(3);
        const SyncResult changed = sync(provider, first.cursor);
        EXPECT_TRUE(changed.changedIds.empty());
        EXPECT_EQ(changed.removedIds, ids({3})) << plain;
        // Searched by id and not compared as a whole list, so the test leaves open whether a
        // server's answer makes the provider report unchanged messages too. The quiet pass below
        // is stricter and allows no entry.
        const auto seen = std::find_if(changed.stateChanges.begin(), changed.stateChanges.end(),
                                       [](const ServerStateChange& change) { return change.remoteId == "2"; });
        ASSERT_NE(seen, changed.stateChanges.end()) << plain;
        EXPECT_EQ(seen->state, (ServerMessageState{.isRead = true, .isStarred = false}));

        const SyncResult quiet = sync(provider, changed.cursor);
        EXPECT_TRUE(quiet.removedIds.empty()) << plain;
        EXPECT_TRUE(quiet.stateChanges.empty()) << "no flag changed since the stored mod-sequence";
    }
}

// A cursor stored before older mail was fetched knows only the highest UID:
// everything at or below it is fetched once more, so no gap stays.
TEST_F(ImapSmtpProviderTest, ACursorFromBeforeTheBackfillFetchesEverythingOlder)
{
    const ImapConfig settings = config();
    const test::MailboxProbe probe(settings);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(probe.append(simpleMessage(QStringLiteral("<o%1@x>").arg(i), QStringLiteral("old"))));
    ImapSmtpProvider provider(settings.email, factoryFor(settings));
    const SyncResult first = sync(provider);
    // Without lowestUid the cursor no longer says how far down the mail was fetched. The ids come
    // back as 3, 2, 1, the descending order of the backfill, although the first pass had already
    // handed them out.
    SyncCursorData legacy = first.cursor;
    legacy.values.erase("lowestUid");

    EXPECT_EQ(sync(provider, legacy).changedIds, ids({3, 2, 1}));
}

TEST_F(ImapSmtpProviderTest, ThreadsMessagesByTheirHeadersOverOneConnection)
{
    const ImapConfig settings = config();
    const test::MailboxProbe probe(settings);
    // The first four messages share sender and subject, so a thread formed by subject would pull
    // the unrelated one in. Expected are the root's id for the first three, the fourth message's
    // own id, and no thread for the last, which has no Message-ID to start one from.
    const QByteArray head = "From: a@example.com\r\nSubject: plans\r\n";
    ASSERT_TRUE(probe.append(head + "Message-ID: <root@x>\r\n\r\nroot\r\n"));
    ASSERT_TRUE(probe.append(head + "Message-ID: <r1@x>\r\nIn-Reply-To: <root@x>\r\n\r\nfirst reply\r\n"));
    // The References header is folded over two lines and must be read as one. Its first id is the
    // root, while In-Reply-To names just the direct parent, so taking the parent would split the
    // thread.
    ASSERT_TRUE(probe.append(head + "Message-ID: <r2@x>\r\nIn-Reply-To: <r1@x>\r\nReferences: <root@x>\r\n <r1@x>\r\n\r\nsecond\r\n"));
    ASSERT_TRUE(probe.append(head + "Message-ID: <other@x>\r\n\r\nunrelated\r\n"));
    ASSERT_TRUE(probe.append(QByteArray("From: b@example.com\r\nSubject: no ids\r\n\r\nbare\r\n")));
    int sessions = 0;
    // Counts how often the provider asks for a session. The counter is captured by reference and
    // declared before the provider, so it outlives it.
    ImapSessionFactory counting = [&sessions, settings]() -> QCoro::Task<std::shared_ptr<ImapSession>> {
        ++sessions;
        co_return std::make_shared<ImapSession>(settings);
    };
    ImapSmtpProvider provider(settings.email, counting);

    const SyncResult result = sync(provider);
    std::vector<std::optional<QString>> threads;
    for (const MailMessage& message : test::runTask(provider.fetchMessages(result.changedIds)))
        threads.push_back(message.threadId);
    const std::optional<QString> root = QStringLiteral("<root@x>");
    EXPECT_EQ(threads, (std::vector<std::optional<QString>>{root, root, root, QStringLiteral("<other@x>"), std::nullopt}));
    // Fetched alone, the reply must land in the same thread as in the batch, so its thread has to
    // follow from its own headers and not from the messages fetched beside it.
    EXPECT_EQ(test::runTask(provider.fetchMessage(QStringLiteral("3"))).threadId, root);
    EXPECT_EQ(sessions, 1) << "every step reuses the one logged-in session";
}

// Messages larger together than one fetch round come back whole and in order.
TEST_F(ImapSmtpProviderTest, FetchesLargeMessagesInRoundsBoundedBySize)
{
    const ImapConfig settings = config();
    const test::MailboxProbe probe(settings);
    // 3073 KiB, just over 3 MiB, so the four messages together exceed 12 MiB. Split into lines of
    // 76 characters, the body makes 41405 lines, the last with 48, and grows to 3229562 bytes with
    // the line ends.
    const QByteArray body((3 * 1024 + 1) * 1024, 'x');
    QByteArray bodyLines;
    for (qsizetype at = 0; at < body.size(); at += 76)
        bodyLines += body.mid(at, 76) + "\r\n";
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(probe.append("From: big@example.com\r\nSubject: big " + QByteArray::number(i)
                                 + "\r\n\r\n" + bodyLines));
    ImapSmtpProvider provider(settings.email, factoryFor(settings));

    // Asked for out of order, because a server may answer a UID FETCH in its own order. The result
    // has to follow the request, across the borders between rounds too.
    const std::vector<MailMessage> fetched = test::runTask(provider.fetchMessages(ids({4, 1, 3, 2})));
    ASSERT_EQ(fetched.size(), 4u);
    for (std::size_t i = 0; i < fetched.size(); ++i) {
        EXPECT_EQ(fetched[i].subject, QStringLiteral("big %1").arg(std::vector<int>{4, 1, 3, 2}[i]));
        // Every character is ASCII, so the length in characters equals the length in bytes, and a
        // cut or doubled piece at a round's edge would change it.
        EXPECT_EQ(fetched[i].plainText.value_or(QString()).size(), bodyLines.size());
    }
}

TEST_F(ImapSmtpProviderTest, FetchesARichMessageWithoutMarkingItReadAndDownloadsItsParts)
{
    const ImapConfig settings = config();
    const test::MailboxProbe probe(settings);
    ASSERT_TRUE(probe.append(fixture(QStringLiteral("mail/rich.eml"))));
    ImapSmtpProvider provider(settings.email, factoryFor(settings));

    const MailMessage message = test::runTask(provider.fetchMessage(QStringLiteral("1")));
    EXPECT_EQ(message.remoteId, "1");
    EXPECT_EQ(message.fromAddress, "juergen@example.org");
    EXPECT_EQ(message.subject, QString::fromUtf8("Grüße aus Köln and more"));
    EXPECT_EQ(message.plainText, QString::fromUtf8("Schöne Grüße"));
    EXPECT_EQ(message.html, QString::fromUtf8("<p>Schöne Grüße</p>"));
    EXPECT_EQ(message.attachments.size(), 2u);
    // A plain FETCH of BODY[] sets \Seen on the server as a side effect, so an empty flag list
    // shows that the message was read without it.
    EXPECT_TRUE(probe.flags(1).empty());

    // Part ids give the position in the MIME tree: "2" is the second part at the top, "1.2" the
    // second part inside the first.
    EXPECT_EQ(test::runTask(provider.downloadAttachment(QStringLiteral("1"), QStringLiteral("2"))), "hello world");
    // The literal is split before the "e" because a hex escape takes in as many hex digits as
    // follow: "\x9fe" would be read as one value too large for a char.
    EXPECT_EQ(test::runTask(provider.downloadAttachment(QStringLiteral("1"), QStringLiteral("1.2"))),
              QByteArray("<p>Sch\xc3\xb6ne Gr\xc3\xbc\xc3\x9f" "e</p>"));
    try {
        test::runTask(provider.downloadAttachment(QStringLiteral("1"), QStringLiteral("7")));
        ADD_FAILURE() << "a missing part was downloaded";
    } catch (const TextException& error) {
        EXPECT_EQ(error.text(), "Attachment part 7 was not found.");
    }
}

TEST_F(ImapSmtpProviderTest, SetsAndClearsSeenAndFlagged)
{
    const ImapConfig settings = config();
    const test::MailboxProbe probe(settings);
    ASSERT_TRUE(probe.append(simpleMessage("<f1@x>", "flags")));
    ImapSmtpProvider provider(settings.email, factoryFor(settings));

    test::runTask(provider.markRead(QStringLiteral("1"), true));
    test::runTask(provider.setStarred(QStringLiteral("1"), true));
    // The two flags are set and cleared independently: clearing \Seen must leave \Flagged, which a
    // command that replaces the whole flag list would lose.
    EXPECT_EQ(probe.flags(1), (std::vector<QString>{"\\Flagged", "\\Seen"}));
    test::runTask(provider.markRead(QStringLiteral("1"), false));
    EXPECT_EQ(probe.flags(1), (std::vector<QString>{"\\Flagged"}));
    test::runTask(provider.setStarred(QStringLiteral("1"), false));
    EXPECT_TRUE(probe.flags(1).empty());
}

TEST_F(ImapSmtpProviderTest, MovesToSpecialUseMailboxesAndRestoresByMessageId)
{
    const ImapConfig settings = config();
    const test::MailboxProbe probe(settings);
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(probe.append(simpleMessage(QStringLiteral("<m%1@x>").arg(i), QStringLiteral("move"))));
    ImapSmtpProvider provider(settings.email, factoryFor(settings));

    // Four ways out of INBOX, one message each: deleteMessage and a move to TRASH both end in
    // Trash, markSpam in Junk, a move to ARCHIVE in Archive.
    test::runTask(provider.deleteMessage(QStringLiteral("1")));
    test::runTask(provider.move(QStringLiteral("2"), QStringLiteral("TRASH")));
    test::runTask(provider.markSpam(QStringLiteral("3")));
    test::runTask(provider.move(QStringLiteral("4"), QStringLiteral("ARCHIVE")));
    EXPECT_EQ(probe.find("Trash", QStringLiteral("<m1@x>")).size(), 1u);
    EXPECT_EQ(probe.find("Trash", QStringLiteral("<m2@x>")).size(), 1u);
    EXPECT_EQ(probe.find("Junk", QStringLiteral("<m3@x>")).size(), 1u);
    EXPECT_EQ(probe.find("Archive", QStringLiteral("<m4@x>")).size(), 1u);
    EXPECT_TRUE(probe.find("INBOX", QStringLiteral("<m1@x>")).empty());

    // "1" is the UID the message had in INBOX and says nothing about its place in Trash, so it has
    // to be found there by its Message-ID.
    test::runTask(provider.restoreToInbox(QStringLiteral("1"), QStringLiteral("TRASH"), QStringLiteral("<m1@x>")));
    test::runTask(provider.restoreToInbox(QStringLiteral("4"), QStringLiteral("ARCHIVE"), QStringLiteral("<m4@x>")));
    // No message has this Message-ID. The restore must end quietly, without an exception, since
    // the mail may have been removed for good on another device.
    test::runTask(provider.restoreToInbox(QStringLiteral("9"), QStringLiteral("TRASH"), QStringLiteral("<absent@x>")));
    EXPECT_EQ(probe.find("INBOX", QStringLiteral("<m1@x>")).size(), 1u);
    EXPECT_EQ(probe.find("INBOX", QStringLiteral("<m4@x>")).size(), 1u);
    EXPECT_TRUE(probe.find("Trash", QStringLiteral("<m1@x>")).empty());
    EXPECT_EQ(probe.find("Trash", QStringLiteral("<m2@x>")).size(), 1u);
}

TEST_F(ImapSmtpProviderTest, WithoutTrashOrJunkDeletesByExpungeAndArchivesIntoACreatedMailbox)
{
    const ImapConfig settings = config(true);
    const test::MailboxProbe probe(settings);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(probe.append(simpleMessage(QStringLiteral("<p%1@x>").arg(i), QStringLiteral("plain"))));
    ImapSmtpProvider provider(settings.email, factoryFor(settings));

    // Neither call has a mailbox to move into here, and both messages still have to be gone from
    // INBOX afterwards.
    test::runTask(provider.deleteMessage(QStringLiteral("1")));
    test::runTask(provider.markSpam(QStringLiteral("2")));
    EXPECT_TRUE(probe.find("INBOX", QStringLiteral("<p1@x>")).empty());
    EXPECT_TRUE(probe.find("INBOX", QStringLiteral("<p2@x>")).empty());

    test::runTask(provider.move(QStringLiteral("3"), QStringLiteral("ARCHIVE")));
    // Archiving differs from deleting on such a server: the message must not be lost, so the
    // missing mailbox is created first. Checking the mailbox list apart from the message tells a
    // failed CREATE from a failed move.
    const std::vector<QByteArray> mailboxes = probe.mailboxes();
    EXPECT_NE(std::find(mailboxes.begin(), mailboxes.end(), QByteArray("Archive")), mailboxes.end());
    EXPECT_EQ(probe.find("Archive", QStringLiteral("<p3@x>")).size(), 1u);
}

// UID SEARCH HEADER matches substrings: a restore must move back only the
// message with exactly that Message-ID, and only one copy of it.
TEST_F(ImapSmtpProviderTest, RestoreMovesOnlyOneMessageWithExactlyThatMessageId)
{
    const ImapConfig settings = config();
    const test::MailboxProbe probe(settings);
    ASSERT_TRUE(probe.append(simpleMessage("<x1@x>", "mine")));
    // "<x1@x>" is a substring of "<x1@x>.forged", so a header search for the real id returns this
    // message as well.
    ASSERT_TRUE(probe.append(simpleMessage("<x1@x>.forged", "lookalike"), "Trash"));
    ASSERT_TRUE(probe.append(simpleMessage("<x1@x>", "older copy"), "Trash"));
    ImapSmtpProvider provider(settings.email, factoryFor(settings));
    test::runTask(provider.deleteMessage(QStringLiteral("1")));
    // Trash now holds the older copy and the one just deleted. The count is 2 and not 3 because
    // the probe compares the whole Message-ID. After the restore one of the two must remain; the
    // test does not say which.
    ASSERT_EQ(probe.find("Trash", QStringLiteral("<x1@x>")).size(), 2u);

    test::runTask(provider.restoreToInbox(QStringLiteral("1"), QStringLiteral("TRASH"), QStringLiteral("<x1@x>")));
    EXPECT_EQ(probe.find("INBOX", QStringLiteral("<x1@x>")).size(), 1u);
    EXPECT_TRUE(probe.find("INBOX", QStringLiteral("<x1@x>.forged")).empty());
    EXPECT_EQ(probe.find("Trash", QStringLiteral("<x1@x>.forged")).size(), 1u);
    EXPECT_EQ(probe.find("Trash", QStringLiteral("<x1@x>")).size(), 1u);
}

// Without a trash a delete expunges only its own message: one another client
// flagged \Deleted stays until that client expunges it.
TEST_F(ImapSmtpProviderTest, DeletingWithoutTrashExpungesOnlyOurMessage)
{
    const ImapConfig settings = config(true);
    const test::MailboxProbe probe(settings);
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(probe.append(simpleMessage(QStringLiteral("<e%1@x>").arg(i), QStringLiteral("expunge"))));
    // Set through the probe, as another client would do it. The provider's expunge must name its
    // own UID, or this message would vanish along with the first.
    probe.markDeleted(2);
    ImapSmtpProvider provider(settings.email, factoryFor(settings));

    test::runTask(provider.deleteMessage(QStringLiteral("1")));
    EXPECT_TRUE(probe.find("INBOX", QStringLiteral("<e1@x>")).empty());
    EXPECT_EQ(probe.find("INBOX", QStringLiteral("<e2@x>")).size(), 1u);
}

TEST_F(ImapSmtpProviderTest, OperationsThatNeedNoServerOpenNoSession)
{
    int sessions = 0;
    ImapSmtpProvider provider(QStringLiteral("a@fenro.test"), [&sessions]() -> QCoro::Task<std::shared_ptr<ImapSession>> {
        ++sessions;
        throw GoogleAuthException(QStringLiteral("no session expected"));
        // Unreachable, but needed: the co_return makes this lambda a coroutine. Without it the
        // exception would be thrown by the plain call and not come out of the awaited task.
        co_return std::shared_ptr<ImapSession>();
    });
    test::runTask(provider.move(QStringLiteral("1"), QStringLiteral("SPAM")));
    // An empty or missing Message-ID leaves nothing to search for, so the restore ends before it
    // asks for a session.
    test::runTask(provider.restoreToInbox(QStringLiteral("1"), QStringLiteral("TRASH"), QString()));
    test::runTask(provider.restoreToInbox(QStringLiteral("1"), QStringLiteral("TRASH"), std::nullopt));
    // Ids that are no IMAP UID: these are whole numbers from 1 to 4294967295, so 0 and 99999999999
    // are out of range, and a sign, a fraction or a leading blank is refused too. The session
    // count below shows that the check comes before any connection.
    for (const char* badId : {"abc", "-1", "0", "1.5", "", " 7", "99999999999"})
        EXPECT_THROW(test::runTask(provider.markRead(QString::fromUtf8(badId), true)), TextException) << badId;
    EXPECT_EQ(sessions, 0);
}

TEST_F(ImapSmtpProviderTest, MissingSettingsAskToReconnect)
{
    ImapSmtpProvider provider(QStringLiteral("gone@fenro.test"),
                              imapSessionFactory(QStringLiteral("gone@fenro.test"),
                                                 [](QString) -> QCoro::Task<std::optional<ImapConfig>> { co_return std::nullopt; }));
    try {
        test::runTask(provider.synchronize({}));
        ADD_FAILURE() << "synchronised without settings";
    } catch (const GoogleAuthException& error) {
        // The account's address stands in the text because the user has to know which account to
        // connect again.
        EXPECT_EQ(error.text(), "GoogleAuthException: No stored IMAP settings for gone@fenro.test. Reconnect the account.");
    }
}

TEST_F(ImapSmtpProviderTest, RefusesAWrongPasswordAndACertificateForAnotherHost)
{
    ImapConfig wrongPassword = config();
    wrongPassword.password = QStringLiteral("not-the-password");
    ImapSmtpProvider refused(wrongPassword.email, factoryFor(wrongPassword));
    EXPECT_THROW(test::runTask(refused.synchronize({})), MailProtocolException);
    // Sending is checked as well as synchronising, because a wrong password must end in an
    // exception on that path too and not in a message silently dropped.
    EXPECT_THROW(test::runTask(refused.send(DraftMessage{.to = {QStringLiteral("x@fenro.test")}, .text = QStringLiteral("x")})),
                 MailProtocolException);

    ImapConfig otherHost = config();
    // The name leads to this machine like the configured address, but the certificate does not
    // cover it, so just the comparison of host names can fail.
    otherHost.imapHost = QStringLiteral("localhost");
    ImapSmtpProvider mismatched(otherHost.email, factoryFor(otherHost));
    try {
        test::runTask(mismatched.synchronize({}));
        ADD_FAILURE() << "a certificate for another host was accepted";
    } catch (const TlsVerificationException& error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("The certificate of localhost is not trusted"))) << error.what();
    }
    // Nothing but imapHost was changed, and the send fails with the same certificate error.
    EXPECT_THROW(test::runTask(mismatched.send(DraftMessage{.to = {QStringLiteral("x@fenro.test")}, .text = QStringLiteral("x")})),
                 TlsVerificationException);
}

TEST_F(ImapSmtpProviderTest, RefusesACertificateFromAnUntrustedAuthority)
{
    // Only the system's own authorities: the peer's throw-away CA is unknown.
    const QByteArray trusted = qgetenv("SSL_CERT_FILE");
    // OpenSSL takes its trusted authorities from the file this variable names. It holds for the
    // whole process, so it has to be set before the provider connects and put back before another
    // test does.
    qputenv("SSL_CERT_FILE", "/etc/ssl/certs/ca-certificates.crt");
    const ImapConfig settings = config();
    ImapSmtpProvider provider(settings.email, factoryFor(settings));
    // An EXPECT and not an ASSERT, so that a failure still reaches the line that restores the
    // variable. Otherwise later tests in this process would fail on the peer's certificate.
    EXPECT_THROW(test::runTask(provider.synchronize({})), TlsVerificationException);
    qputenv("SSL_CERT_FILE", trusted);
}

TEST_F(ImapSmtpProviderTest, SendsThroughSmtpWithHeadersAndAttachments)
{
    const ImapConfig settings = sendingConfig();
    ImapSmtpProvider provider(settings.email, factoryFor(settings));
    // The sink is shared by all tests and may hold mail from earlier runs. The process id in the
    // recipient makes the lookup below return this message alone.
    const QString marker = QStringLiteral("sent-%1").arg(QCoreApplication::applicationPid());
    const QString recipient = marker + QStringLiteral("@example.com");
    // The subject has a line break followed by text shaped like a header, which would become a
    // header line of its own if written out as it is. The first attachment starts with a NUL byte,
    // so its length of 3 is given; without it the array would end before the first byte.
    const DraftMessage draft{
        .to = {recipient},
        .cc = {QStringLiteral("cc@example.com")},
        .bcc = {QStringLiteral("hidden@example.com")},
        .subject = QString::fromUtf8("Grüße %1\r\nX-Injected: yes").arg(marker),
        .text = QStringLiteral("plain body"),
        .html = QStringLiteral("<p>html body</p>"),
        .rfcInReplyTo = QStringLiteral("<parent@example.com>"),
        .rfcReferences = {QStringLiteral("<root@example.com>"), QStringLiteral("<parent@example.com>")},
        .attachments = {{.name = QStringLiteral("report"), .bytes = QByteArray("\x00\x01\x02", 3)},
                        {.name = QString::fromUtf8("Übersicht.PDF"), .bytes = QByteArray("%PDF-1.4")}},
    };
    test::runTask(provider.send(draft));

    const std::vector<test::SinkMessage> sent = test::sinkMessagesTo(*peers_, recipient);
    ASSERT_EQ(sent.size(), 1u);
    const QByteArray& raw = sent[0].raw;
    EXPECT_EQ(sent[0].from, settings.email);
    // The envelope has all three recipients, To, Cc and Bcc, while the header may name only the
    // first two. Delivery follows the envelope, so the hidden one still gets the mail.
    EXPECT_EQ(sent[0].to.size(), 3u);
    // Looks for the text at the start of a line. Inside the subject's own value it would be
    // harmless, so its mere presence is no failure.
    EXPECT_FALSE(raw.contains("\nX-Injected")) << raw.constData();
    EXPECT_FALSE(raw.contains("hidden@example.com")) << "Bcc written into the message";
    EXPECT_TRUE(raw.contains("MIME-Version: 1.0"));
    EXPECT_TRUE(raw.contains("In-Reply-To: <parent@example.com>"));

    const MailMessage received = parseMimeMessage(raw);
    EXPECT_EQ(received.fromAddress, settings.email);
    EXPECT_EQ(received.to, (std::vector<QString>{recipient}));
    EXPECT_EQ(received.cc, (std::vector<QString>{"cc@example.com"}));
    // Compared by the marker and not as a whole, since the line break in the draft's subject can't
    // survive as it was.
    EXPECT_TRUE(received.subject.value_or(QString()).contains(marker));
    EXPECT_EQ(received.plainText, "plain body");
    EXPECT_EQ(received.html, "<p>html body</p>");
    EXPECT_EQ(received.rfcReferences, draft.rfcReferences);
    EXPECT_TRUE(received.rfcMessageId.has_value());
    ASSERT_EQ(received.attachments.size(), 2u);
    // The type follows from the name's extension: "report" has none and becomes
    // application/octet-stream, and ".PDF" is recognised in upper case too.
    EXPECT_EQ(received.attachments[0].filename, "report");
    EXPECT_EQ(received.attachments[0].mimeType, "application/octet-stream");
    EXPECT_EQ(received.attachments[1].filename, QString::fromUtf8("Übersicht.PDF"));
    EXPECT_EQ(received.attachments[1].mimeType, "application/pdf");
    EXPECT_EQ(mimePartContent(raw, received.attachments[0].id), QByteArray("\x00\x01\x02", 3));
}

// Recipients written with names go out with the bare address in the
// envelope (an international domain in its ASCII form) and the name in the
// header.
TEST_F(ImapSmtpProviderTest, SendsToNamedRecipientsWithBareAddressesInTheEnvelope)
{
    const ImapConfig settings = sendingConfig();
    ImapSmtpProvider provider(settings.email, factoryFor(settings));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString bob = QStringLiteral("bob-%1@elsewhere.example").arg(pid);
    const QString jane = QStringLiteral("jane-%1@x.example").arg(pid);
    // The comma in "Doe, Jane" is inside quotes and does not separate, so To has two recipients
    // and not three.
    const DraftMessage draft{
        .to = parseAddresses(QStringLiteral("Bob <%1>, \"Doe, Jane\" <%2>").arg(bob, jane)),
        .cc = parseAddresses(QString::fromUtf8("Jörg <joerg-%1@münchen.example>").arg(pid)),
        .subject = QStringLiteral("Named ") + pid,
        .text = QStringLiteral("body"),
    };
    test::runTask(provider.send(draft));

    const std::vector<test::SinkMessage> sent = test::sinkMessagesTo(*peers_, bob);
    ASSERT_EQ(sent.size(), 1u);
    // The envelope lists To before Cc. The ü of the domain becomes the ASCII form
    // "xn--mnchen-3ya", which servers without support for international addresses accept as well.
    EXPECT_EQ(sent[0].to, (std::vector<QString>{bob, jane, QStringLiteral("joerg-%1@xn--mnchen-3ya.example").arg(pid)}));
    // Long header lines are folded, which puts a line break and a blank at a place the test can't
    // foresee. Joining them again lets the searches below match a name and address that were
    // split.
    const QByteArray unfolded = QString::fromUtf8(sent[0].raw).replace(QRegularExpression("\r\n[ \t]+"), " ").toUtf8();
    EXPECT_TRUE(unfolded.contains("Bob <" + bob.toUtf8() + ">")) << unfolded.constData();
    EXPECT_TRUE(unfolded.contains("\"Doe, Jane\" <" + jane.toUtf8() + ">")) << unfolded.constData();
    const MailMessage received = parseMimeMessage(sent[0].raw);
    EXPECT_EQ(received.to, (std::vector<QString>{bob, jane}));
}

// The server refuses a recipient for good: the outbox tries once, and the
// message comes back as a draft that says what the server answered.
TEST_F(ImapSmtpProviderTest, ARecipientTheServerRefusesSendsTheEntryBackToTheDrafts)
{
    const ImapConfig settings = sendingConfig();
    auto provider = std::make_shared<ImapSmtpProvider>(settings.email, factoryFor(settings));
    auto store = std::make_shared<InMemoryMessageStore>();
    // The account has to be known to the store before a draft is queued under it.
    test::runTask(store->registerAccount(settings.email, vocabulary::providerType::imapSmtp));
    OutboxSender outbox([store]() -> QCoro::Task<std::shared_ptr<MessageStore>> { co_return store; },
                        [provider](QString) -> QCoro::Task<std::shared_ptr<MailProvider>> { co_return provider; },
                        std::make_shared<SystemClock>());
    const LocalDraft draft{.id = QStringLiteral("refused"),
                           .accountId = settings.email,
                           .to = parseAddresses(QStringLiteral("Nobody <nobody@refused.example>")),
                           .subject = QStringLiteral("Refused"),
                           .body = QStringLiteral("body"),
                           .includeSignature = false};

    // False says the message did not go out. The flush after it gives the outbox a further run, in
    // which an entry still queued would be tried again; the draft must come out of it unchanged.
    EXPECT_FALSE(test::runTask(outbox.sendNow(draft)));
    test::runTask(outbox.flush({settings.email}));

    const std::vector<LocalDraft> drafts = test::runTask(store->draftsFor(settings.email));
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].status, vocabulary::draftStatus::draft);
    ASSERT_TRUE(drafts[0].sendFailure);
    // SMTP replies that begin with 5 are permanent failures, and 550 is the one for a mailbox that
    // can't be used. The server's code has to reach the draft so that the user can see why it came
    // back.
    EXPECT_TRUE(drafts[0].sendFailure->contains(QStringLiteral("550"))) << drafts[0].sendFailure->toStdString();
    EXPECT_TRUE(test::sinkMessagesTo(*peers_, QStringLiteral("nobody@refused.example")).empty());
}

// A sent message is filed, read, into the sent mailbox (created when there is
// none) under the Message-ID it went out with, where the check before a
// second send finds it; a retry of the same message files no second copy.
TEST_F(ImapSmtpProviderTest, ASentMessageIsFiledInSentWhereTheSendCheckFindsIt)
{
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "server without special-use mailboxes" : "server with special-use mailboxes");
        const ImapConfig settings = sendingConfig(plain);
        const test::MailboxProbe probe(settings);
        ImapSmtpProvider provider(settings.email, factoryFor(settings));
        // The process id and the kind of server are part of both the Message-ID and the recipient,
        // so neither round finds the other's message in the shared sink.
        const QString messageId =
            QStringLiteral("<check-%1-%2@fenro.test>").arg(QCoreApplication::applicationPid()).arg(plain);
        const QString recipient =
            QStringLiteral("check-%1-%2@example.com").arg(QCoreApplication::applicationPid()).arg(plain);
        const DraftMessage draft{.to = {recipient},
                                 .subject = QStringLiteral("Checked"),
                                 .text = QStringLiteral("body"),
                                 .rfcMessageId = messageId};
        // Asked before anything was sent. On the server without special-use mailboxes there may be
        // no sent mailbox yet, which must count as "not sent" and not as an error.
        EXPECT_FALSE(test::runTask(provider.hasSentMessage(messageId)));

        test::runTask(provider.send(draft));
        const std::vector<test::SinkMessage> sent = test::sinkMessagesTo(*peers_, recipient);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(parseMimeMessage(sent[0].raw).rfcMessageId, messageId);
        EXPECT_EQ(probe.find("Sent", messageId).size(), 1u);
        EXPECT_TRUE(test::runTask(provider.hasSentMessage(messageId)));
        // UID SEARCH HEADER matches substrings; only the exact Message-ID counts.
        EXPECT_FALSE(test::runTask(provider.hasSentMessage(messageId.chopped(2) + QLatin1Char('>'))));

        // Sends the same draft with the same Message-ID again, as a retry after an unclear result
        // would. What the test fixes is the number of filed copies, not how many mails the sink
        // received.
        test::runTask(provider.send(draft));
        EXPECT_EQ(probe.find("Sent", messageId).size(), 1u);
    }
}

// Hostile input appended to INBOX must synchronise without a crash.
TEST_F(ImapSmtpProviderTest, HostileMessagesSynchronizeWithFallbacks)
{
    const ImapConfig settings = config();
    const test::MailboxProbe probe(settings);
    // Sorted by name, so that the order of the appends, and with it the UIDs, is the same on every
    // run.
    const QStringList names = QDir(QStringLiteral(FENRO_FIXTURES_DIR "/hostile")).entryList(QDir::Files, QDir::Name);
    // Guards against a wrong fixture path: an empty list would let the test pass without having
    // tried one hostile file.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
        ASSERT_TRUE(probe.append(fixture(QStringLiteral("hostile/") + name))) << name.toStdString();
    // 2000 multiparts nested in each other, each with its own boundary and none of them closed. A
    // parser that recursed without a limit could run out of stack here.
    QByteArray deep = "From: deep@example.com\r\nSubject: deep\r\n";
    for (int level = 0; level < 2000; ++level)
        deep += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(level) + "\"\r\n\r\n--b"
            + QByteArray::number(level) + "\r\n";
    deep += "Content-Type: text/plain\r\n\r\nbottom\r\n";
    ASSERT_TRUE(probe.append(deep));
    // Appended last on purpose: the checks below reach this message through changedIds.back().
    ASSERT_TRUE(probe.append("From: long@example.com\r\nSubject: " + QByteArray(1024 * 1024, 'x') + "\r\n\r\nbody\r\n"));

    ImapSmtpProvider provider(settings.email, factoryFor(settings));
    const SyncResult result = sync(provider);
    ASSERT_EQ(result.changedIds.size(), static_cast<size_t>(names.size() + 2));
    for (const QString& id : result.changedIds) {
        const MailMessage message = test::runTask(provider.fetchMessage(id));
        EXPECT_EQ(message.remoteId, id);
        EXPECT_FALSE(message.subject.value_or(QString()).contains(QChar(0)));
        EXPECT_TRUE(message.date.has_value()) << "without a readable Date header, when the server took it in";
    }
    // This message has no Date header, so its date has to come from the time the server took it
    // in. An hour of tolerance leaves room for clocks that differ and for a slow run.
    const std::optional<QDateTime> undated = test::runTask(provider.fetchMessage(result.changedIds.back())).date;
    ASSERT_TRUE(undated.has_value());
    EXPECT_LT(std::abs(undated->secsTo(QDateTime::currentDateTimeUtc())), 3600) << "appended just now";
    std::vector<QString> askedIds = result.changedIds;
    std::reverse(askedIds.begin(), askedIds.end());
    // No mailbox here holds that many messages, so UID 999 does not exist. It must be left out of
    // the batch without failing the rest.
    askedIds.push_back(QStringLiteral("999"));
    std::vector<QString> batchIds;
    for (const MailMessage& message : test::runTask(provider.fetchMessages(askedIds)))
        batchIds.push_back(message.remoteId);
    // Takes the unknown id off again, which leaves exactly the reversed list the batch has to
    // match.
    askedIds.pop_back();
    EXPECT_EQ(batchIds, askedIds) << "in the order asked, without the message the server does not hold";
    const MailMessage longHeader = test::runTask(provider.fetchMessage(result.changedIds.back()));
    // All 1048576 characters must arrive: the header is neither cut nor broken up, and the body
    // after it is still found.
    EXPECT_EQ(longHeader.subject->size(), 1024 * 1024);
    EXPECT_EQ(longHeader.plainText, "body\r\n");
}

}  // namespace
}  // namespace fenro
