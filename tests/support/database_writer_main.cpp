// A child process for the crash test: writes messages with bodies into the
// database at argv[1] without end, printing each message's number once its
// write has committed, until it is killed.
#include "support/message_store_fixtures.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<> writeForever(fenro::SqlMessageStore& store)
{
    const QString account = QStringLiteral("me@example.com");
    co_await store.registerAccount(account, QStringLiteral("imap_smtp"));
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    for (int i = 0;; ++i) {
        const QString id = QString::number(i);
        co_await store.upsertMessage(fenro::test::message(account, id, start.addSecs(i)));
        co_await store.saveBody(account, id, QStringLiteral("Body of message %1. ").arg(i).repeated(100));
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    fenro::SqlMessageStore store(fenro::AppDatabase::openFile(QString::fromLocal8Bit(argv[1]), fenro::test::testDatabaseKey));
    QTimer::singleShot(0, &app, [&store] { writeForever(store); });
    return QCoreApplication::exec();
}
