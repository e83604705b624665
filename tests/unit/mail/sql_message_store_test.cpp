// Where the database store differs from the in-memory one, and what only it
// can get wrong.
#include "core/db/database_error.h"
#include "support/text_search.h"
#include "fakes/manual_clock.h"
#include "support/message_store_fixtures.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::message;
using test::runTask;

using test::day;
using test::me;
using test::other;

// Gives each test a fresh temporary database with two registered accounts. Registration has to
// come first, because data for an account the store does not know can be dropped without an error,
// as a test below shows.
struct SqlMessageStoreTest : testing::Test {
    void SetUp() override
    {
        runTask(store->registerAccount(me, QStringLiteral("imap_smtp")));
        runTask(store->registerAccount(other, QStringLiteral("gmail")));
    }

    // Reads a number straight from the tables, past the store's own methods. The lambda holds only
    // the pointer to the SQL text, which stays valid because runTask waits for the result before
    // returning.
    std::int64_t count(const char* sql)
    {
        return runTask(fixture.database->run([sql](SqliteConnection& connection) { return connection.queryInteger(sql); }));
    }

    test::TemporaryDatabase fixture;
    // Must be declared after fixture: members are initialised in order of declaration, and this
    // one is made from the database. It is also destroyed first.
    std::shared_ptr<SqlMessageStore> store = fixture.store();
};

TEST_F(SqlMessageStoreTest, SynchronisingAgainKeepsTheStarButResetsReadStateAndFolder)
{
    StoredMessage synced = message(me, "1", day);
    runTask(store->upsertMessage(synced));
    runTask(store->setMessageFlags(me, "1", {.isRead = true, .isStarred = true}));
    runTask(store->setFolder(me, "1", QStringLiteral("ARCHIVE")));

    // The same message as the server first reported it. Read state and folder follow the server
    // again, whereas the star set locally must survive.
    runTask(store->upsertMessage(synced));

    const auto inbox = runTask(store->messagesFor(me, 50));
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_TRUE(inbox[0].isStarred);
    EXPECT_FALSE(inbox[0].isRead);
    // Shows that the message was moved back and is not listed in both folders.
    EXPECT_TRUE(runTask(store->messagesIn(me, QStringLiteral("ARCHIVE"))).empty());
}

TEST_F(SqlMessageStoreTest, DeletingMessagesTakesTheirBodiesAndAttachments)
{
    // Both accounts hold a message with the id "1", so a deletion that matched on the remote id
    // without the account would also take the other account's data.
    for (const QString& account : {me, other}) {
        runTask(store->upsertMessage(message(account, "1", day)));
        runTask(store->saveBody(account, "1", QStringLiteral("text")));
        runTask(store->saveAttachments(account, "1", {MailAttachment{.id = "a", .filename = "a.txt"}}));
    }
    runTask(store->upsertMessage(message(me, "2", day)));
    runTask(store->saveBody(me, "2", QStringLiteral("text")));

    // Removes one message first, then the whole account, so that both ways of deleting are checked
    // for leftovers.
    runTask(store->removeMessage(me, "2"));
    EXPECT_EQ(runTask(store->bodyFor(me, "2")), std::nullopt);

    runTask(store->clearAccount(me));
    EXPECT_TRUE(runTask(store->messagesFor(me, 50)).empty());
    EXPECT_EQ(runTask(store->bodyFor(me, "1")), std::nullopt);
    EXPECT_TRUE(runTask(store->attachmentsFor(me, "1")).empty());
    // The second account's body and attachment are the control: clearing the first account must
    // not reach them.
    EXPECT_EQ(runTask(store->bodyFor(other, "1")), StoredBody{QStringLiteral("text")});
    EXPECT_EQ(runTask(store->attachmentsFor(other, "1")).size(), 1u);
}

TEST_F(SqlMessageStoreTest, SavingARuleForTheSameSenderReplacesItsAction)
{
    const SenderRule block{.type = RuleType::address, .normalizedValue = "x@y.org", .action = SenderAction::block};
    SenderRule accept = block;
    // Type and normalized value identify a rule, and the action is merely its content. Saving
    // accept over block therefore leaves one rule, not two that contradict each other.
    accept.action = SenderAction::accept;
    runTask(store->saveSenderRule(me, block));
    runTask(store->saveSenderRule(me, accept));
    EXPECT_EQ(runTask(store->senderRules(me)), std::vector<SenderRule>{accept});

    runTask(store->deleteSenderRule(me, block));  // the action is not compared
    EXPECT_TRUE(runTask(store->senderRules(me)).empty());
}

