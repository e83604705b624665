/*
 * Runs the in-memory mail store through its asynchronous calls, finishing each task with runTask
 * before the next statement. Messages are built by dated(), written by put() and read back as id
 * lists through ids(), so one comparison checks both which messages come back and their order.
 * GoogleTest constructs a new fixture for each test, so each starts with an empty store. Where a
 * rule depends on order, the data is arranged so that a wrong sort key or a missing filter gives a
 * different list.
 */
#include "mail/sync/in_memory_message_store.h"
#include "support/text_search.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

const QString account = "me@example.test";
// A fixed moment that the other dates are offset from, so no expectation depends on when the test
// runs.
const QDateTime base(QDate(2026, 3, 14), QTime(9, 0));

// The default state is accepted because text search passes over pending mail. The inbox listing
// does return pending mail, which the flag test relies on.
StoredMessage dated(QString id, std::optional<QDateTime> sentAt, QString state = "accepted")
{
    return StoredMessage{.accountId = account, .remoteId = id, .fromAddress = "sender@example.test",
                         .sentAt = sentAt, .screeningState = state};
}

// Keeps the listing's order and any duplicates, so comparing the result also catches a wrong sort
// or a message returned twice.
std::vector<QString> ids(const std::vector<StoredMessage>& messages)
{
    std::vector<QString> result;
    for (const auto& message : messages)
        result.push_back(message.remoteId);
    return result;
}

class InMemoryMessageStoreTest : public testing::Test {
protected:
    void put(StoredMessage message) { runTask(store.upsertMessage(std::move(message))); }

    InMemoryMessageStore store;
};

TEST_F(InMemoryMessageStoreTest, InboxListingIsNewestFirstWithUndatedLastAndHonoursTheLimit)
{
    // A date before 1970 separates two readings of a missing date: counted as the epoch, "undated"
    // would come before "old"; sorted last, it comes after.
    const QDateTime before1970(QDate(1960, 1, 1), QTime(12, 0));
    put(dated("undated", std::nullopt));
    put(dated("old", before1970));
    put(dated("new", base));
    put(dated("mid", base.addDays(-1)));
    // Dated one day after "new", so it would head the inbox list if the folder were ignored.
    put(dated("archived", base.addDays(1)));
    runTask(store.setFolder(account, "archived", "ARCHIVE"));

    EXPECT_EQ(ids(runTask(store.messagesFor(account, 50))), (std::vector<QString>{"new", "mid", "old", "undated"}));
    // The limit applies after sorting. The first two messages written were "undated" and "old",
    // yet a limit of 2 gives "new" and "mid".
    EXPECT_EQ(ids(runTask(store.messagesFor(account, 2))), (std::vector<QString>{"new", "mid"}));
    EXPECT_TRUE(runTask(store.messagesFor(account, 0)).empty());
    // A negative limit gives an empty list, not an unlimited one.
    EXPECT_TRUE(runTask(store.messagesFor(account, -1)).empty());
    EXPECT_TRUE(runTask(store.messagesFor("other@example.test", 50)).empty());
}

// Unlike the inbox listing, these two place an undated message at 1970: after "new" from 2026 but
// before "old" from 1960. The starred listing also reaches into TRASH.
TEST_F(InMemoryMessageStoreTest, FolderAndStarredListingsTakeAMissingDateAsTheEpoch)
{
    const QDateTime before1970(QDate(1960, 1, 1), QTime(12, 0));
    for (const auto& [id, sentAt] : std::vector<std::pair<QString, std::optional<QDateTime>>>{
             {"undated", std::nullopt}, {"old", before1970}, {"new", base}}) {
        auto message = dated(id, sentAt);
        message.isStarred = true;
        put(message);
        runTask(store.setFolder(account, id, "TRASH"));
    }
    const std::vector<QString> expected{"new", "undated", "old"};
    EXPECT_EQ(ids(runTask(store.messagesIn(account, "TRASH"))), expected);
    EXPECT_EQ(ids(runTask(store.starredMessages(account))), expected);
    // Each message was moved to TRASH, so the inbox listing has nothing left.
    EXPECT_TRUE(runTask(store.messagesFor(account, 50)).empty());
}

