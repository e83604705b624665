/*
 * Checks how the encrypted mail database is created, upgraded, keyed and refused, using real
 * files. AppDatabase opens its file at the first operation and not on construction, so an upgrade
 * or a failure to open shows up in the first task that runs. The upgrade tests write data with the
 * current schema, strip by SQL what later versions added, lower user_version, and reopen the file
 * to make the migration run. Tests that must see a file without AppDatabase's upgrade or keying
 * release the database and use a SqliteConnection of their own.
 */
#include "core/db/app_schema.h"
#include "support/text_search.h"
#include "core/db/database_error.h"
#include "core/db/sqlite_connection.h"
#include "support/message_store_fixtures.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace fenro {
namespace {

using test::runTask;

using test::day;
using test::me;
using test::other;

// On a new or reopened fixture this call is also what opens, creates or upgrades the file, so it
// throws DatabaseError when that fails.
std::int64_t integerOf(AppDatabase& database, const char* sql)
{
    return runTask(database.run([sql](SqliteConnection& connection) { return connection.queryInteger(sql); }));
}

// Accepts several statements separated by semicolons, which the upgrade tests depend on. The task
// keeps just the pointer; that is enough because runTask waits for the task before the caller's
// text can go away.
void execute(AppDatabase& database, const char* sql)
{
    runTask(database.run([sql](SqliteConnection& connection) { connection.execute(sql); }));
}

std::vector<QString> tableNames(AppDatabase& database)
{
    return runTask(database.run([](SqliteConnection& connection) {
        // The first pattern leaves out the full-text index, the helper tables SQLite keeps for it
        // and the backlog; the second leaves out SQLite's internal tables. Ordering by rowid gives
        // the order of creation in a new file.
        auto statement = connection.prepare(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'message_search%'"
            " AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
        std::vector<QString> names;
        while (statement.step())
            names.push_back(statement.text(0));
        return names;
    }));
}

TEST(AppDatabase, CreatingTheObjectTouchesNoFile)
{
    test::TemporaryDatabase fixture;
    EXPECT_FALSE(QFile::exists(fixture.path));
}

TEST(AppDatabase, NewFileHasTheCurrentVersionAndEveryTableAndIsEncrypted)
{
    test::TemporaryDatabase fixture;
    EXPECT_EQ(integerOf(*fixture.database, "PRAGMA user_version"), appSchema::schemaVersion);
    EXPECT_EQ(tableNames(*fixture.database),
              (std::vector<QString>{"accounts", "mailboxes", "threads", "messages", "message_bodies", "attachments",
                                    "drafts", "sync_cursors", "pending_operations", "sender_rules", "ai_results",
                                    "contacts_cache", "app_settings", "snoozes", "mailing_lists",
                                    "left_mailing_lists"}));
    // Foreign keys are a setting of the connection, not of the file, so the question has to go to
    // the live connection.
    EXPECT_EQ(integerOf(*fixture.database, "PRAGMA foreign_keys"), 1);

    QFile file(fixture.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An unencrypted SQLite file begins with this text. SQLCipher puts a random salt in its place.
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));
}

TEST(AppDatabase, ForeignKeysAreEnforced)
{
    test::TemporaryDatabase fixture;
    auto store = fixture.store();
    runTask(store->registerAccount(me, QStringLiteral("imap_smtp")));
    runTask(store->upsertMessage(test::message(me, "1", std::nullopt)));
    // The body row refers to the message. Without it the DELETE below would have nothing to
    // violate.
    runTask(store->saveBody(me, "1", QStringLiteral("text")));

    EXPECT_THROW(execute(*fixture.database,
                         "INSERT INTO messages (id, account_id, mailbox_id, remote_id, from_address)"
                         " VALUES ('me@example.com/2', 'me@example.com', 'NOWHERE', '2', 'a@b')"),
                 DatabaseError);
    EXPECT_THROW(execute(*fixture.database, "DELETE FROM messages WHERE id = 'me@example.com/1'"), DatabaseError);
    // The first message made the inbox's mailbox row.
    EXPECT_EQ(integerOf(*fixture.database, "SELECT count(*) FROM mailboxes WHERE id = 'INBOX' AND role = 'inbox'"
                                           " AND account_id = 'me@example.com'"),
              1);
}

TEST(AppDatabase, DateTimesAreStoredAsWholeSeconds)
{
    test::TemporaryDatabase fixture;
    auto store = fixture.store();
    runTask(store->registerAccount(me, QStringLiteral("imap_smtp")));
    // The 789 milliseconds tell cutting from rounding: 9:00:05.789 must come back as 9:00:05,
    // where rounding would give 9:00:06.
    const QDateTime sent(QDate(2026, 3, 14), QTime(9, 0, 5, 789));
    runTask(store->upsertMessage(test::message(me, "1", sent)));

    EXPECT_EQ(runTask(store->messagesFor(me, 1)).at(0).sentAt, QDateTime(QDate(2026, 3, 14), QTime(9, 0, 5)));
    EXPECT_EQ(integerOf(*fixture.database, "SELECT sent_at FROM messages"), sent.toSecsSinceEpoch());
}

// One account with one message whose subject holds "quarterly".
StoredMessage storeQuarterlyNumbers(SqlMessageStore& store)
{
    // The account has to exist first, since a message row refers to it and foreign keys are
    // enforced.
    runTask(store.registerAccount(me, QStringLiteral("imap_smtp")));
    StoredMessage message = test::message(me, "1", QDateTime(QDate(2025, 1, 2), QTime(3, 4)));
    // Written with a capital while the tests search for "quarterly", so the matches also depend on
    // case being ignored.
    message.subject = QStringLiteral("Quarterly numbers");
    runTask(store.upsertMessage(message));
    return message;
}

TEST(AppDatabase, VersionOneFileGainsTheMessageIdColumnAndKeepsItsData)
{
    test::TemporaryDatabase fixture;
    auto store = fixture.store();
    // Kept to compare with what the upgraded file returns. In the SQL below, indexes and triggers
    // go before the columns, because SQLite refuses to drop a column that one of them still uses.
    const StoredMessage old = storeQuarterlyNumbers(*store);
    // Turn the file into what the previous version wrote.
    execute(*fixture.database,
            "DROP TABLE message_search; DROP TABLE message_search_backlog;"
            " DROP TRIGGER message_search_on_insert; DROP TRIGGER message_search_on_update;"
            " DROP TRIGGER message_search_on_delete; DROP TRIGGER message_search_on_body_insert;"
            " DROP TRIGGER message_search_on_body_update; DROP TRIGGER message_search_on_body_delete;"
            " DROP INDEX messages_by_folder; DROP INDEX messages_by_screening; DROP INDEX messages_by_thread;"
            " DROP INDEX messages_starred; DROP INDEX messages_by_message_id;"
            " ALTER TABLE messages DROP COLUMN rfc_message_id; ALTER TABLE messages DROP COLUMN to_addresses;"
            " ALTER TABLE messages DROP COLUMN cc_addresses; DROP TABLE snoozes;"
            " ALTER TABLE accounts DROP COLUMN connected_at; DROP TABLE mailing_lists;"
            " DROP TABLE left_mailing_lists; PRAGMA user_version = 1;");
    // The migration runs when a file is opened, so the file has to be closed and opened again. The
    // store is let go first and made anew for the reopened database.
    store.reset();
    fixture.reopen();
    store = fixture.store();

    EXPECT_EQ(integerOf(*fixture.database, "PRAGMA user_version"), appSchema::schemaVersion);
    // The new column has no value to take over for old rows, so the one message carries NULL
    // there.
    EXPECT_EQ(integerOf(*fixture.database, "SELECT count(*) FROM messages WHERE rfc_message_id IS NULL"), 1);
    EXPECT_EQ(runTask(store->messagesFor(me, 50)), std::vector<StoredMessage>{old});
    // The message has to be found before the index is caught up as well. After catching up, the
    // index path is asked on its own, so a hit there proves that the message was indexed.
    EXPECT_EQ(runTask(test::textSearch(*store, me, QStringLiteral("quarterly"))), std::vector<StoredMessage>{old});
    runTask(store->catchUpSearchIndex());
    EXPECT_EQ(runTask(test::textSearchBy(*store, messageSearch::SearchPath::index, me, QStringLiteral("quarterly"))),
              std::vector<StoredMessage>{old});
}

// An index of the earlier form, with positions, is rebuilt from scratch: every
// message goes back into the backlog, so search keeps finding it meanwhile.
TEST(AppDatabase, SearchIndexWithPositionsIsRebuilt)
{
    test::TemporaryDatabase fixture;
    auto store = fixture.store();
    const StoredMessage old = storeQuarterlyNumbers(*store);
    // Empties the backlog, so that the one entry counted after reopening can come from the rebuild
    // alone.
    runTask(store->catchUpSearchIndex());
    // Here user_version is left as it is, so the rebuild has to follow from the form of the index
    // table and not from the version number. In fts5, detail = 'full' is the setting that stores
    // positions.
    execute(*fixture.database,
            "DROP TABLE message_search;"
            " CREATE VIRTUAL TABLE message_search USING fts5 (from_address, from_display, subject, preview,"
            " plain_text, tokenize = 'trigram case_sensitive 1', content = '', contentless_delete = 1,"
            " detail = 'full');");
    store.reset();
    fixture.reopen();
    store = fixture.store();

    EXPECT_EQ(runTask(store->searchBacklog()), 1);
    EXPECT_EQ(runTask(test::textSearch(*store, me, QStringLiteral("quarterly"))), std::vector<StoredMessage>{old});
    runTask(store->catchUpSearchIndex());
    EXPECT_EQ(runTask(test::textSearchBy(*store, messageSearch::SearchPath::index, me, QStringLiteral("quarterly"))),
              std::vector<StoredMessage>{old});
}

// An account of a file written before connect moments were kept counts as
// connected when it was registered, so that its older mail, still to come,
// is not screened as new.
TEST(AppDatabase, VersionSixAccountsCountAsConnectedWhenRegistered)
{
    test::TemporaryDatabase fixture;
    auto store = fixture.store();
    runTask(store->registerAccount(me, QStringLiteral("imap_smtp")));
    // Sets created_at to a fixed moment, so the connect time filled in by the upgrade can be
    // recognised as coming from it.
    execute(*fixture.database,
            "ALTER TABLE accounts DROP COLUMN connected_at; UPDATE accounts SET created_at = 1700000000;"
            " DROP TABLE mailing_lists; DROP TABLE left_mailing_lists; PRAGMA user_version = 6;");
    store.reset();
    fixture.reopen();
    store = fixture.store();

    EXPECT_EQ(runTask(store->connectedAt(me)), QDateTime::fromSecsSinceEpoch(1700000000));
    // A connect moment that is already known stays: marking the account at 1800000000 leaves
    // 1700000000 in place.
    runTask(store->markConnected(me, QDateTime::fromSecsSinceEpoch(1800000000)));
    EXPECT_EQ(runTask(store->connectedAt(me)), QDateTime::fromSecsSinceEpoch(1700000000));
}

// Turns a current file into what version 3 wrote: no recipients, and an
// index without columns for them.
constexpr const char* toVersionThree =
    "DROP TRIGGER message_search_on_update; DROP TABLE message_search;"
    " ALTER TABLE messages DROP COLUMN to_addresses; ALTER TABLE messages DROP COLUMN cc_addresses;"
    " ALTER TABLE accounts DROP COLUMN connected_at;"
    " CREATE VIRTUAL TABLE message_search USING fts5 (from_address, from_display, subject, preview,"
    " plain_text, tokenize = 'trigram case_sensitive 1', content = '', contentless_delete = 1,"
    " detail = 'none');"
    " CREATE TRIGGER message_search_on_update AFTER UPDATE OF from_address, from_display, subject, preview"
    " ON messages BEGIN INSERT INTO message_search_backlog (message_rowid) SELECT new.rowid"
    " WHERE NOT EXISTS (SELECT 1 FROM message_search_backlog WHERE message_rowid = new.rowid); END;"
    " DROP TABLE mailing_lists; DROP TABLE left_mailing_lists; PRAGMA user_version = 3;";

// A file as version 3 wrote it gains indexed recipients, and a later change
// of recipients reaches the index.
TEST(AppDatabase, VersionThreeFileGainsIndexedRecipients)
{
    test::TemporaryDatabase fixture;
    auto store = fixture.store();
    StoredMessage old = storeQuarterlyNumbers(*store);
    runTask(store->catchUpSearchIndex());
    execute(*fixture.database, toVersionThree);
    store.reset();
    fixture.reopen();
    store = fixture.store();

    EXPECT_EQ(integerOf(*fixture.database, "PRAGMA user_version"), appSchema::schemaVersion);
    EXPECT_EQ(runTask(store->messagesFor(me, 50)), std::vector<StoredMessage>{old});
    // Clears the backlog left by the upgrade, so the count of 1 below is due to the changed
    // recipients. The version 3 trigger did not watch those columns, so the count also shows that
    // the upgrade replaced it.
    runTask(store->catchUpSearchIndex());
    old.to = {QStringLiteral("carol@corp.test")};
    runTask(store->upsertMessage(old));
    EXPECT_EQ(runTask(store->searchBacklog()), 1);
    runTask(store->catchUpSearchIndex());
    // Asks the index path alone, and for a recipient, so the hit has to come from the newly
    // indexed column.
    EXPECT_EQ(runTask(test::textSearchBy(*store, messageSearch::SearchPath::index, me, QStringLiteral("to:carol"))),
              std::vector<StoredMessage>{old});
}

// A file as version 7 wrote it, without the mailing-list tables, gains them
// and keeps its mail.
TEST(AppDatabase, VersionSevenFileGainsTheMailingListTables)
{
    test::TemporaryDatabase fixture;
    auto store = fixture.store();
    const StoredMessage old = storeQuarterlyNumbers(*store);
    // These two tables are all that is removed; the rest of the schema stays as the current
    // version made it.
    execute(*fixture.database, "DROP TABLE mailing_lists; DROP TABLE left_mailing_lists; PRAGMA user_version = 7;");
    store.reset();
    fixture.reopen();
    store = fixture.store();

    EXPECT_EQ(integerOf(*fixture.database, "PRAGMA user_version"), appSchema::schemaVersion);
    EXPECT_EQ(runTask(store->messagesFor(me, 50)), std::vector<StoredMessage>{old});
    // Writing and reading a row shows that the new tables work with the store, beyond merely being
    // present.
    runTask(store->noteListLeft(me, QStringLiteral("weekly.lists.example"), day));
    EXPECT_EQ(runTask(store->listLeftAt(me, QStringLiteral("weekly.lists.example"))), day);
}

// The test key as SQLCipher's raw key text, which new files are keyed with.
QString rawTestKey()
{
    // SQLCipher uses a key written as x'…' with 64 hex digits as the key itself and skips deriving
    // one from a passphrase. The test key is base64url text for 32 bytes, which gives those 64
    // digits.
    const QByteArray bytes = QByteArray::fromBase64(test::testDatabaseKey.toLatin1(), QByteArray::Base64UrlEncoding);
    return QStringLiteral("x'") + QString::fromLatin1(bytes.toHex()) + QLatin1Char('\'');
}

// A file as version 2 wrote it: no snooze table, and each account's wake
// times in its settings object under "_snoozes", as local ISO-8601 text.
class VersionTwoSnoozes : public testing::Test {
protected:
    // Writes the file and reopens it; `alsoRun` is SQL run on the file before.
    void writeVersionTwoFile(const char* alsoRun = "")
    {
        const auto iso = [](const QDateTime& time) { return time.toString(Qt::ISODateWithMs); };
        // Snoozes for the first account are listed late, exact, early, which is neither by time
        // nor by name, so a kept order can be recognised. Two entries have no readable time,
        // "soon" and the number 5. The second account has a wake time with milliseconds, and the
        // third has settings that are not JSON.
        settingsBefore = {
            {me, QStringLiteral(R"({"theme":"dark","_snoozes":{"late":"%1","exact":"%2","early":"%3",)"
                                R"("unreadable":"soon","number":5},"signatureHtml":"<i>me</i>"})")
                     .arg(iso(day.addDays(1)), iso(day), iso(day.addSecs(-60)))},
            {other, QStringLiteral(R"({"_snoozes":{"half":"%1"}})").arg(iso(day.addMSecs(500)))},
            {third, QStringLiteral("not an object")},
        };
        auto store = fixture.store();
        // Registers the accounts in list order, so reading them back by rowid lines up with
        // settingsBefore.
        for (const auto& [account, settings] : settingsBefore)
            runTask(store->registerAccount(account, QStringLiteral("imap_smtp")));
        runTask(fixture.database->run([settings = settingsBefore, alsoRun](SqliteConnection& connection) {
            // Writes the settings text straight into the column, so the file holds exactly these
            // characters.
            auto update = connection.prepare("UPDATE accounts SET settings_json = ?1 WHERE id = ?2");
            for (const auto& [account, text] : settings) {
                update.bind(1, text).bind(2, account).run();
                // A statement that has been stepped must be reset before SQLite accepts new
                // bindings for the next account.
                update.reset();
            }
            // Goes back by way of version 3; the next statement then removes the snooze table and
            // sets the final number, 2.
            connection.execute(toVersionThree);
            connection.execute("DROP TABLE snoozes; PRAGMA user_version = 2;");
            // Runs last, so a trigger created here does not fire on the settings updates above.
            connection.execute(alsoRun);
        }));
        store.reset();
        // Sets the database up again without running the upgrade yet. That happens in the test's
        // first operation, which is where a failing upgrade throws.
        fixture.reopen();
    }

