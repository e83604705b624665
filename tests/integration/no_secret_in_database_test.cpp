// An IMAP account connected end to end (settings in the keyring, mail from
// the Dovecot peer, the encrypted database) leaves no secret in the database:
// every table of the decrypted file is searched for the password and for the
// database key itself.
#include "core/db/app_database.h"
#include "core/native/keychain_secure_storage.h"
#include "core/storage/secure_store.h"
#include "core/storage/secure_store_keys.h"
#include "mail/imap/imap_smtp_provider.h"
#include "store/sql/sql_message_store.h"
#include "mail/sync/sync_service.h"
#include "support/mail_peers.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fenro {
namespace {

using test::runTask;

// The account's settings as the keyring holds them, password included.
QString settingsJson(const ImapConfig& config)
{
    // The key names must match those read in keyringSource. SMTP settings and the kinds of
    // security are not written, so a config that is read back has its defaults for them.
    return QString::fromStdString(nlohmann::ordered_json{{"email", config.email.toStdString()},
                                                         {"imapHost", config.imapHost.toStdString()},
                                                         {"imapPort", config.imapPort},
                                                         {"username", config.username.toStdString()},
                                                         {"password", config.password.toStdString()}}
                                      .dump());
}

// The returned function shares ownership of the secure store. Its body is a coroutine and uses the
// captured pointer from the function object, so that object must live until the task has finished.
// The account id is taken by value and is kept by the coroutine itself.
ImapConfigSource keyringSource(std::shared_ptr<SecureStore> secureStore)
{
    return [secureStore](QString accountId) -> QCoro::Task<std::optional<ImapConfig>> {
        const std::optional<QString> stored = co_await secureStore->read(secureKeys::imapConfig(accountId));
        // An account without an entry gives no config. An entry that is not valid JSON or lacks a
        // key throws instead, from parse() or at().
        if (!stored)
            co_return std::nullopt;
        const auto json = nlohmann::json::parse(stored->toStdString());
        co_return ImapConfig{.email = QString::fromStdString(json.at("email").get<std::string>()),
                             .imapHost = QString::fromStdString(json.at("imapHost").get<std::string>()),
                             .imapPort = json.at("imapPort").get<int>(),
                             .username = QString::fromStdString(json.at("username").get<std::string>()),
                             .password = QString::fromStdString(json.at("password").get<std::string>())};
    };
}

QByteArray arrivingMessage(int index)
{
    // arg() replaces every %1 at once, so index 2 gives "Hello 2", "Body 2" and a Message-ID of
    // its own. The scan below looks for "Body 2", which ties its search text to this template.
    return QStringLiteral("From: Sender %1 <sender%1@example.com>\r\nTo: me@fenro.test\r\nSubject: Hello %1\r\n"
                          "Message-ID: <secret-scan-%1@example.com>\r\n\r\nBody %1\r\n")
        .arg(index)
        .toUtf8();
}

// Every value of every table (the search index's own tables included), as text.
QStringList everyStoredValue(AppDatabase& database)
{
    return runTask(database.run([](SqliteConnection& connection) {
        std::vector<QString> tables;
        // The names are collected before a table is read. Asking the schema and not a fixed list
        // means that a table added later is searched as well.
        auto names = connection.prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
        while (names.step())
            tables.push_back(names.text(0));
        QStringList values;
        for (const QString& table : tables) {
            // Names from the schema itself, quoted as identifiers.
            const QString sql = QStringLiteral("SELECT * FROM \"%1\"").arg(QString(table).replace('"', "\"\""));
            auto rows = connection.prepare(sql.toUtf8().constData());
            while (rows.step()) {
                // The table name is put in front of the value, as "table:value", so that a match
                // in the failure output shows where it was found.
                for (int column = 0; column < rows.columnCount(); ++column)
                    values << table + QLatin1Char(':') + rows.text(column);
            }
        }
        return values;
    }));
}

TEST(NoSecretInDatabase, ASynchronisedImapAccountLeavesNoPasswordOrKeyInAnyTable)
{
    const auto peers = test::mailPeers();
    if (!peers || qEnvironmentVariableIsEmpty("FENRO_TEST_KEYRING"))
        GTEST_SKIP() << "Needs the mail peers and the test keyring (run scripts/test).";
    // The process id in the mailbox name keeps test processes that run side by side out of each
    // other's mail, on which the count of three below depends.
    const ImapConfig config = test::mailboxConfig(
        *peers, QStringLiteral("secret-scan-") + QString::number(QCoreApplication::applicationPid()));
    for (int index = 1; index <= 3; ++index)
        ASSERT_TRUE(test::MailboxProbe(config).append(arrivingMessage(index)));

    // A random service name separates this run's keyring entries from those of other runs and of
    // the application.
    auto secureStore = std::make_shared<SecureStore>(std::make_shared<KeychainSecureStorage>(
        QStringLiteral("Fenro tests ") + QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // The provider gets its settings from the keyring through keyringSource, so they have to be
    // stored before the synchronisation starts.
    runTask(secureStore->write(secureKeys::imapConfig(config.email), settingsJson(config)));
    // The same key opens the database and later serves as the text to search for.
    const QString databaseKey = runTask(secureStore->databaseKey());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mail.db"));
    auto database = AppDatabase::openFile(path, databaseKey);
    auto store = std::make_shared<SqlMessageStore>(database);
    runTask(store->registerAccount(config.email, QStringLiteral("imap_smtp")));
    auto provider =
        std::make_shared<ImapSmtpProvider>(config.email, imapSessionFactory(config.email, keyringSource(secureStore)));

    runTask(SyncService(store, provider, ScreeningEngine{}).syncAccount(config.email), std::chrono::minutes(2));
    // Fills the search index before the scan, so that its tables are searched with the mail text
    // in them and not empty.
    runTask(store->catchUpSearchIndex());

    ASSERT_EQ(runTask(store->messagesFor(config.email, 50)).size(), 3u);
    const QStringList values = everyStoredValue(*database);
    // Guards the two searches after it: a scan that read nothing would find no password either and
    // would pass without having shown anything.
    ASSERT_FALSE(values.filter(QStringLiteral("Body 2")).isEmpty()) << "the scan must see the synchronised mail";
    EXPECT_TRUE(values.filter(config.password).isEmpty()) << values.filter(config.password).join('\n').toStdString();
    EXPECT_TRUE(values.filter(databaseKey).isEmpty());
    database.reset();
    // The write-ahead log can hold pages that are not yet in the main file, so it is searched too.
    // It may be absent, in which case the loop moves on.
    for (const QString& name : {path, path + QStringLiteral("-wal")}) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(config.password.toUtf8())) << name.toStdString();
        // The scan through the open database did find this text, so its absence from the raw bytes
        // shows that the files hold it in encrypted form.
        EXPECT_FALSE(bytes.contains("Body 2")) << name.toStdString() << " is not encrypted";
    }
}

}  // namespace
}  // namespace fenro
