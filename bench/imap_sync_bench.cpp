// Synchronisation of a real IMAP mailbox into the encrypted store, timed from
// the first command to the last commit: passes as SyncService runs them
// against the Dovecot test peer over TLS. Run by bench/compare_with_mbsync.sh,
// which also times mbsync on the same mailbox.
//
//   fenro_bench_imap_sync --db=PATH --user=NAME [--whole] [--synchronous=NORMAL|FULL]
//
// One pass from the stored cursor, or with --whole, passes one after another
// until the whole mailbox is stored, as the application runs them without
// its pause between passes. Prints one line: "messages=N passes=P first_s=F
// sync_s=S catchup_s=C", where first_s is when the first pass had stored the
// newest messages, the ones the inbox shows first.
#include "imap_bench_account.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

using fenro::test::runTask;
using namespace std::chrono_literals;

std::int64_t storedMessages(fenro::AppDatabase& database)
{
    return runTask(database.run(
        [](fenro::SqliteConnection& connection) { return connection.queryInteger("SELECT count(*) FROM messages"); }));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const fenro::bench::ImapBenchOptions accountOptions;
    const QCommandLineOption wholeOption(QStringLiteral("whole"), QStringLiteral("Pass until the mailbox is stored."));
    const QCommandLineOption synchronousOption(QStringLiteral("synchronous"), QStringLiteral("SQLite synchronous."),
                                               QStringLiteral("mode"), QStringLiteral("NORMAL"));
    parser.addOptions({accountOptions.database, accountOptions.user, wholeOption, synchronousOption});
    parser.process(app);

    const auto peers = fenro::test::mailPeers();
    if (!peers || !accountOptions.given(parser)) {
        std::fprintf(stderr, "needs --db, --user and the mail peers' environment\n");
        return 2;
    }
    const QString synchronous = parser.value(synchronousOption).toUpper();
    if (synchronous != QLatin1String("NORMAL") && synchronous != QLatin1String("FULL")) {
        std::fprintf(stderr, "--synchronous is NORMAL or FULL\n");
        return 2;
    }
    const auto account = accountOptions.open(*peers, parser);
    const auto& database = account.database;
    const QByteArray pragma = "PRAGMA synchronous = " + synchronous.toLatin1();
    runTask(database->run([pragma](fenro::SqliteConnection& connection) { connection.execute(pragma.constData()); }));
    const std::int64_t before = storedMessages(*database);

    QElapsedTimer timer;
    timer.start();
    double firstSeconds = 0;
    int passes = 0;
    bool more = true;
    while (more && (passes == 0 || parser.isSet(wholeOption))) {
        more = runTask(account.pass(), 30min).hasMore;
        if (++passes == 1)
            firstSeconds = timer.nsecsElapsed() / 1e9;
    }
    const double syncSeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    runTask(account.store->catchUpSearchIndex(), 30min);
    const double catchUpSeconds = timer.nsecsElapsed() / 1e9;

    std::printf("messages=%lld passes=%d first_s=%.3f sync_s=%.3f catchup_s=%.3f\n",
                static_cast<long long>(storedMessages(*database) - before), passes, firstSeconds, syncSeconds,
                catchUpSeconds);
    return 0;
}