TEST_F(InMemoryMessageStoreTest, ThreadIsOldestFirst)
{
    // Written in the order c, a, b with day offsets 2, 0, 1, so neither the order of writing nor
    // its reverse gives the expected a, b, c.
    for (auto [id, days] : {std::pair{"c", 2}, std::pair{"a", 0}, std::pair{"b", 1}}) {
        auto message = dated(id, base.addDays(days));
        message.threadId = "t1";
        put(message);
    }
    // Has no thread id, so it must stay out of the "t1" conversation although it shares account
    // and date with "a".
    put(dated("elsewhere", base));
    EXPECT_EQ(ids(test::messagesOf(runTask(store.messagesInThread(account, "t1")))),
              (std::vector<QString>{"a", "b", "c"}));
}

// A message that is downloaded again must not jump back to the inbox. The second write carries no
// folder; the new subject proves that it replaced the stored fields while the folder stayed.
TEST_F(InMemoryMessageStoreTest, RewritingAMessageKeepsItsFolder)
{
    put(dated("m1", base));
    runTask(store.setFolder(account, "m1", "ARCHIVE"));
    auto again = dated("m1", base);
    again.subject = "updated";
    put(again);

    const auto archived = runTask(store.messagesIn(account, "ARCHIVE"));
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(archived[0].subject, QString("updated"));
    EXPECT_TRUE(runTask(store.messagesFor(account, 50)).empty());
}

TEST_F(InMemoryMessageStoreTest, FlagChangesTouchOnlyTheGivenFieldsOfAStoredMessage)
{
    auto message = dated("m1", base, "pending");
    message.rfcMessageId = "<m1@example.test>";
    message.isStarred = true;
    put(message);

    // Fields left unset in the change mean "leave as is"; a value that is set, even false, is
    // written.
    runTask(store.setMessageFlags(account, "m1", {.isRead = true}));
    // An unknown id neither throws nor creates a message, which the size check below confirms.
    runTask(store.setMessageFlags(account, "missing", {.isRead = true}));

    auto stored = runTask(store.messagesFor(account, 50));
    ASSERT_EQ(stored.size(), 1u);
    message.isRead = true;
    // Comparing the whole message catches a change to a field that was not named, such as the star
    // or the pending state.
    EXPECT_EQ(stored[0], message);

    // Here false is a given value and clears the star, while the unset isRead keeps the true from
    // the first change.
    runTask(store.setMessageFlags(account, "m1", {.isStarred = false, .screeningState = QString("accepted")}));
    stored = runTask(store.messagesFor(account, 50));
    EXPECT_TRUE(stored[0].isRead);
    EXPECT_FALSE(stored[0].isStarred);
    EXPECT_EQ(stored[0].screeningState, "accepted");
}

TEST_F(InMemoryMessageStoreTest, SearchFoldsCaseCoversBodiesAndOnlyAcceptedMail)
{
    auto fromBoss = dated("boss", base.addDays(-2));
    fromBoss.fromAddress = "boss@corp.example";
    put(fromBoss);
    auto withBody = dated("body", base.addDays(-1));
    withBody.subject = "Lunch";
    put(withBody);
    // The searched words occur just in the body, since the subject is "Lunch". Moving the message
    // to ARCHIVE shows that search looks beyond the inbox.
    runTask(store.saveBody(account, "body", QString("The Quarterly REPORT is attached")));
    runTask(store.setFolder(account, "body", "ARCHIVE"));
    auto screened = dated("screened", base, "pending");
    // The newest message and a match by subject, so it would lead the results for "quarterly
    // report" if pending mail were searched.
    screened.subject = "quarterly report";
    put(screened);

    struct Case {
        QString query;
        std::vector<QString> expected;
    };
    // The cases cover the sender address, body text with blanks around the query, the subject, and
    // a query without a match. Upper and lower case differ between query and stored text in the
    // first three.
    for (const auto& [query, expected] : std::vector<Case>{
             {"BOSS@Corp", {"boss"}},
             {"  quarterly report ", {"body"}},
             {"lunch", {"body"}},
             {"nothing like this", {}},
         }) {
        EXPECT_EQ(ids(runTask(test::textSearch(store, account, query))), expected) << query.toStdString();
    }
}

