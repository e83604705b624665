// Behaviour both message stores share. Each test runs once on the in-memory
// store and once on the database store.
#include "support/message_store_fixtures.h"
#include "support/text_search.h"
#include "support/run_task.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::message;
using test::runTask;

using test::day;
using test::me;
using test::other;

// One store under test: a label for the test name and a way to build it. A further MessageStore
// implementation joins the contract by one more StoreMaker in everyStore; the tests themselves
// speak to the MessageStore interface and need no change.
struct StoreMaker {
    const char* name;
    // Receives the fixture's own database, so that a store kept on disk works on the database of
    // the running test. A store that needs none ignores the argument.
    std::function<std::shared_ptr<MessageStore>(test::TemporaryDatabase&)> make;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of StoreMaker. Without it the parameter would be shown as raw bytes.
void PrintTo(const StoreMaker& maker, std::ostream* out)
{
    *out << maker.name;
}

// Reduces messages to their ids in list order, so one comparison checks which messages came back,
// how many and in what order. std::string is used because GoogleTest prints it as readable text
// when a comparison fails.
std::vector<std::string> remoteIds(const std::vector<StoredMessage>& messages)
{
    std::vector<std::string> ids;
    for (const auto& m : messages)
        ids.push_back(m.remoteId.toStdString());
    return ids;
}

// GoogleTest builds a new fixture object for each test, so a test starts with its own database and
// store and sees nothing left by another. The parameter chooses the store.
class MessageStoreContract : public testing::TestWithParam<StoreMaker> {
protected:
    // Both accounts exist before a test body runs, me first and other second.
    // AccountsKeepRegistrationOrderAndTheLatestProviderType relies on that order and on me
    // starting as "imap_smtp".
    void SetUp() override
    {
        store = GetParam().make(database);
        runTask(store->registerAccount(me, QStringLiteral("imap_smtp")));
        runTask(store->registerAccount(other, QStringLiteral("gmail")));
    }

    void put(const StoredMessage& stored) { runTask(store->upsertMessage(stored)); }

