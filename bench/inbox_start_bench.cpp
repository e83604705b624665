// Start-up of the real application on a large mailbox: a throw-away profile
// whose encrypted mail.db holds 100,000 messages of one account, then the
// `fenro` host launched on it (offscreen) several times. For each launch it
// reports the time from spawning the process to the first frame that shows
// inbox rows, and the resident memory at that frame (VmRSS, and the peak
// VmHWM), as the host prints them under FENRO_REPORT_FIRST_FRAME=1.
//
// The database key lives in the secure storage, so this runs against the
// private keyring of the test peers, never the user's own:
//   bench/inbox_start_bench.sh [--messages=N] [--runs=N]
#include "store/contracts/message_store.h"
#include "store/records/synced_message.h"
#include "store/records/mail_vocabulary.h"
#include "main/app_container.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using fenro::test::runTask;

const QString account = QStringLiteral("bench@example.com");
constexpr int chunkSize = 500;
constexpr int launchTimeoutMs = 60000;

struct Options {
    int messages = 100000;
    int runs = 5;
};

Options optionsFrom(const QStringList& arguments)
{
    Options options;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("--messages=")))
            options.messages = argument.section(QLatin1Char('='), 1).toInt();
        else if (argument.startsWith(QLatin1String("--runs=")))
            options.runs = argument.section(QLatin1Char('='), 1).toInt();
    }
    return options;
}

// One message of a plausible mailbox: a few hundred senders, threads of
// about three, one message every ten minutes back from now.
fenro::SyncedMessage benchMessage(int index, const QDateTime& now)
{
    const int sender = (index * 7919) % 300;
    return fenro::SyncedMessage{
        .message =
            fenro::StoredMessage{
                .accountId = account,
                .remoteId = QString::number(index + 1),
                .threadId = QStringLiteral("thread-%1").arg(index / 3),
                .fromAddress = QStringLiteral("person%1@mail%2.example.net").arg(sender).arg(sender % 17),
                .fromDisplay = QStringLiteral("Person %1").arg(sender),
                .subject = QStringLiteral("Weekly status %1").arg(index / 3),
                .preview = QStringLiteral("Here is where things stand this week, part %1 of the series.").arg(index),
                .sentAt = now.addSecs(-600LL * index),
                .isRead = index % 5 != 0,
                .rfcMessageId = QStringLiteral("<bench-%1@example.net>").arg(index),
                .screeningState = fenro::vocabulary::screening::accepted,
            },
        .body = fenro::StoredBody{.plainText = QStringLiteral("Hello,\n\n")
                                               + QStringLiteral("Here is where things stand this week. ").repeated(40)
                                               + QStringLiteral("\n\nRegards")},
        .attachments = {},
    };
}

// Fills the profile's database the way the application opens it: keyed from
// the secure storage. False when the secure storage was unavailable and the
// container fell back to memory.
bool generateMailbox(const QString& dataFolder, int count)
{
    fenro::AppContainer container(fenro::AppContainer::productionBuilders(dataFolder));
    const std::shared_ptr<fenro::MessageStore> store = runTask(container.messageStore());
    if (container.messageStoreInMemory().value_or(true))
        return false;
    runTask(store->registerAccount(account, fenro::vocabulary::providerType::imapSmtp));
    const QDateTime now = QDateTime::currentDateTime();
    for (int start = 0; start < count; start += chunkSize) {
        std::vector<fenro::SyncedMessage> chunk;
        for (int index = start; index < std::min(count, start + chunkSize); ++index)
            chunk.push_back(benchMessage(index, now));
        runTask(store->storeSyncedMessages(std::move(chunk)));
    }
    return true;
}

struct Launch {
    qint64 spawnToFrameMs = 0;
    qint64 mainToFrameMs = 0;
    qint64 rssKb = 0;
    qint64 peakKb = 0;
};

// Starts the host on the profile and waits for its first-frame line.
std::optional<Launch> launchOnce(const QString& host, const QString& profileRoot)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), profileRoot);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("FENRO_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(host, {});
    static const QRegularExpression report(QStringLiteral("^first-inbox-frame ms=(\\d+) vmrss-kb=(-?\\d+) vmhwm-kb=(-?\\d+)"));
    std::optional<Launch> launch;
    while (!launch && clock.elapsed() < launchTimeoutMs && process.state() != QProcess::NotRunning) {
        if (!process.canReadLine() && !process.waitForReadyRead(static_cast<int>(launchTimeoutMs - clock.elapsed())))
            continue;
        const qint64 seenAt = clock.elapsed();
        while (process.canReadLine() && !launch) {
            const QRegularExpressionMatch match = report.match(QString::fromUtf8(process.readLine()));
            if (match.hasMatch())
                launch = Launch{.spawnToFrameMs = seenAt,
                                .mainToFrameMs = match.captured(1).toLongLong(),
                                .rssKb = match.captured(2).toLongLong(),
                                .peakKb = match.captured(3).toLongLong()};
        }
    }
    process.kill();
    process.waitForFinished();
    return launch;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Fenro"));
    const Options options = optionsFrom(QCoreApplication::arguments());
    if (qEnvironmentVariable("FENRO_TEST_KEYRING") != QLatin1String("1")) {
        std::fprintf(stderr, "inbox start bench: run it through bench/inbox_start_bench.sh (private keyring)\n");
        return 2;
    }

    QTemporaryDir profileRoot;
    // The host keeps its data in $XDG_DATA_HOME/<application name>.
    const QString dataFolder = QDir(profileRoot.path()).filePath(QStringLiteral("Fenro"));
    QElapsedTimer generation;
    generation.start();
    if (!generateMailbox(dataFolder, options.messages)) {
        std::fprintf(stderr, "inbox start bench: the secure storage is unavailable, so there is no database\n");
        return 1;
    }
    std::printf("generated %d messages in %lld ms\n", options.messages, static_cast<long long>(generation.elapsed()));

    std::vector<qint64> spawnToFrame, mainToFrame, rss, peak;
    for (int run = 1; run <= options.runs; ++run) {
        const std::optional<Launch> launch = launchOnce(QStringLiteral(FENRO_HOST), profileRoot.path());
        if (!launch) {
            std::fprintf(stderr, "inbox start bench: run %d showed no inbox row within %d ms\n", run, launchTimeoutMs);
            return 1;
        }
        std::printf("run %d: spawn to first inbox frame %lld ms (main to frame %lld ms), VmRSS %lld MB, VmHWM %lld MB\n",
                    run, static_cast<long long>(launch->spawnToFrameMs), static_cast<long long>(launch->mainToFrameMs),
                    static_cast<long long>(launch->rssKb / 1024), static_cast<long long>(launch->peakKb / 1024));
        spawnToFrame.push_back(launch->spawnToFrameMs);
        mainToFrame.push_back(launch->mainToFrameMs);
        rss.push_back(launch->rssKb);
        peak.push_back(launch->peakKb);
    }
    std::printf("median of %d: spawn to first inbox frame %lld ms (main to frame %lld ms), VmRSS %lld MB, VmHWM %lld MB"
                " (targets: under 1000 ms, under 200 MB)\n",
                options.runs, static_cast<long long>(median(spawnToFrame)), static_cast<long long>(median(mainToFrame)),
                static_cast<long long>(median(rss) / 1024), static_cast<long long>(median(peak) / 1024));
    return 0;
}
