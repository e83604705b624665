// A child process for the restart test: the mail controller over the
// database at argv[1], with a fake provider for one account.
//
//   offline  queues three changes while the provider cannot be reached,
//            prints "queued" and waits to be killed;
//   online   restores, synchronises once and prints every change the
//            provider was asked for, one a line.
#include "support/restart_driver_base.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

using namespace fenro;

const QString account = QStringLiteral("me@example.com");

struct Driver : test::ControllerOverDatabase {
    using ControllerOverDatabase::ControllerOverDatabase;

    QCoro::Task<> queueOffline()
    {
        co_await store->registerAccount(account, vocabulary::providerType::imapSmtp);
        const StoredMessage seven = test::message(account, QStringLiteral("7"), test::day);
        const StoredMessage eight = test::message(account, QStringLiteral("8"), test::day);
        co_await store->upsertMessage(seven);
        co_await store->upsertMessage(eight);
        accounts->unavailable.insert(account);
        co_await controller->ensureRestored();
        co_await controller->archive(seven);
        co_await controller->toggleStar(eight);
        co_await controller->restore(seven, vocabulary::folder::archive);
        std::printf("queued\n");
        std::fflush(stdout);
    }

    QCoro::Task<> replayOnline()
    {
        co_await controller->ensureRestored();
        co_await controller->sync();
        for (const QString& call : accounts->provider(account)->calls) {
            if (!call.startsWith(QStringLiteral("synchronize")))
                std::printf("%s\n", qPrintable(call));
        }
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    Driver driver(QString::fromLocal8Bit(argv[1]));
    const QString mode = QString::fromLatin1(argv[2]);
    QTimer::singleShot(0, &app, [&driver, mode] {
        if (mode == QStringLiteral("offline"))
            driver.queueOffline();
        else
            driver.replayOnline();
    });
    return QCoreApplication::exec();
}