    // Declared before the store on purpose: members are destroyed in reverse order, so the fixture
    // lets go of its store before the database underneath goes away.
    test::TemporaryDatabase database;
    std::shared_ptr<MessageStore> store;
};

// Registering a known account again is an update. The provider type changes from the "imap_smtp"
// of SetUp to "gmail", while the account neither appears twice nor moves behind the other one. An
// unregistered address has no provider type.
TEST_P(MessageStoreContract, AccountsKeepRegistrationOrderAndTheLatestProviderType)
{
    runTask(store->registerAccount(me, QStringLiteral("gmail")));
    EXPECT_EQ(runTask(store->accountIds()), (std::vector<QString>{me, other}));
    EXPECT_EQ(runTask(store->providerTypeOf(me)), QStringLiteral("gmail"));
    EXPECT_EQ(runTask(store->providerTypeOf(QStringLiteral("nobody@example.com"))), std::nullopt);
}

// The inbox is chosen by account and folder, not by screening state, so the pending and the
// blocked message are listed too. Undated messages sort after dated ones.
TEST_P(MessageStoreContract, InboxIsNewestFirstWithUndatedLastAndLimited)
{
    put(message(me, "old", day.addDays(-2)));
    put(message(me, "undated", std::nullopt, QStringLiteral("pending")));
    put(message(me, "new", day, QStringLiteral("blocked")));
    // Dated one day after the newest inbox message, so it would head the list if the folder were
    // not taken into account.
    put(message(me, "archived", day.addDays(1)));
    put(message(other, "elsewhere", day));
    runTask(store->setFolder(me, "archived", QStringLiteral("ARCHIVE")));

    EXPECT_EQ(remoteIds(runTask(store->messagesFor(me, 50))), (std::vector<std::string>{"new", "old", "undated"}));
    EXPECT_EQ(remoteIds(runTask(store->messagesFor(me, 1))), (std::vector<std::string>{"new"}));
    EXPECT_TRUE(runTask(store->messagesFor(me, 0)).empty());
    // A negative limit must give an empty list. SQLite reads a negative LIMIT as no limit at all,
    // so a database store cannot simply hand the number on.
    EXPECT_TRUE(runTask(store->messagesFor(me, -1)).empty());
    // The next page goes on where the shown ones end, in the same order.
    EXPECT_EQ(remoteIds(runTask(store->inboxPage(me, 1, 1))), (std::vector<std::string>{"old"}));
    // The first number is how many messages to skip, the second how many to return. Skipping one
    // of new, old, undated leaves two, although 50 were asked for; skipping all three, as below,
    // gives an empty page and no error.
    EXPECT_EQ(remoteIds(runTask(store->inboxPage(me, 1, 50))), (std::vector<std::string>{"old", "undated"}));
    EXPECT_TRUE(runTask(store->inboxPage(me, 3, 50)).empty());
    EXPECT_EQ(remoteIds(runTask(store->messagesIn(me, QStringLiteral("ARCHIVE")))),
              (std::vector<std::string>{"archived"}));
}

// The tallies come from stored rows, not from a list cut to a page: 120 accepted messages are more
// than the 50 that a list in these tests usually asks for. Inbox and screening figures split one
// folder by screening state, while the folder figures count it whole.
TEST_P(MessageStoreContract, CountsTallyEveryStoredMessageNotOnlyAPage)
{
    for (int i = 0; i < 120; ++i) {
        StoredMessage accepted = message(me, QStringLiteral("a%1").arg(i), day.addSecs(-i));
        // Unread are the multiples of three from 0 to 117, which makes 40 of the 120.
        accepted.isRead = i % 3 != 0;
        put(accepted);
    }
    put(message(me, "waiting", day, QStringLiteral("pending")));
    put(message(me, "refused", day, QStringLiteral("blocked")));
    put(message(me, "filed", day));
    put(message(other, "elsewhere", day));
    runTask(store->setFolder(me, "filed", QStringLiteral("Projects")));
    // Message a1 was read, since 1 is not a multiple of three, so this raises the unread ones from
    // 40 to 41. It also shows that a flag given as false is a change, unlike a flag left out.
    runTask(store->setMessageFlags(me, "a1", {.isRead = false}));

    const MailboxCounts counts = runTask(store->countsFor(me));
    EXPECT_EQ(counts.accountId, me);
    // The pending and the blocked message lie in the INBOX folder too but are left out here:
    // inboxTotal counts accepted mail. The blocked one is not part of the screening figure either.
    EXPECT_EQ(counts.inboxTotal, 120);
    EXPECT_EQ(counts.inboxUnread, 41);
    EXPECT_EQ(counts.screening, 1);
    EXPECT_EQ(counts.screeningUnread, 1);
    // INBOX holds 120 accepted messages plus the pending and the blocked one, 122 together. Both
    // of those are unread, so 41 becomes 43. The folders are expected in this order, and Projects
    // appears because a message was filed there.
    EXPECT_EQ(counts.folders, (std::vector<FolderCount>{{.folder = "INBOX", .total = 122, .unread = 43},
                                                        {.folder = "Projects", .total = 1, .unread = 1}}));
    // Asking for a folder without messages gives a tally of zeros under the requested name, so
    // callers need no separate case for an empty folder.
    EXPECT_EQ(counts.folder(QStringLiteral("TRASH")), (FolderCount{.folder = "TRASH"}));
}

// What marks mail as sent is its SENT folder, not its sender address. The received message stays
// in the inbox, so its recipient does not become known, and the other account's sent mail does not
// leak into this one.
TEST_P(MessageStoreContract, KnownCorrespondentsAreTheRecipientsOfTheAccountsSentMail)
{
    StoredMessage written = message(me, "written", day);
    // The leading space and the capitals must be gone in the result: addresses are kept trimmed
    // and in lower case, so that one person is not held twice under two spellings.
    written.to = {QStringLiteral(" Ana@Example.org"), QStringLiteral("bo@example.org")};
    written.cc = {QStringLiteral("cy@example.org")};
    StoredMessage received = message(me, "received", day);
    received.to = {QStringLiteral("stranger@example.org")};
    StoredMessage elsewhere = message(other, "elsewhere", day);
    elsewhere.to = {QStringLiteral("other-friend@example.org")};
    put(written);
    put(received);
    put(elsewhere);
    runTask(store->setFolder(me, "written", QStringLiteral("SENT")));
    runTask(store->setFolder(other, "elsewhere", QStringLiteral("SENT")));

    EXPECT_EQ(runTask(store->knownCorrespondents(me)),
              (QSet<QString>{"ana@example.org", "bo@example.org", "cy@example.org"}));
}

// Completion offers the people of every account's mail by address or name:
// those written to first, then the most often and most recently seen.
TEST_P(MessageStoreContract, CorrespondentsMatchByAddressOrNameWrittenToFirst)
{
    // Stores one received message from the given person. The age in days matters, because the
    // newest message decides the name and the lastSeen moment expected at the end of the test.
    const auto from = [&](const QString& account, const QString& id, const QString& address, const QString& name,
                          int daysAgo) {
        StoredMessage received = message(account, id, day.addDays(-daysAgo));
        received.fromAddress = address;
        received.fromDisplay = name;
        put(received);
    };
    from(me, "r1", "Ann@X.test", "Ann Lee", 9);
    from(me, "r2", "ann@x.test", "Ann B. Lee", 5);
    from(other, "r3", "ann@x.test", "", 8);
    from(me, "r4", "annie@y.test", "Annie", 1);
    from(me, "r5", "bob@z.test", "Bob", 1);
    // The oldest message of the set, and filed under the second account. Its recipients still lead
    // the results, so having been written to outweighs both age and number of appearances, across
    // accounts.
    StoredMessage written = message(other, "s1", day.addDays(-30));
    written.to = {QStringLiteral("anna@w.test")};
    written.cc = {QStringLiteral("bob@z.test")};
    put(written);
    runTask(store->setFolder(other, "s1", QStringLiteral("SENT")));

    // Keeps the addresses in the order the store ranked them, so the comparisons below check
    // ranking and limit together.
    const auto addresses = [&](const QString& text, int limit) {
        std::vector<QString> found;
        for (const Correspondent& person : runTask(store->correspondentsMatching(text, limit)))
            found.push_back(person.address);
        return found;
    };
    EXPECT_EQ(addresses("ann", 10), (std::vector<QString>{"anna@w.test", "ann@x.test", "annie@y.test"}));
    EXPECT_EQ(addresses("ANN", 2), (std::vector<QString>{"anna@w.test", "ann@x.test"}));
    EXPECT_EQ(addresses("lee", 10), std::vector<QString>{"ann@x.test"});
    EXPECT_EQ(addresses("b", 1), std::vector<QString>{"bob@z.test"});
    EXPECT_EQ(addresses("100%", 10), std::vector<QString>{});
    // Blank text yields nobody. Taken literally as a search for nothing, it would match every
    // address.
    EXPECT_EQ(addresses("  ", 10), std::vector<QString>{});

    const auto ann = runTask(store->correspondentsMatching(QStringLiteral("x.test"), 1));
    ASSERT_EQ(ann.size(), 1u);
    EXPECT_EQ(ann[0], (Correspondent{.address = "ann@x.test",
                                     .name = "Ann B. Lee",
                                     .writtenTo = 0,
                                     .appearances = 3,
                                     .lastSeen = day.addDays(-5)}));
}

// A second markConnected leaves the stored moment alone, so connecting again does not shift it.
// For an address that was not registered the call does nothing: it creates no account and raises
// no error.
TEST_P(MessageStoreContract, AnAccountKeepsTheFirstMomentItWasConnected)
{
    const QDateTime first = day.addDays(-1);
    EXPECT_EQ(runTask(store->connectedAt(me)), std::nullopt);
    runTask(store->markConnected(me, first));
    runTask(store->markConnected(me, day));
    runTask(store->markConnected(QStringLiteral("nobody@example.com"), day));
    EXPECT_EQ(runTask(store->connectedAt(me)), first);
    EXPECT_EQ(runTask(store->connectedAt(other)), std::nullopt);
    EXPECT_EQ(runTask(store->connectedAt(QStringLiteral("nobody@example.com"))), std::nullopt);
}

// Compares whole messages through five separate reads: inbox, starred, thread, search and lookup
// by id. A read that forgets a field fails here if the field has a value other than its default,
// so give a new field a distinct value in this message. Recipients are covered by
// KeepsRecipientsAsSynchronised.
TEST_P(MessageStoreContract, ListedMessagesKeepEveryField)
{
    const StoredMessage full{.accountId = me,
                             .remoteId = QStringLiteral("42"),
                             .threadId = QStringLiteral("t-1"),
                             .fromAddress = QStringLiteral("ana@example.org"),
                             .fromDisplay = QStringLiteral("Ana Núñez"),
                             .subject = QStringLiteral("Plans"),
                             .preview = QStringLiteral("See you at 5"),
                             .sentAt = day,
                             .isRead = true,
                             .rfcMessageId = QStringLiteral("<abc@example.org>"),
                             .screeningState = QStringLiteral("accepted")};
    put(full);
    // The star is set by its own call after storing, and the expected copy differs from the stored
    // message in nothing else. This also shows that setting one flag leaves isRead at true.
    runTask(store->setMessageFlags(me, "42", {.isStarred = true}));
    StoredMessage starred = full;
    starred.isStarred = true;

    EXPECT_EQ(runTask(store->messagesFor(me, 50)), std::vector<StoredMessage>{starred});
    EXPECT_EQ(runTask(store->starredMessages(me)), std::vector<StoredMessage>{starred});
    EXPECT_EQ(test::messagesOf(runTask(store->messagesInThread(me, "t-1"))), std::vector<StoredMessage>{starred});
    EXPECT_EQ(runTask(test::textSearch(*store, me, "PLANS")), std::vector<StoredMessage>{starred});
    EXPECT_EQ(runTask(store->findMessage(me, "42")), starred);
}

// Flags left out of a change mean "leave as it is", not false. The second call names just the
// screening state, so the read flag set by the first one has to survive it.
TEST_P(MessageStoreContract, FlagChangesTouchOnlyTheGivenFields)
{
    StoredMessage stored = message(me, "1", day);
    stored.rfcMessageId = QStringLiteral("<id@x>");
    put(stored);

    runTask(store->setMessageFlags(me, "1", {.isRead = true}));
    runTask(store->setMessageFlags(me, "1", {.screeningState = QStringLiteral("blocked")}));
    // Flags for an unknown message are dropped. The size check below would fail if the call
    // created an entry for it.
    runTask(store->setMessageFlags(me, "missing", {.isRead = true}));

    const auto listed = runTask(store->messagesFor(me, 50));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].isRead);
    EXPECT_FALSE(listed[0].isStarred);
    EXPECT_EQ(listed[0].screeningState, QStringLiteral("blocked"));
    EXPECT_EQ(listed[0].rfcMessageId, QStringLiteral("<id@x>"));
}