TEST_F(InMemoryMessageStoreTest, SearchReturnsTheNewestFiftyMatches)
{
    for (int i = 0; i < 60; ++i) {
        auto message = dated(QString::number(i), base.addSecs(i));
        message.subject = "weekly digest";
        put(message);
    }
    // Matches "sender@" as well but counts as oldest, so it falls outside the fifty.
    put(dated("undated", std::nullopt));
    const auto found = runTask(test::textSearch(store, account, "sender@"));
    ASSERT_EQ(found.size(), 50u);
    EXPECT_EQ(found.front().remoteId, "59");
    // Offsets run from 0 to 59 seconds, so the fifty newest are 59 down to 10.
    EXPECT_EQ(found.back().remoteId, "10");
}

TEST_F(InMemoryMessageStoreTest, SnoozesWakeAtTheirExactTimeInInsertionOrder)
{
    runTask(store.setSnooze(account, "later", base.addSecs(60)));
    runTask(store.setSnooze(account, "exact", base));
    runTask(store.setSnooze(account, "earlier", base.addSecs(-60)));
    runTask(store.setSnooze(account, "later", base.addSecs(-1)));  // moved earlier, keeps its place

    // A snooze due exactly at the asked time is included. Sorted by wake time the list would be
    // earlier (-60 s), later (-1 s), exact (0 s); the expected order is that of the first
    // insertion.
    EXPECT_EQ(runTask(store.dueSnoozes(account, base)), (std::vector<QString>{"later", "exact", "earlier"}));
    runTask(store.clearSnooze(account, "exact"));
    EXPECT_EQ(runTask(store.dueSnoozes(account, base)), (std::vector<QString>{"later", "earlier"}));
    // Two minutes before base is earlier than the earliest wake time of -60 s, so nothing is due.
    EXPECT_TRUE(runTask(store.dueSnoozes(account, base.addSecs(-120))).empty());
}

TEST_F(InMemoryMessageStoreTest, ClearingAnAccountDropsMessagesButKeepsEverythingElse)
{
    put(dated("m1", base));
    runTask(store.saveBody(account, "m1", QString("text"), QString("<p>text</p>")));
    runTask(store.saveAttachments(account, "m1", {MailAttachment{"att1", "a.pdf", QString("application/pdf"), 10}}));
    runTask(store.setFolder(account, "m1", "ARCHIVE"));

    runTask(store.clearAccount(account));

    EXPECT_TRUE(runTask(store.messagesIn(account, "ARCHIVE")).empty());
    EXPECT_EQ(runTask(store.bodyFor(account, "m1")), (StoredBody{QString("text"), QString("<p>text</p>")}));
    EXPECT_EQ(runTask(store.attachmentsFor(account, "m1")).size(), 1u);
    // Writing the message again puts it back in ARCHIVE, because the folder assignment is kept
    // apart from the message and outlives the clearing.
    put(dated("m1", base));
    EXPECT_EQ(ids(runTask(store.messagesIn(account, "ARCHIVE"))), std::vector<QString>{"m1"});
}

TEST_F(InMemoryMessageStoreTest, AccountsKeepFirstRegistrationOrder)
{
    runTask(store.registerAccount("b@example.test", "imap_smtp"));
    runTask(store.registerAccount("a@example.test", "gmail"));
    // Registering a known account again replaces its provider type but not its position, and "b"
    // before "a" shows that the list is not alphabetical.
    runTask(store.registerAccount("b@example.test", "microsoft"));

    EXPECT_EQ(runTask(store.accountIds()), (std::vector<QString>{"b@example.test", "a@example.test"}));
    EXPECT_EQ(runTask(store.providerTypeOf("b@example.test")), QString("microsoft"));
    EXPECT_FALSE(runTask(store.providerTypeOf("c@example.test")).has_value());
}