TEST_F(SqlMessageStoreTest, SnoozesAndSignaturesOfAnUnknownAccountAreDropped)
{
    const QString stranger = QStringLiteral("stranger@example.com");
    // Neither call may throw, although the account was never registered.
    runTask(store->setSnooze(stranger, "1", day));
    runTask(store->setSignature(stranger, QStringLiteral("sig")));
    // Asked for a day after the snooze time, so an empty answer cannot be explained by the snooze
    // not being due yet.
    EXPECT_TRUE(runTask(store->dueSnoozes(stranger, day.addDays(1))).empty());
    EXPECT_EQ(runTask(store->signatureOf(stranger)), std::nullopt);
}

TEST_F(SqlMessageStoreTest, SettingsRewritesKeepKeysTheyDoNotKnow)
{
    // Plants a key the store has no method for, written directly to the account's row.
    runTask(fixture.database->run([](SqliteConnection& connection) {
        connection.execute("UPDATE accounts SET settings_json = '{\"theme\":\"dark\"}' WHERE id = 'me@example.com'");
    }));
    runTask(store->setSnooze(me, "1", day));
    runTask(store->setSignature(me, QStringLiteral("<i>me</i>")));
    // Setting and clearing a snooze around the signature change gives each write a chance to
    // damage the settings.
    runTask(store->clearSnooze(me, "1"));
    const QString settings = runTask(fixture.database->run([](SqliteConnection& connection) {
        auto statement = connection.prepare("SELECT settings_json FROM accounts WHERE id = 'me@example.com'");
        statement.step();
        return statement.text(0);
    }));
    // Snoozes live in a table of their own and leave the settings alone.
    EXPECT_EQ(settings, QStringLiteral(R"({"theme":"dark","signatureHtml":"<i>me</i>"})"));
}

TEST_F(SqlMessageStoreTest, DuplicateAttachmentIdsFailAndKeepThePreviousList)
{
    runTask(store->upsertMessage(message(me, "1", day)));
    const MailAttachment kept{.id = "k", .filename = "kept.txt", .size = 1};
    runTask(store->saveAttachments(me, "1", {kept}));
    const MailAttachment twin{.id = "same", .filename = "twin.txt"};
    // Two attachments with one id make the save fail. The old list must still be there afterwards,
    // so replacing it has to be all or nothing: deleting it first and keeping that deletion would
    // lose "kept.txt".
    EXPECT_THROW(runTask(store->saveAttachments(me, "1", {twin, twin})), DatabaseError);
    EXPECT_EQ(runTask(store->attachmentsFor(me, "1")), std::vector<MailAttachment>{kept});
}