    // Returns the stored text unparsed, so the comparisons also cover key order and text that is
    // not JSON.
    QString settingsOf(const QString& account)
    {
        return runTask(fixture.database->run([account](SqliteConnection& connection) {
            auto statement = connection.prepare("SELECT settings_json FROM accounts WHERE id = ?");
            statement.bind(1, account).step();
            return statement.text(0);
        }));
    }

    const QString third = QStringLiteral("third@example.com");
    std::vector<std::pair<QString, QString>> settingsBefore;
    test::TemporaryDatabase fixture;
};

TEST_F(VersionTwoSnoozes, MoveIntoTheirTableInOrderAndLeaveTheSettings)
{
    writeVersionTwoFile();
    auto store = fixture.store();
    // A snooze is due at its very wake time: "exact" equals `day` and is included, "early" lies 60
    // seconds before it, and "late" a day after.
    EXPECT_EQ(runTask(store->dueSnoozes(me, day)), (std::vector<QString>{"exact", "early"}));
    EXPECT_EQ(runTask(store->dueSnoozes(me, day.addYears(10))), (std::vector<QString>{"late", "exact", "early"}));
    // Wake times keep their milliseconds.
    EXPECT_TRUE(runTask(store->dueSnoozes(other, day)).empty());
    // Cut to whole seconds, as message dates are, "half" would already have been due at `day`,
    // where the check above expects nothing.
    EXPECT_EQ(runTask(store->dueSnoozes(other, day.addMSecs(500))), std::vector<QString>{"half"});
    // Entries without a readable wake time move too and still never come due.
    EXPECT_EQ(integerOf(*fixture.database, "SELECT count(*) FROM snoozes WHERE wake_at_ms IS NULL"), 2);
    // A snooze without a wake time can still be cleared by its id, which brings the count from 2
    // down to 1.
    runTask(store->clearSnooze(me, "unreadable"));
    EXPECT_EQ(integerOf(*fixture.database, "SELECT count(*) FROM snoozes WHERE wake_at_ms IS NULL"), 1);

    EXPECT_EQ(integerOf(*fixture.database, "PRAGMA user_version"), appSchema::schemaVersion);
    // Just the "_snoozes" member goes; the others keep their order and text. An object that held
    // nothing else becomes {}, and text that is not an object is left as it was without stopping
    // the upgrade.
    EXPECT_EQ(settingsOf(me), QStringLiteral(R"({"theme":"dark","signatureHtml":"<i>me</i>"})"));
    EXPECT_EQ(settingsOf(other), QStringLiteral("{}"));
    EXPECT_EQ(settingsOf(third), QStringLiteral("not an object"));
    EXPECT_EQ(runTask(store->signatureOf(me)), QStringLiteral("<i>me</i>"));
}

// The move is one transaction with the rest of the upgrade: when any part
// fails, the file keeps every snooze where it was, and opening it fails.
TEST_F(VersionTwoSnoozes, AMoveThatFailsPartWayLeavesTheFileAsItWas)
{
    // The trigger aborts the change to the second account's settings, so the failure comes while
    // the upgrade is under way.
    writeVersionTwoFile(
        "CREATE TRIGGER refuse_other AFTER UPDATE ON accounts WHEN new.id = 'other@example.com'"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(runTask(fixture.store()->dueSnoozes(me, day)), DatabaseError);
    fixture.database.reset();

    // A bare connection reads the file as it stands; going through AppDatabase would start the
    // upgrade again. The earlier connection is released first.
    SqliteConnection connection(fixture.path);
    connection.applyKey(rawTestKey());
    // Version 2, no snooze table and unchanged settings together show that every part was rolled
    // back, including the first account's.
    EXPECT_EQ(connection.queryInteger("PRAGMA user_version"), 2);
    EXPECT_EQ(connection.queryInteger("SELECT count(*) FROM sqlite_master WHERE name = 'snoozes'"), 0);
    auto settings = connection.prepare("SELECT settings_json FROM accounts ORDER BY rowid");
    for (const auto& [account, before] : settingsBefore) {
        ASSERT_TRUE(settings.step());
        EXPECT_EQ(settings.text(0), before) << account.toStdString();
    }
}

// New files are keyed with the raw 32 bytes the key text stands for; a file
// keyed with the key text itself, as earlier versions wrote it, still opens.
TEST(AppDatabase, FilesAreKeyedWithTheRawKeyAndOldPassphraseFilesStillOpen)
{
    // SQLCipher does not report a wrong key when it is set but at the first read of the file, so
    // the query is what decides. One account is expected, which a file created by mistake would
    // not have.
    const auto opensWith = [](const QString& path, const QString& key) {
        try {
            SqliteConnection connection(path);
            connection.applyKey(key);
            return connection.queryInteger("SELECT count(*) FROM accounts") == 1;
        } catch (const DatabaseError&) {
            return false;
        }
    };
    const QString rawKey = rawTestKey();

    test::TemporaryDatabase fresh;
    runTask(fresh.store()->registerAccount(me, QStringLiteral("imap_smtp")));
    // Closes the file, so that the checks below open it afresh with each key.
    fresh.database.reset();
    EXPECT_TRUE(opensWith(fresh.path, rawKey));
    EXPECT_FALSE(opensWith(fresh.path, test::testDatabaseKey));

    QTemporaryDir folder;
    const QString oldPath = folder.filePath(QStringLiteral("mail.db"));
    {
        // The block closes this connection before AppDatabase opens the same file. The schema is
        // made by calling migrate directly, because AppDatabase would key a new file with the raw
        // key.
        SqliteConnection connection(oldPath);
        connection.applyKey(test::testDatabaseKey);
        appSchema::migrate(connection);
        connection.execute("INSERT INTO accounts (id, email, provider_type) VALUES ('me', 'me', 'imap_smtp')");
    }
    auto database = AppDatabase::openFile(oldPath, test::testDatabaseKey);
    EXPECT_EQ(integerOf(*database, "SELECT count(*) FROM accounts"), 1);
    database.reset();
    // Opening an old file does not change its key: the passphrase still works afterwards.
    EXPECT_TRUE(opensWith(oldPath, test::testDatabaseKey));
}

TEST(SqliteConnection, AWriteWaitsForAnotherConnectionsWriteInsteadOfFailingBusy)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shared.db"));
    SqliteConnection holder(path);
    holder.execute("CREATE TABLE t (x INTEGER)");
    // IMMEDIATE takes the write lock at once, so it is surely held when the second connection
    // tries to write.
    holder.execute("BEGIN IMMEDIATE");
    holder.execute("INSERT INTO t VALUES (1)");
    // The other writer (another process in real use) ends its transaction a
    // moment after this one starts waiting.
    std::thread otherWriter([&holder] {
        // Holds the lock for 300 ms, which the second writer has to sit out. From here on this
        // thread alone uses the holder connection.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.execute("COMMIT");
    });
    SqliteConnection waiter(path);
    EXPECT_NO_THROW(waiter.execute("INSERT INTO t VALUES (2)"));
    // The thread refers to a local connection, so it has to end before the test does. The count of
    // 2 then shows that both writes were kept.
    otherWriter.join();
    EXPECT_EQ(waiter.queryInteger("SELECT count(*) FROM t"), 2);
}

TEST(AppDatabase, NewerSchemaVersionIsRefusedAndLeftAlone)
{
    test::TemporaryDatabase fixture;
    // One above the current version stands for a file from a newer program. Reopening it does not
    // throw yet; the first query does.
    execute(*fixture.database, ("PRAGMA user_version = " + std::to_string(appSchema::schemaVersion + 1)).c_str());
    fixture.reopen();
    EXPECT_THROW(integerOf(*fixture.database, "SELECT count(*) FROM messages"), DatabaseError);
}

// A file that cannot be decrypted makes every operation fail with SQLite's
// error, and the file is never rewritten.
TEST(AppDatabase, UndecryptableFilesFailEveryOperationAndStayUntouched)
{
    struct Case {
        const char* name;
        std::function<void(test::TemporaryDatabase&)> spoil;
    };
    const std::vector<Case> cases{
        {"wrong key",
         [](test::TemporaryDatabase& fixture) {
             // Makes a valid file under the right key first, then reopens it with a different one.
             runTask(fixture.store()->registerAccount(me, QStringLiteral("gmail")));
             fixture.reopen(QStringLiteral("another-key-another-key-another-key-another="));
         }},
        {"garbage file",
         [](test::TemporaryDatabase& fixture) {
             QFile file(fixture.path);
             // The fixture has not touched its path yet, so the garbage is in place before the
             // database first opens it.
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(8192, 'x'));
         }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        test::TemporaryDatabase fixture;
        spoil(fixture);
        // Leaves the database file on its own, with no write-ahead log beside it to take part in
        // the opening.
        QFile::remove(fixture.path + QStringLiteral("-wal"));
        QFile file(fixture.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        auto store = fixture.store();
        // Tries twice because the failure must repeat: a failed opening may not leave the database
        // looking usable to the next operation.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                runTask(store->accountIds());
                FAIL() << "opening must fail";
            } catch (const DatabaseError& error) {
                EXPECT_STREQ(error.what(), "file is not a database");
            }
        }
        // A write is refused as well, and the bytes are then compared with those read before any
        // attempt.
        EXPECT_THROW(runTask(store->upsertMessage(test::message(me, "1", std::nullopt))), DatabaseError);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

// Every text stored in any table, decrypted.
QString everyStoredText(AppDatabase& database)
{
    return runTask(database.run([](SqliteConnection& connection) {
        auto tables = connection.prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
        QString all;
        while (tables.step()) {
            // Quotes the table name, which comes from the schema. The schema also lists the helper
            // tables of the full-text index, so their contents are searched too.
            const QByteArray sql = "SELECT * FROM \"" + tables.text(0).toUtf8() + "\"";
            auto rows = connection.prepare(sql.constData());
            while (rows.step()) {
                // Reads each column as text and counts NULL as empty. The line break after each
                // value keeps neighbours from joining into a false match.
                for (int column = 0; column < rows.columnCount(); ++column)
                    all += rows.optionalText(column).value_or(QString()) + QLatin1Char('\n');
            }
        }
        return all;
    }));
}

TEST(AppDatabase, NoSecretAndNoPlainTextReachTheFile)
{
    test::TemporaryDatabase fixture;
    auto store = fixture.store();
    runTask(store->registerAccount(me, QStringLiteral("imap_smtp")));
    StoredMessage stored = test::message(me, "1", std::nullopt);
    stored.subject = QStringLiteral("Unmistakable plain subject");
    runTask(store->upsertMessage(stored));
    runTask(store->saveBody(me, "1", QStringLiteral("Unmistakable plain body")));
    runTask(store->saveCursor(me, QStringLiteral("INBOX"), SyncCursorData{nlohmann::ordered_json{{"highestUid", 9}}}));
    runTask(store->saveDraft(LocalDraft{.id = "d", .accountId = me, .body = "draft", .updatedAt = QDateTime::currentDateTime()}));
    // Puts the message's words through the search index too, so the file check covers the index
    // tables as well as the messages.
    runTask(store->catchUpSearchIndex());

    // Shows first that the body really was stored and can be read with the key. Otherwise its
    // absence from the raw bytes would prove nothing.
    const QString decrypted = everyStoredText(*fixture.database);
    EXPECT_TRUE(decrypted.contains(QStringLiteral("Unmistakable plain body")));
    EXPECT_FALSE(decrypted.contains(test::testDatabaseKey));

    // Closes the database, so that what was written is in the files before they are read.
    store.reset();
    fixture.database.reset();
    // The write-ahead log may hold pages not yet copied into the main file, so it is checked too.
    // SQLite usually removes it when the last connection closes, and a file that cannot be opened
    // is skipped.
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        QFile file(fixture.path + suffix);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray raw = file.readAll();
        // One word is enough here, as both the subject and the body begin with it.
        EXPECT_FALSE(raw.contains("Unmistakable")) << suffix.toStdString();
        EXPECT_FALSE(raw.contains(test::testDatabaseKey.toLatin1())) << suffix.toStdString();
    }
}

}  // namespace
}  // namespace fenro