// The two lists run in opposite directions: starred mail newest first, a thread oldest first. With
// offsets of 0, 2 and 1 hours for a, b and c, the thread reads a, c, b. Message b counts in both
// lists although it lies in the trash.
TEST_P(MessageStoreContract, StarredAcrossFoldersAndThreadsOldestFirst)
{
    for (const auto& [id, offset] : std::vector<std::pair<QString, int>>{{"a", 0}, {"b", 2}, {"c", 1}}) {
        StoredMessage stored = message(me, id, day.addSecs(offset * 3600));
        stored.threadId = QStringLiteral("t");
        put(stored);
    }
    runTask(store->setFolder(me, "b", QStringLiteral("TRASH")));
    runTask(store->setMessageFlags(me, "b", {.isStarred = true}));
    runTask(store->setMessageFlags(me, "a", {.isStarred = true}));

    EXPECT_EQ(remoteIds(runTask(store->starredMessages(me))), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(remoteIds(test::messagesOf(runTask(store->messagesInThread(me, "t")))), (std::vector<std::string>{"a", "c", "b"}));
}

// Removing one message leaves its neighbour in another folder alone. Lookup takes account and
// remote id together, since a remote id by itself does not name a message across accounts.
TEST_P(MessageStoreContract, RemovedMessagesAreGone)
{
    put(message(me, "1", day));
    put(message(me, "2", day));
    put(message(other, "3", day));
    runTask(store->setFolder(me, "2", QStringLiteral("TRASH")));
    runTask(store->removeMessage(me, "1"));
    EXPECT_EQ(remoteIds(runTask(store->messagesIn(me, QStringLiteral("TRASH")))), (std::vector<std::string>{"2"}));
    // Found by its key in any folder, and only under its own account.
    EXPECT_EQ(runTask(store->findMessage(me, "1")), std::nullopt);
    EXPECT_EQ(runTask(store->findMessage(me, "2"))->remoteId, QStringLiteral("2"));
    EXPECT_EQ(runTask(store->findMessage(me, "3")), std::nullopt);
    EXPECT_EQ(runTask(store->findMessage(other, "3"))->accountId, other);
}

// A save replaces what was stored; nothing is merged or added. The second body brings an HTML part
// that the first did not have, and the shorter attachment list must drop the file it no longer
// names.
TEST_P(MessageStoreContract, BodiesAndAttachmentsAreReplacedWhole)
{
    put(message(me, "1", day));
    runTask(store->saveBody(me, "1", QStringLiteral("first")));
    runTask(store->saveBody(me, "1", QStringLiteral("plain"), QStringLiteral("<p>html</p>")));
    EXPECT_EQ(runTask(store->bodyFor(me, "1")), (StoredBody{QStringLiteral("plain"), QStringLiteral("<p>html</p>")}));
    EXPECT_EQ(runTask(store->bodyFor(me, "2")), std::nullopt);

    const MailAttachment pdf{.id = "a/1", .filename = "report.pdf", .mimeType = "application/pdf", .size = 1200};
    const MailAttachment png{.id = "2", .filename = "photo.png", .size = 5};
    runTask(store->saveAttachments(me, "1", {pdf, png}));
    // Attachments come back in the order they were saved, which here is not the order of their
    // ids: "a/1" stands before "2".
    EXPECT_EQ(runTask(store->attachmentsFor(me, "1")), (std::vector<MailAttachment>{pdf, png}));
    runTask(store->saveAttachments(me, "1", {png}));
    EXPECT_EQ(runTask(store->attachmentsFor(me, "1")), std::vector<MailAttachment>{png});
}

// One call stores headers, bodies and attachments of several messages, which may belong to
// different accounts. Message 1 is already known and gets updated, message 9 is new.
TEST_P(MessageStoreContract, ASyncedChunkStoresHeadersBodiesAndAttachments)
{
    const MailAttachment pdf{.id = "2", .filename = "report.pdf", .mimeType = "application/pdf", .size = 1200};
    put(message(me, "1", day));
    runTask(store->saveAttachments(me, "1", {pdf}));
    StoredMessage resynced = message(me, "1", day);
    resynced.subject = QStringLiteral("Changed");
    // The empty attachment list is a statement, not a gap: message 1 loses the file saved for it
    // above. The body without HTML is likewise stored as having none.
    runTask(store->storeSyncedMessages({
        SyncedMessage{.message = resynced, .body = {QStringLiteral("plain"), std::nullopt}, .attachments = {}},
        SyncedMessage{.message = message(other, "9", day.addDays(1)),
                      .body = {QStringLiteral("other plain"), QStringLiteral("<p>other</p>")},
                      .attachments = {pdf}},
    }));

    EXPECT_EQ(runTask(store->messagesFor(me, 50)), std::vector<StoredMessage>{resynced});
    EXPECT_EQ(runTask(store->bodyFor(me, "1")), (StoredBody{QStringLiteral("plain"), std::nullopt}));
    EXPECT_TRUE(runTask(store->attachmentsFor(me, "1")).empty());
    EXPECT_EQ(remoteIds(runTask(store->messagesFor(other, 50))), (std::vector<std::string>{"9"}));
    EXPECT_EQ(runTask(store->bodyFor(other, "9")),
              (StoredBody{QStringLiteral("other plain"), QStringLiteral("<p>other</p>")}));
    EXPECT_EQ(runTask(store->attachmentsFor(other, "9")), std::vector<MailAttachment>{pdf});
    // The words occur only in the body of message 9, so a body that arrives within a chunk must be
    // searchable at once, without a separate saveBody.
    EXPECT_EQ(remoteIds(runTask(test::textSearch(*store, other, QStringLiteral("OTHER PLAIN")))),
              (std::vector<std::string>{"9"}));
}

// Where a message lives and how it is flagged, read back through the lists.
struct LocalState {
    QString folder;
    bool isRead = false;
    bool isStarred = false;
    QString screeningState;

    // Lets EXPECT_EQ compare whole states, so a test that expects one field to change also notices
    // when another one changes with it.
    bool operator==(const LocalState&) const = default;
};

void PrintTo(const LocalState& state, std::ostream* out)
{
    *out << state.folder.toStdString() << (state.isRead ? " read" : " unread")
         << (state.isStarred ? " starred " : " ") << state.screeningState.toStdString();
}

// The folder is learnt from which list holds the message. Folders are tried in a fixed order and
// the first hit wins; a message in a folder not named here, such as "Projects", counts as not
// found. Add a folder to the list before a test uses it.
std::optional<LocalState> localStateOf(MessageStore& store, const QString& accountId, const QString& remoteId)
{
    for (const char* folder : {"INBOX", "ARCHIVE", "SENT", "TRASH", "SNOOZED"}) {
        for (const StoredMessage& stored : runTask(store.messagesIn(accountId, folder))) {
            if (stored.remoteId == remoteId)
                return LocalState{folder, stored.isRead, stored.isStarred, stored.screeningState};
        }
    }
    return std::nullopt;
}

// A sync brings two kinds of data. Subject and thread id are content and are overwritten; folder,
// read flag, star and screening state belong to the user and stay as they are unless the server
// state names them.
TEST_P(MessageStoreContract, ASyncedMessageKeepsItsLocalStateWhereTheServerReportsNone)
{
    put(message(me, "1", day));
    runTask(store->setFolder(me, "1", "ARCHIVE"));
    runTask(store->setMessageFlags(me, "1", {.isRead = true, .isStarred = true, .screeningState = "accepted"}));
    // The incoming copy is unread and pending, while the stored one is read and accepted. The
    // stored values must win, or each sync would send the message back to screening.
    StoredMessage resynced = message(me, "1", day, QStringLiteral("pending"));
    resynced.subject = QStringLiteral("Changed");
    resynced.threadId = QStringLiteral("t-1");
    // This message is not stored yet, so there is no local state to keep: it takes the read flag
    // and the folder from the reported state and the screening state from the message itself.
    const SyncedMessage sent{.message = message(me, "2", day),
                             .serverState = {.isRead = true, .folder = QStringLiteral("SENT")}};

    runTask(store->storeSyncedMessages({SyncedMessage{.message = resynced}, sent}));

    EXPECT_EQ(localStateOf(*store, me, "1"), (LocalState{"ARCHIVE", true, true, "accepted"}));
    const auto thread = test::messagesOf(runTask(store->messagesInThread(me, "t-1")));
    ASSERT_EQ(thread.size(), 1u);
    EXPECT_EQ(thread.front().subject, QStringLiteral("Changed"));
    EXPECT_EQ(localStateOf(*store, me, "2"), (LocalState{"SENT", true, false, "accepted"}));
}

// Fields of a reported state are optional: one that is absent changes nothing, and one that is
// false clears the flag, as the unstarred case shows.
TEST_P(MessageStoreContract, ReportedServerStateChangesOnlyTheReportedFields)
{
    struct Case {
        const char* name;
        LocalState before;
        ServerMessageState reported;
        LocalState after;
    };
    // Snoozing is known here but not on the server, which may still report such a message in its
    // inbox. That report must not wake it, though its read flag is taken over. A move to another
    // folder is a real change and ends the snoozed state: SNOOZED plus a reported ARCHIVE gives
    // ARCHIVE.
    const Case cases[] = {
        {"read elsewhere", {"INBOX", false, true, "accepted"}, {.isRead = true}, {"INBOX", true, true, "accepted"}},
        {"unstarred elsewhere", {"ARCHIVE", true, true, "accepted"}, {.isStarred = false},
         {"ARCHIVE", true, false, "accepted"}},
        {"moved to trash elsewhere", {"INBOX", true, false, "accepted"}, {.folder = QStringLiteral("TRASH")},
         {"TRASH", true, false, "accepted"}},
        {"snoozed stays snoozed in the server's inbox", {"SNOOZED", true, false, "accepted"},
         {.isRead = false, .folder = QStringLiteral("INBOX")}, {"SNOOZED", false, false, "accepted"}},
        {"snoozed then archived elsewhere", {"SNOOZED", true, false, "accepted"},
         {.folder = QStringLiteral("ARCHIVE")}, {"ARCHIVE", true, false, "accepted"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the remote id, so the cases share one store without touching
        // each other's message.
        const QString id = QString::fromLatin1(c.name);
        put(message(me, id, day, c.before.screeningState));
        runTask(store->setFolder(me, id, c.before.folder));
        runTask(store->setMessageFlags(me, id, {.isRead = c.before.isRead, .isStarred = c.before.isStarred}));

        // The second entry names a message that was not stored. It must be skipped without
        // stopping the first one, and without creating a message, as the check after the loop
        // shows.
        runTask(store->applyServerStates(me, {ServerStateChange{.remoteId = id, .state = c.reported},
                                              ServerStateChange{.remoteId = "unknown", .state = c.reported}}));

        EXPECT_EQ(localStateOf(*store, me, id), c.after);
        EXPECT_EQ(localStateOf(*store, other, id), std::nullopt);
    }
    EXPECT_EQ(localStateOf(*store, me, "unknown"), std::nullopt);
}

// The server has not seen a change the user made offline: its older state
// must not undo it before the queue is replayed.
TEST_P(MessageStoreContract, AQueuedLocalChangeOutranksTheServersOlderState)
{
    // Both accounts hold the same remote id, so that a queue lookup by remote id without the
    // account would wrongly shield the second message as well.
    put(message(me, "7", day));
    put(message(other, "7", day));
    // The local move and the operation that will tell the server about it go in together. The
    // queued operation is what shields the message below, by its account and target.
    runTask(store->applyAndQueue(
        LocalChange{.folder = QStringLiteral("ARCHIVE")},
        PendingOperation{.id = "op-1", .accountId = me, .type = OperationType::archive, .target = "7"}));

    const ServerMessageState inboxUnread{.isRead = false, .folder = QStringLiteral("INBOX")};
    runTask(store->applyServerStates(me, {ServerStateChange{.remoteId = "7", .state = inboxUnread}}));
    runTask(store->applyServerStates(other, {ServerStateChange{.remoteId = "7", .state = {.folder = "TRASH"}}}));
    EXPECT_EQ(localStateOf(*store, me, "7"), (LocalState{"ARCHIVE", false, false, "accepted"}));
    EXPECT_EQ(localStateOf(*store, other, "7"), (LocalState{"TRASH", false, false, "accepted"}))
        << "the same remote id in another account has nothing queued";

    // With the operation gone from the queue, the server's word counts again. The report names
    // just the read flag, so the message becomes read and stays in ARCHIVE.
    runTask(store->removeOperation(me, "op-1"));
    runTask(store->applyServerStates(me, {ServerStateChange{.remoteId = "7", .state = {.isRead = true}}}));
    EXPECT_EQ(localStateOf(*store, me, "7"), (LocalState{"ARCHIVE", true, false, "accepted"}));
}

// The recorded copy of a sent message gives way to the server's copy of it
// (the server's Sent mailbox synchronised), so Sent lists the message once.
TEST_P(MessageStoreContract, TheServersCopyOfASentMessageReplacesItsLocalRecord)
{
    // The Message-ID is what ties a local record to the server's copy, since their remote ids
    // differ: "sent-d1" here and "SENT:4" from the server.
    const auto withId = [](StoredMessage stored, const char* messageId) {
        stored.rfcMessageId = QString::fromLatin1(messageId);
        return stored;
    };
    put(withId(message(me, "sent-d1", day), "<a@example.com>"));
    put(withId(message(me, "sent-d2", day), "<b@example.com>"));
    put(withId(message(other, "sent-d1", day), "<a@example.com>"));
    for (const auto& [account, id] : {std::pair{me, "sent-d1"}, {me, "sent-d2"}, {other, "sent-d1"}})
        runTask(store->setFolder(account, QString::fromLatin1(id), QStringLiteral("SENT")));

    runTask(store->storeSyncedMessages({SyncedMessage{.message = withId(message(me, "SENT:4", day), "<a@example.com>"),
                                                      .serverState = {.folder = QStringLiteral("SENT")}}}));

    std::vector<QString> mine;
    for (const StoredMessage& stored : runTask(store->messagesIn(me, QStringLiteral("SENT"))))
        mine.push_back(stored.remoteId);
    // The messages bear the same date, so their order in the list is not what this test is about.
    // Sorting fixes it, and capitals come before small letters.
    std::sort(mine.begin(), mine.end());
    // sent-d1 is gone because SENT:4 carries the same Message-ID. sent-d2 has another one and
    // stays: its server copy has not arrived yet, and removing it would lose the message from
    // Sent.
    EXPECT_EQ(mine, (std::vector<QString>{"SENT:4", "sent-d2"}));
    EXPECT_EQ(runTask(store->messagesIn(other, QStringLiteral("SENT"))).size(), 1u)
        << "another account's record of the same Message-ID stays";
}

// A cursor is kept per account and mailbox name, and reading one that was not saved gives nothing
// instead of an empty cursor. The note holds a letter beyond ASCII, so the text encoding is part
// of the round trip.
TEST_P(MessageStoreContract, CursorRoundTripsAndIsReplaced)
{
    EXPECT_EQ(runTask(store->cursorFor(me, "INBOX")), std::nullopt);
    SyncCursorData cursor{nlohmann::ordered_json{{"uidValidity", 7}, {"highestUid", 120}, {"note", "ü"}}};
    runTask(store->saveCursor(me, "INBOX", cursor));
    cursor.values["highestUid"] = 130;
    runTask(store->saveCursor(me, "INBOX", cursor));
    EXPECT_EQ(runTask(store->cursorFor(me, "INBOX")), cursor);
    EXPECT_EQ(runTask(store->cursorFor(other, "INBOX")), std::nullopt);
}

// A snooze is due once its time is reached, the exact moment included. Due ones come in the order
// they were first set, not by wake time: "exact" stands before "early" although it wakes 60
// seconds later.
TEST_P(MessageStoreContract, SnoozesFallDueAtTheirWakeTimeInInsertionOrder)
{
    runTask(store->setSnooze(me, "late", day.addDays(1)));
    runTask(store->setSnooze(me, "exact", day));
    runTask(store->setSnooze(me, "early", day.addSecs(-60)));
    runTask(store->setSnooze(me, "cleared", day.addSecs(-60)));
    runTask(store->clearSnooze(me, "cleared"));

    EXPECT_EQ(runTask(store->dueSnoozes(me, day)), (std::vector<QString>{"exact", "early"}));
    EXPECT_TRUE(runTask(store->dueSnoozes(other, day)).empty());
    // Setting a snooze again changes its time but keeps its place. "late" was set first, so it
    // leads once it is due; a store that deleted and inserted anew would put it last.
    runTask(store->setSnooze(me, "late", day.addSecs(-1)));
    EXPECT_EQ(runTask(store->dueSnoozes(me, day)), (std::vector<QString>{"late", "exact", "early"}));
}

TEST_P(MessageStoreContract, DraftsRoundTripNewestChangeFirstAndFilterByStatus)
{
    // Fields are filled with values that can be told apart, so a mix-up, say between cc and bcc,
    // breaks the comparison. includeSignature is false and the kind is replyAll so that they are
    // written out as well. Give a new draft field a value here too.
    const LocalDraft reply{.id = "d1",
                           .accountId = me,
                           .to = {"a@x.org", "b@x.org"},
                           .cc = {"c@x.org"},
                           .bcc = {"d@x.org"},
                           .subject = QStringLiteral("Re: Plans"),
                           .body = QStringLiteral("Sounds good"),
                           .status = QStringLiteral("outbox"),
                           .kind = DraftKind::replyAll,
                           .inReplyTo = QStringLiteral("42"),
                           .threadRemoteId = QStringLiteral("t-1"),
                           .rfcInReplyTo = QStringLiteral("<abc@x.org>"),
                           .rfcReferences = {"<root@x.org>", "<abc@x.org>"},
                           .includeSignature = false,
                           .attachmentPaths = {"/tmp/a.pdf"},
                           .forwardOf = QStringLiteral("41"),
                           .sendAfter = day.addSecs(10),
                           .updatedAt = day,
                           .sendingMessageId = QStringLiteral("<out@x.org>"),
                           .sendFailure = QStringLiteral("SMTP DATA failed: 451 try later"),
                           .failedSends = 2,
                           .retryAt = day.addSecs(70)};
    // Most fields are left at their defaults, so this draft checks that unset values come back
    // unset. Its change is 60 seconds younger than the reply's, which puts it first in the list.
    const LocalDraft fresh{.id = "d2", .accountId = me, .updatedAt = day.addSecs(60)};
    const LocalDraft otherAccount{.id = "d3", .accountId = other, .updatedAt = day};
    for (const auto& draft : {reply, fresh, otherAccount})
        runTask(store->saveDraft(draft));

    EXPECT_EQ(runTask(store->draftsFor(me)), (std::vector<LocalDraft>{fresh, reply}));
    EXPECT_EQ(runTask(store->draftsFor(me, QStringLiteral("outbox"))), std::vector<LocalDraft>{reply});

    // The copy keeps the id of the draft, so saving it replaces the stored one. With d2 deleted,
    // exactly one draft may remain, with the new status and change time.
    runTask(store->saveDraft(reply.copyWith(QStringLiteral("draft"), day.addSecs(120), std::nullopt)));
    runTask(store->deleteDraft(me, "d2"));
    EXPECT_EQ(runTask(store->draftsFor(me)),
              std::vector<LocalDraft>{reply.copyWith(QStringLiteral("draft"), day.addSecs(120), std::nullopt)});
}

// Rules belong to one account and are listed here in the order they were saved. Deletion takes the
// rule itself as its argument, and the other rule stays.
TEST_P(MessageStoreContract, SenderRulesAreKeptPerAccountAndDeleted)
{
    const SenderRule blockAddress{.type = RuleType::address, .normalizedValue = "spam@x.org", .action = SenderAction::block};
    const SenderRule acceptDomain{
        .type = RuleType::domain, .normalizedValue = "friends.org", .action = SenderAction::accept, .priority = 3};
    runTask(store->saveSenderRule(me, blockAddress));
    runTask(store->saveSenderRule(me, acceptDomain));
    EXPECT_EQ(runTask(store->senderRules(me)), (std::vector<SenderRule>{blockAddress, acceptDomain}));
    EXPECT_TRUE(runTask(store->senderRules(other)).empty());

    runTask(store->deleteSenderRule(me, blockAddress));
    EXPECT_EQ(runTask(store->senderRules(me)), std::vector<SenderRule>{acceptDomain});
}

// The signature is set first so that a write of the sign-in flag which replaced the account's
// whole entry would show up as a lost signature. An unregistered account stays without a flag,
// even after one was set for it.
TEST_P(MessageStoreContract, ANeededSignInIsKeptPerAccountBesideTheSignature)
{
    runTask(store->setSignature(me, QStringLiteral("<b>Me</b>")));
    EXPECT_FALSE(runTask(store->signInNeeded(me)));

    runTask(store->setSignInNeeded(me, true));
    runTask(store->setSignInNeeded(QStringLiteral("nobody@example.com"), true));

    EXPECT_TRUE(runTask(store->signInNeeded(me)));
    EXPECT_FALSE(runTask(store->signInNeeded(other)));
    EXPECT_FALSE(runTask(store->signInNeeded(QStringLiteral("nobody@example.com"))));
    EXPECT_EQ(runTask(store->signatureOf(me)), QStringLiteral("<b>Me</b>"));
    runTask(store->setSignInNeeded(me, false));
    EXPECT_FALSE(runTask(store->signInNeeded(me)));
}

// There are two ways to remove a signature: text made of white space alone, and no value. Either
// way a later read gives nothing, so callers need not tell a blank signature from a missing one.
TEST_P(MessageStoreContract, BlankSignatureRemovesTheStoredOne)
{
    EXPECT_EQ(runTask(store->signatureOf(me)), std::nullopt);
    runTask(store->setSignature(me, QStringLiteral("<b>Me</b>")));
    EXPECT_EQ(runTask(store->signatureOf(me)), QStringLiteral("<b>Me</b>"));
    runTask(store->setSignature(me, QStringLiteral("  \n ")));
    EXPECT_EQ(runTask(store->signatureOf(me)), std::nullopt);
    runTask(store->setSignature(me, QStringLiteral("x")));
    runTask(store->setSignature(me, std::nullopt));
    EXPECT_EQ(runTask(store->signatureOf(me)), std::nullopt);
}

// The list a message came through goes with the message; the lists left stay
// until the account is cleared.
TEST_P(MessageStoreContract, KeepsTheListAMessageCameThroughAndTheListsLeft)
{
    // The list id is stored as the header gave it, with its angle brackets. The calls for lists
    // left, further down, use the bare id; the two are kept and looked up apart from each other.
    const MailingListHeaders list{.listId = QStringLiteral("<weekly.lists.test>"),
                                  .unsubscribe = QStringLiteral("<mailto:leave@lists.test>"),
                                  .unsubscribePost = QString()};
    const StoredMessage listed = message(me, "listed", day);
    const StoredMessage plain = message(me, "plain", day);
    runTask(store->storeSyncedMessages({SyncedMessage{.message = listed, .mailingList = list},
                                        SyncedMessage{.message = plain}}));
    EXPECT_EQ(runTask(store->mailingListOf(me, QStringLiteral("listed"))), list);
    // A message synchronised without list headers yields no value, not a set of empty headers.
    EXPECT_EQ(runTask(store->mailingListOf(me, QStringLiteral("plain"))), std::nullopt);
    EXPECT_EQ(runTask(store->mailingListOf(other, QStringLiteral("listed"))), std::nullopt);

    runTask(store->noteListLeft(me, QStringLiteral("weekly.lists.test"), day));
    EXPECT_EQ(runTask(store->listLeftAt(me, QStringLiteral("weekly.lists.test"))), day);
    EXPECT_EQ(runTask(store->listLeftAt(other, QStringLiteral("weekly.lists.test"))), std::nullopt);

    runTask(store->removeMessage(me, QStringLiteral("listed")));
    EXPECT_EQ(runTask(store->mailingListOf(me, QStringLiteral("listed"))), std::nullopt);
    // Lists left are kept by account and list id, not by message, so removing the message did not
    // affect them. Clearing the account is what drops them.
    runTask(store->clearAccount(me));
    EXPECT_EQ(runTask(store->listLeftAt(me, QStringLiteral("weekly.lists.test"))), std::nullopt);
}

// Feature and subject together form the key. A second save under the same key replaces the text,
// while another subject or another feature finds nothing. No account is involved in the lookup.
TEST_P(MessageStoreContract, KeepsWhatTheAssistanceMadeByFeatureAndSubject)
{
    const QString feature = QStringLiteral("conversation_summary");
    EXPECT_EQ(runTask(store->aiResultFor(feature, QStringLiteral("t#2"))), std::nullopt);
    runTask(store->saveAiResult(feature, QStringLiteral("t#2"), QStringLiteral("Ship Friday."), QStringLiteral("local")));
    runTask(store->saveAiResult(feature, QStringLiteral("t#2"), QStringLiteral("Ship on Friday."), QStringLiteral("local")));
    EXPECT_EQ(runTask(store->aiResultFor(feature, QStringLiteral("t#2"))), QStringLiteral("Ship on Friday."));
    EXPECT_EQ(runTask(store->aiResultFor(feature, QStringLiteral("t#3"))), std::nullopt);
    EXPECT_EQ(runTask(store->aiResultFor(QStringLiteral("other"), QStringLiteral("t#2"))), std::nullopt);
}

// Each of the first four messages holds the word in one place alone: sender address, display name,
// preview or body. Pending mail and the other account's mail also contain it and must stay out.
TEST_P(MessageStoreContract, SearchFindsAcceptedMailBySenderSubjectPreviewOrBody)
{
    StoredMessage bySender = message(me, "sender", day);
    bySender.fromAddress = QStringLiteral("invoices@shop.test");
    StoredMessage byDisplay = message(me, "display", day.addSecs(1));
    byDisplay.fromDisplay = QStringLiteral("Invoice Desk");
    StoredMessage byPreview = message(me, "preview", day.addSecs(2));
    byPreview.preview = QStringLiteral("your invoice is ready");
    StoredMessage byBody = message(me, "body", day.addSecs(3));
    StoredMessage pending = message(me, "pending", day.addSecs(4), QStringLiteral("pending"));
    pending.subject = QStringLiteral("Invoice");
    StoredMessage otherAccount = message(other, "other", day);
    otherAccount.subject = QStringLiteral("Invoice");
    for (const auto& stored : {bySender, byDisplay, byPreview, byBody, pending, otherAccount})
        put(stored);
    runTask(store->saveBody(me, "body", QStringLiteral("Attached: INVOICE 7")));
    // Moved out of the inbox to show that a plain search looks beyond it. The message is still
    // expected, at its place by date.
    runTask(store->setFolder(me, "preview", QStringLiteral("ARCHIVE")));

    EXPECT_EQ(remoteIds(runTask(test::textSearch(*store, me, QStringLiteral("  InVoIcE  ")))),
              (std::vector<std::string>{"body", "preview", "display", "sender"}));
    EXPECT_TRUE(runTask(test::textSearch(*store, me, QStringLiteral("receipt"))).empty());
}

// Of 60 matches the newest 50 are kept, ids 59 down to 10. Ids follow the dates, so a store that
// cut the list before sorting it would be caught by the first or the last id.
TEST_P(MessageStoreContract, SearchReturnsTheNewestFifty)
{
    for (int i = 0; i < 60; ++i) {
        StoredMessage stored = message(me, QString::number(i), day.addSecs(i));
        stored.subject = QStringLiteral("Weekly report");
        put(stored);
    }
    const auto found = runTask(test::textSearch(*store, me, QStringLiteral("weekly")));
    ASSERT_EQ(found.size(), 50u);
    EXPECT_EQ(found.front().remoteId, QStringLiteral("59"));
    EXPECT_EQ(found.back().remoteId, QStringLiteral("10"));
}

// A small mailbox touching every operator: folders, flags, dates, bodies,
// attachments, recipients, screening, and texts with "%" and "_" in them.
class SearchLanguageContract : public MessageStoreContract {
protected:
    void SetUp() override
    {
        // Has to come first: it creates the store and registers the accounts that the lines below
        // write to.
        MessageStoreContract::SetUp();
        // The other dates count from this noon. From newest to oldest the mailbox reads: screened
        // 13 March, snoozed 12 March, budget 10 March, trashed 1 March, plan 1 February, sent 1
        // December 2025, and last undated. The expected lists follow this order.
        const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0));
        // This body has "order_4711" and the next one "order 4711". In an SQL LIKE pattern the
        // underscore stands for any one character and would match both, so the pair shows whether
        // it is taken literally. The percent sign in "50%off" serves the same purpose.
        add({"budget", "ann@corp.test", "Ann Lee", "Review of the budget", "numbers for Q3", noon.addDays(9), true},
            "INBOX", "order_4711 attached", {{"carol@corp.test", "me@example.com"}, {"dan@partner.test"}});
        add({"plan", "bob@home.test", "Bob", "Budget review plan", "draft", noon.addDays(-28), false}, "ARCHIVE",
            "order 4711 and 50%off", {{"me@example.com"}, {"Carol@Corp.test"}});
        add({"sent", "me@example.com", {}, "Lunch", "see you", QDateTime(QDate(2025, 12, 1), QTime(8, 0)), true},
            "SENT");
        add({"trashed", "ann@corp.test", "Ann Lee", "Old budget", {}, noon, true}, "TRASH");
        add({"snoozed", "cy@corp.test", {}, "Reminder: budget", {}, noon.addDays(11), false}, "SNOOZED");
        add({"undated", "dee@corp.test", {}, "No date review", {}, std::nullopt, true}, "INBOX");
        // Stored directly because add marks its messages as accepted. It is given no folder and so
        // remains in INBOX, where its pending state alone keeps it out of inbox searches.
        StoredMessage screened{.accountId = me, .remoteId = "screened", .fromAddress = "offers@spam.test",
                               .subject = "Budget offer", .sentAt = noon.addDays(12), .screeningState = "pending"};
        put(screened);
        runTask(store->setMessageFlags(me, "budget", {.isStarred = true}));
        // The file name is the one place with "q3.pdf" in it, whatever the case, so the filename
        // operator cannot succeed through subject or body.
        runTask(store->saveAttachments(me, "budget", {{.id = "1", .filename = "Budget-Q3.pdf", .size = 10}}));
    }

    // The part of a message that differs between the entries above, in the order in which they
    // list it. Those entries are positional, so a new field belongs at the end or they all shift.
    struct Shape {
        QString id;
        QString from;
        std::optional<QString> display;
        QString subject;
        std::optional<QString> preview;
        std::optional<QDateTime> sentAt;
        bool read;
    };

    // Kept apart from Shape so that messages without recipients can leave it out.
    struct Recipients {
        std::vector<QString> to;
        std::vector<QString> cc;
    };

    // Stores an accepted message of the account me, then files it and saves its body by separate
    // calls, because the stored message has no field for either. Without a body argument no body
    // is saved at all, which differs from saving an empty one.
    void add(const Shape& shape, const QString& folder, const std::optional<QString>& body = std::nullopt,
             const Recipients& recipients = {})
    {
        put({.accountId = me,
             .remoteId = shape.id,
             .fromAddress = shape.from,
             .fromDisplay = shape.display,
             .subject = shape.subject,
             .preview = shape.preview,
             .sentAt = shape.sentAt,
             .isRead = shape.read,
             .screeningState = "accepted",
             .to = recipients.to,
             .cc = recipients.cc});
        runTask(store->setFolder(me, shape.id, folder));
        if (body)
            runTask(store->saveBody(me, shape.id, *body));
    }
};

// Runs on the mailbox from SetUp. The expected lists are ordered newest first, so a row checks
// ranking as well as the matches; a new message in SetUp may need adding to several rows.
TEST_P(SearchLanguageContract, EachOperatorFindsWhatItSays)
{
    struct Case {
        const char* query;
        std::vector<std::string> expected;
    };
    // Without an "in:" operator, trash and screening are left out, while archive, sent and snoozed
    // mail is searched. An undated message matches neither a before nor an older_than condition,
    // but does match the negated one: it is not known to be older. The relative dates hold for a
    // reference moment within seven days of 10 March 2026 and more than a month after 1 February.
    const std::vector<Case> cases{
        {"budget", {"snoozed", "budget", "plan"}},
        {"review budget", {"budget", "plan"}},
        {"\"budget review\"", {"plan"}},
        {"-draft budget", {"snoozed", "budget"}},
        {"lunch OR reminder", {"snoozed", "sent"}},
        {"from:ann", {"budget"}},
        {"from:\"Ann Lee\"", {"budget"}},
        {"to:carol", {"budget"}},
        {"cc:carol", {"plan"}},
        {"to:ME@EXAMPLE.COM", {"budget", "plan"}},
        {"cc:partner.test budget", {"budget"}},
        {"to:example.com -cc:carol", {"budget"}},
        {"to:carol OR cc:carol", {"budget", "plan"}},
        {"to:ann", {}},
        {"dan@partner", {}},  // words are looked for in what is shown, not in the recipients
        {"subject:review", {"budget", "plan", "undated"}},
        {"has:attachment", {"budget"}},
        {"filename:q3.PDF", {"budget"}},
        {"-has:attachment subject:review", {"plan", "undated"}},
        {"is:unread", {"snoozed", "plan"}},
        {"is:read", {"budget", "sent", "undated"}},
        {"is:starred", {"budget"}},
        {"is:snoozed", {"snoozed"}},
        {"in:inbox", {"budget", "undated"}},
        {"in:archive", {"plan"}},
        {"in:sent", {"sent"}},
        {"in:trash", {"trashed"}},
        {"in:screening", {"screened"}},
        {"in:anywhere budget", {"screened", "snoozed", "budget", "trashed", "plan"}},
        {"in:anywhere -budget", {"sent", "undated"}},
        {"after:2026-03-01", {"snoozed", "budget"}},
        {"before:2026-02-02", {"plan", "sent"}},
        {"newer_than:7d", {"snoozed", "budget"}},
        {"older_than:1m", {"plan", "sent"}},
        {"-older_than:1m", {"snoozed", "budget", "undated"}},
        {"has:attachment after:2026-01-01", {"budget"}},
        {"order_4711", {"budget"}},
        {"50%off", {"plan"}},
        {"%", {"plan"}},
        {"_", {"budget"}},
        {"nowhere", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(remoteIds(runTask(test::textSearch(*store, me, QString::fromUtf8(c.query)))), c.expected);
    }
}

// Searching ignores case, but the recipients are returned in the order and on the line, To or Cc,
// where they were stored. The hit is "budget"; in "plan" the same person stands on the Cc line and
// so does not match.
TEST_P(SearchLanguageContract, KeepsRecipientsAsSynchronised)
{
    const auto found = runTask(test::textSearch(*store, me, QStringLiteral("to:carol")));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().to, (std::vector<QString>{"carol@corp.test", "me@example.com"}));
    EXPECT_EQ(found.front().cc, std::vector<QString>{"dan@partner.test"});
}

TEST_P(SearchLanguageContract, EachHitNamesItsFolderAndPagesGoOnInOrder)
{
    // The store is called directly because test::textSearch gives back bare messages, while this
    // test needs the folder beside each hit. The screened message reports INBOX: screening is a
    // state, not a folder.
    const auto found = runTask(store->searchMessages(me, test::queryOf("in:anywhere"), 3));
    std::vector<std::pair<QString, QString>> shown;
    for (const FoundMessage& one : found)
        shown.emplace_back(one.message.remoteId, one.folder);
    EXPECT_EQ(shown, (std::vector<std::pair<QString, QString>>{
                         {"screened", "INBOX"}, {"snoozed", "SNOOZED"}, {"budget", "INBOX"}}));
    // Seven messages match, so the limit of 6 still cuts. The longer answer must begin with the
    // very hits of the shorter one, so a list can be extended by asking for more without entries
    // moving or repeating.
    const auto more = runTask(store->searchMessages(me, test::queryOf("in:anywhere"), 6));
    ASSERT_EQ(more.size(), 6u);
    EXPECT_TRUE(std::equal(found.begin(), found.end(), more.begin()));
}

// Shared by both suites below, so a store added here has to pass the general contract and the
// search language alike.
const auto everyStore = testing::Values(
    StoreMaker{"InMemory",
               [](test::TemporaryDatabase&) -> std::shared_ptr<MessageStore> {
                   return std::make_shared<InMemoryMessageStore>();
               }},
    StoreMaker{"Sql",
               [](test::TemporaryDatabase& database) -> std::shared_ptr<MessageStore> { return database.store(); }});

// GoogleTest appends this to the test name, which allows letters, digits and underscores and must
// be unique within the suite. Choose the names of new stores accordingly.
const auto storeName = [](const testing::TestParamInfo<StoreMaker>& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Stores, MessageStoreContract, everyStore, storeName);
// The derived fixture forms a suite of its own: it needs its own instantiation for its tests to
// run, and it does not run the tests of MessageStoreContract a second time.
INSTANTIATE_TEST_SUITE_P(Stores, SearchLanguageContract, everyStore, storeName);

}  // namespace
}  // namespace fenro
