// Changes another client makes to INBOX, timed until the encrypted store
// reflects them through IDLE: a new message, a message read and a message
// expunged elsewhere. The account waits as the application's does (InboxPush
// on the provider's IDLE connection, a pass on each change), against the
// Dovecot test peer over TLS. Run by bench/push_latency.sh.
//
//   fenro_bench_push_latency --db=PATH --user=NAME [--rounds=N]
//
// Stores the whole mailbox first. Each round lets the account idle for a
// second, makes one change of each kind and times it from the other client's
// command until the store shows it. Prints one line per kind: "kind=K
// p50_ms=… p95_ms=… max_ms=…".
#include "core/async/clock.h"
#include "mail/controller/inbox_push.h"
#include "imap_bench_account.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

using fenro::test::runTask;
using namespace std::chrono_literals;

// Whether the account's store holds the message, and as what.
std::optional<fenro::StoredMessage> stored(const fenro::bench::ImapBenchAccount& account, const QString& remoteId)
{
    return runTask(account.store->findMessage(account.config.email, remoteId));
}

// Runs the event loop until `shown` holds; answers the milliseconds since
// `timer` started.
double millisecondsUntil(const QElapsedTimer& timer, const std::function<bool()>& shown)
{
    while (!shown()) {
        if (timer.hasExpired(30'000)) {
            std::fprintf(stderr, "a change was not reflected within 30 s\n");
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return timer.nsecsElapsed() / 1e6;
}

void idleFor(std::chrono::milliseconds pause)
{
    QElapsedTimer timer;
    timer.start();
    while (!timer.hasExpired(pause.count()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void report(const std::string& kind, std::vector<double> latencies)
{
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double share) {
        return latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(share * (latencies.size() - 1) + 0.5))];
    };
    std::printf("kind=%s p50_ms=%.0f p95_ms=%.0f max_ms=%.0f\n", kind.c_str(), at(0.5), at(0.95), latencies.back());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const fenro::bench::ImapBenchOptions accountOptions;
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Changes of each kind."),
                                          QStringLiteral("count"), QStringLiteral("20"));
    parser.addOptions({accountOptions.database, accountOptions.user, roundsOption});
    parser.process(app);

    const auto peers = fenro::test::mailPeers();
    const int rounds = parser.value(roundsOption).toInt();
    if (!peers || !accountOptions.given(parser) || rounds < 1) {
        std::fprintf(stderr, "needs --db, --user, --rounds of at least 1 and the mail peers' environment\n");
        return 2;
    }
    const auto bench = accountOptions.open(*peers, parser);
    const fenro::ImapConfig& config = bench.config;
    while (runTask(bench.pass(), 30min).hasMore) {
    }

    const std::shared_ptr<fenro::MailProvider> provider = bench.provider;
    fenro::InboxPush push(
        [provider](QString) -> QCoro::Task<std::shared_ptr<fenro::MailProvider>> { co_return provider; },
        std::make_shared<fenro::SystemClock>(), [&bench]() -> QCoro::Task<> { co_await bench.pass(); });
    push.watch(config.email);

    const fenro::test::MailboxProbe other(config);
    std::map<std::string, std::vector<double>> latencies;
    // The newest messages are read and expunged, one of each a round.
    qint64 nextUid = 0;
    for (const fenro::StoredMessage& message : runTask(bench.store->messagesFor(config.email, 2 * rounds)))
        nextUid = std::max(nextUid, message.remoteId.toLongLong());
    for (int round = 0; round < rounds; ++round) {
        idleFor(1s);
        const QString messageId = QStringLiteral("<pushed-%1-%2@bench.test>").arg(round).arg(app.applicationPid());
        other.append("From: Pusher <pusher@bench.test>\r\nSubject: pushed\r\nMessage-ID: " + messageId.toUtf8()
                     + "\r\n\r\nHello.\r\n");
        QElapsedTimer since;
        since.start();
        const QString arrivedId = QString::number(other.find("INBOX", messageId).at(0));
        latencies["arrival"].push_back(millisecondsUntil(since, [&] { return stored(bench, arrivedId).has_value(); }));

        idleFor(1s);
        const qint64 readUid = nextUid--;
        other.markSeen(readUid);
        since.start();
        latencies["read"].push_back(millisecondsUntil(since, [&] {
            const auto message = stored(bench, QString::number(readUid));
            return message && message->isRead;
        }));

        idleFor(1s);
        const qint64 expungedUid = nextUid--;
        other.expunge(expungedUid);
        since.start();
        latencies["expunge"].push_back(
            millisecondsUntil(since, [&] { return !stored(bench, QString::number(expungedUid)).has_value(); }));
    }
    for (auto& [kind, measured] : latencies)
        report(kind, std::move(measured));
    return 0;
}