TEST_F(SqlMessageStoreTest, ASyncedChunkThatFailsPartWayStoresNoneOfIt)
{
    const MailAttachment twin{.id = "same", .filename = "twin.txt"};
    // The first message is valid and has a body; the second fails on its repeated attachment id.
    // The failure thus comes when there is already something to undo.
    const std::vector<SyncedMessage> chunk{
        SyncedMessage{.message = message(me, "1", day), .body = {QStringLiteral("first"), std::nullopt}},
        SyncedMessage{.message = message(me, "2", day), .attachments = {twin, twin}},
    };
    EXPECT_THROW(runTask(store->storeSyncedMessages(chunk)), DatabaseError);

    EXPECT_TRUE(runTask(store->messagesFor(me, 50)).empty());
    // The header, the body and the note for the search index are checked separately, as each has
    // its own table and a partial rollback could leave one behind.
    EXPECT_EQ(count("SELECT count(*) FROM message_bodies"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM message_search_backlog"), 0);
}

TEST_F(SqlMessageStoreTest, DraftDataThatIsNotAnObjectFailsTheListing)
{
    // A draft has to exist first, otherwise the update below would change no row and the listing
    // would have nothing to fail on.
    runTask(store->saveDraft(LocalDraft{.id = "d", .accountId = me, .updatedAt = day}));
    runTask(fixture.database->run(
        [](SqliteConnection& connection) { connection.execute("UPDATE drafts SET recipients_json = '[1]'"); }));
    EXPECT_THROW(runTask(store->draftsFor(me)), std::exception);
}

TEST_F(SqlMessageStoreTest, DraftFieldsThatAreMissingOrInvalidReadAsDefaults)
{
    runTask(store->saveDraft(LocalDraft{.id = "d", .accountId = me, .updatedAt = day}));
    runTask(fixture.database->run([](SqliteConnection& connection) {
        // Every value is valid JSON but unusable for its field: an unknown kind, a word for a
        // time, a string where a list belongs and a number for a flag. Unlike an array in place of
        // the whole object, these must not fail the listing.
        connection.execute("UPDATE drafts SET body = NULL, recipients_json ="
                           " '{\"kind\":\"telegram\",\"sendAfter\":\"soon\",\"to\":\"a@b\",\"includeSignature\":1}'");
    }));
    // Equal to the draft as first saved, so each damaged field has to read as if it had never been
    // set.
    const LocalDraft defaults{.id = "d", .accountId = me, .updatedAt = day};
    EXPECT_EQ(runTask(store->draftsFor(me)), std::vector<LocalDraft>{defaults});
}

TEST_F(SqlMessageStoreTest, PercentAndUnderscoreAreLiteralOnEveryPath)
{
    StoredMessage spaced = message(me, "spaced", day);
    spaced.subject = QStringLiteral("order 4711: save 50 off");
    // This local message hides the account constant of the same name. Its subject would match
    // "order_4711" and "50%off" if the underscore and the percent sign acted as SQL wildcards; so
    // would the one with spaces.
    StoredMessage other = message(me, "other", day.addSecs(1));
    other.subject = QStringLiteral("orderX4711 and 50Xoff");
    StoredMessage literal = message(me, "literal", day.addSecs(2));
    literal.subject = QStringLiteral("order_4711: save 50%off");
    for (const auto& stored : {spaced, other, literal})
        runTask(store->upsertMessage(stored));
    const auto check = [&](const char* stage) {
        // Only the literal message contains these characters, so each query must find exactly that
        // one. A bare "%" or "_" taken as a wildcard would return all three.
        for (const char* query : {"order_4711", "50%off", "%", "_"}) {
            SCOPED_TRACE(std::string(stage) + ": " + query);
            // Every search path is forced in turn, because the choice of path must never change
            // the result.
            for (const auto path : {messageSearch::SearchPath::planned, messageSearch::SearchPath::scan,
                                    messageSearch::SearchPath::index, messageSearch::SearchPath::walk}) {
                const auto found = runTask(test::textSearchBy(*store, path, me, QString::fromLatin1(query)));
                ASSERT_EQ(found.size(), 1u);
                EXPECT_EQ(found[0].remoteId, QStringLiteral("literal"));
            }
        }
    };
    // Run once while the messages still wait to be indexed and again after the catch-up, since the
    // same search then draws on different data.
    check("backlog");
    runTask(store->catchUpSearchIndex());
    check("indexed");
}

TEST_F(SqlMessageStoreTest, WritesOnlyNoteMessagesForTheSearchIndexUntilItCatchesUp)
{
    for (int i = 0; i < 450; ++i)
        runTask(store->upsertMessage(message(me, QString::number(i), day.addSecs(i))));
    runTask(store->saveBody(me, "7", QStringLiteral("body")));
    // Still 450 after the extra body: message 7 was already noted, and a message counts once
    // however often it is written.
    EXPECT_EQ(runTask(store->searchBacklog()), 450);

    runTask(store->catchUpSearchIndex());
    EXPECT_EQ(runTask(store->searchBacklog()), 0);
    // Counts the subjects whose number starts with 4: the number 4 itself, 40 to 49 and 400 to
    // 449, which is 1 + 10 + 50 = 61.
    EXPECT_EQ(count("SELECT count(*) FROM message_search WHERE message_search MATCH '\"t 4\"'"), 61);

    // Writing the same header again leaves the index alone; a changed one is noted.
    runTask(store->upsertMessage(message(me, "1", day.addSecs(1))));
    EXPECT_EQ(runTask(store->searchBacklog()), 0);
    StoredMessage renamed = message(me, "1", day.addSecs(1));
    renamed.subject = QStringLiteral("Renamed");
    runTask(store->upsertMessage(renamed));
    runTask(store->removeMessage(me, "2"));
    // One for the renamed message and one for the removed message, whose entry also has to leave
    // the index.
    EXPECT_EQ(runTask(store->searchBacklog()), 2);
}

TEST(SqlMessageStoreIndexing, IndexCatchesUpOnceWritingPauses)
{
    test::TemporaryDatabase fixture;
    auto clock = std::make_shared<test::ManualClock>();
    // Built by hand instead of through the fixture, so that the store waits on a clock the test
    // controls.
    SqlMessageStore store(fixture.database, clock);
    runTask(store.registerAccount(me, QStringLiteral("imap_smtp")));
    runTask(store.upsertMessage(message(me, "1", day)));
    clock->advance(std::chrono::milliseconds(400));
    runTask(store.saveBody(me, "1", QStringLiteral("text")));
    // 800 ms have passed since the first write but only 400 ms since the last one, so the catch-up
    // is not due.
    clock->advance(std::chrono::milliseconds(400));
    EXPECT_EQ(runTask(store.searchBacklog()), 1);  // each write restarts the wait

    // Completes 500 ms without a write, which is the pause that sets off the indexing.
    clock->advance(std::chrono::milliseconds(100));
    EXPECT_EQ(runTask(store.searchBacklog()), 0);  // queued behind the catch-up
    // With nothing left to index, no timer may stay armed.
    EXPECT_EQ(clock->activeTimerCount(), 0);
}

}  // namespace
}  // namespace fenro
