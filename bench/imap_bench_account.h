#pragma once

// One mailbox of the Dovecot test peer, synchronised over TLS into an
// encrypted store file as the application does it: the setup the IMAP
// benchmarks share.

#include "core/db/app_database.h"
#include "mail/imap/imap_smtp_provider.h"
#include "store/sql/sql_message_store.h"
#include "mail/sync/sync_service.h"
#include "support/mail_peers.h"
#include "support/run_task.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <memory>

namespace fenro::bench {

struct ImapBenchAccount {
    ImapConfig config;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SqlMessageStore> store;
    std::shared_ptr<ImapSmtpProvider> provider;

    // The store at `path` (created when missing, under a fixed key: the file
    // is thrown away) with `user`'s mailbox registered as an account.
    static ImapBenchAccount open(const test::MailPeers& peers, const QString& user, const QString& path)
    {
        const ImapConfig config = test::mailboxConfig(peers, user);
        auto sessions = [config](QString) -> QCoro::Task<std::optional<ImapConfig>> { co_return config; };
        auto database = AppDatabase::openFile(path, QStringLiteral("aW1hcC1zeW5jLWJlbmNobWFyay1rZXktbm90LXNlY3I="));
        auto store = std::make_shared<SqlMessageStore>(database);
        test::runTask(store->registerAccount(config.email, QStringLiteral("imap_smtp")));
        return ImapBenchAccount{
            .config = config,
            .database = std::move(database),
            .store = std::move(store),
            .provider = std::make_shared<ImapSmtpProvider>(config.email, imapSessionFactory(config.email, sessions)),
        };
    }

    // One synchronisation pass, as SyncService runs it for the application.
    QCoro::Task<SyncPassOutcome> pass() const
    {
        SyncService service(store, provider, ScreeningEngine{});
        co_return co_await service.syncAccount(config.email);
    }
};

// The options every IMAP benchmark takes: its store file and its mailbox.
struct ImapBenchOptions {
    QCommandLineOption database{QStringLiteral("db"), QStringLiteral("Database file."), QStringLiteral("path")};
    QCommandLineOption user{QStringLiteral("user"), QStringLiteral("Mailbox user."), QStringLiteral("name")};

    bool given(const QCommandLineParser& parser) const { return parser.isSet(database) && parser.isSet(user); }

    ImapBenchAccount open(const test::MailPeers& peers, const QCommandLineParser& parser) const
    {
        return ImapBenchAccount::open(peers, parser.value(user), parser.value(database));
    }
};

}  // namespace fenro::bench