TEST_F(InMemoryMessageStoreTest, DraftsAreNewestChangeFirstAndFilterByStatus)
{
    auto draft = [](QString id, QString owner, QString status, int minutes) {
        // Offsets are given in minutes, so 5 becomes 300 seconds after base.
        return LocalDraft{.id = id, .accountId = owner, .status = status, .updatedAt = base.addSecs(minutes * 60)};
    };
    runTask(store.saveDraft(draft("old", account, "draft", 0)));
    runTask(store.saveDraft(draft("queued", account, "outbox", 5)));
    runTask(store.saveDraft(draft("new", account, "draft", 10)));
    runTask(store.saveDraft(draft("foreign", "other@example.test", "draft", 20)));

    auto draftIds = [](const std::vector<LocalDraft>& drafts) {
        std::vector<QString> result;
        for (const auto& d : drafts)
            result.push_back(d.id);
        return result;
    };
    // "foreign" has the latest change of the four and would come first if drafts were not filtered
    // by account.
    EXPECT_EQ(draftIds(runTask(store.draftsFor(account))), (std::vector<QString>{"new", "queued", "old"}));
    EXPECT_EQ(draftIds(runTask(store.draftsFor(account, QString("outbox")))), std::vector<QString>{"queued"});

    runTask(store.deleteDraft(account, "queued"));
    EXPECT_TRUE(runTask(store.draftsFor(account, QString("outbox"))).empty());
}

// Rules are not merged on saving, so the same block rule can be stored twice. Deletion removes
// both copies but compares the action too, so the accept rule for the same address stays.
TEST_F(InMemoryMessageStoreTest, DeletingARuleRemovesEveryCopyWithTheSameAction)
{
    const SenderRule block{RuleType::address, "spam@example.test", SenderAction::block, 0};
    const SenderRule accept{RuleType::address, "spam@example.test", SenderAction::accept, 0};
    runTask(store.saveSenderRule(account, block));
    runTask(store.saveSenderRule(account, accept));
    runTask(store.saveSenderRule(account, block));

    runTask(store.deleteSenderRule(account, block));
    EXPECT_EQ(runTask(store.senderRules(account)), std::vector<SenderRule>{accept});
}

TEST_F(InMemoryMessageStoreTest, BlankSignatureRemovesTheStoredOne)
{
    runTask(store.setSignature(account, QString("<b>Me</b>")));
    EXPECT_EQ(runTask(store.signatureOf(account)), QString("<b>Me</b>"));
    // Text made of nothing but blanks and line breaks counts as no signature.
    runTask(store.setSignature(account, QString("  \n ")));
    EXPECT_FALSE(runTask(store.signatureOf(account)).has_value());
    // Stores a value first, so that the nullopt on the next line has something to remove.
    runTask(store.setSignature(account, QString("x")));
    runTask(store.setSignature(account, std::nullopt));
    EXPECT_FALSE(runTask(store.signatureOf(account)).has_value());
}

TEST_F(InMemoryMessageStoreTest, CursorsAreKeptPerAccount)
{
    SyncCursorData cursor;
    cursor.values["uidValidity"] = 7;
    cursor.values["highestUid"] = 1200;
    runTask(store.saveCursor(account, "INBOX", cursor));
    EXPECT_EQ(runTask(store.cursorFor(account, "INBOX")), cursor);
    // The same cursor name under another account finds nothing, so two accounts cannot resume from
    // each other's position.
    EXPECT_FALSE(runTask(store.cursorFor("other@example.test", "INBOX")).has_value());
}

}  // namespace
}  // namespace fenro
