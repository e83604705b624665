// A child process for the outbox restart test: the mail controller over the
// database at argv[1], with a fake provider for one account whose sent mail
// lives in the file argv[3] (one Message-ID a line), so that it outlives the
// process as a server's would.
//
//   after-send    sends a message; once the server holds it, prints "sent"
//                 and stops there, before the outbox is told, to be killed;
//   before-send   sends a message; once the call to the server has begun
//                 and before the server got anything, prints "sending" and
//                 waits to be killed;
//   online        restores, flushes the outbox and prints the provider
//                 operations called (but synchronisation), then "outbox N"
//                 and "sent copies N".
#include "support/restart_driver_base.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace fenro;

const QString account = QStringLiteral("me@example.com");

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

struct Driver : test::ControllerOverDatabase {
    QString serverFile;
    QTimer poll;

    Driver(const QString& path, QString server)
        : ControllerOverDatabase(path),
          serverFile(std::move(server))
    {
        QFile file(serverFile);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (!line.isEmpty())
                    provider()->sentMailbox.insert(QString::fromUtf8(line));
            }
        }
    }

    std::shared_ptr<test::FakeMailProvider> provider() { return accounts->provider(account); }

    void serverReceived(const DraftMessage& message)
    {
        QFile file(serverFile);
        if (file.open(QIODevice::Append))
            file.write(message.rfcMessageId.value_or(QString()).toUtf8() + '\n');
        file.close();
        say("sent");
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }

    QCoro::Task<> send(bool holdBeforeTheServer)
    {
        co_await store->registerAccount(account, vocabulary::providerType::imapSmtp);
        co_await controller->ensureRestored();
        if (holdBeforeTheServer) {
            provider()->holdNext(QStringLiteral("send"));
            QObject::connect(&poll, &QTimer::timeout, [this] {
                if (provider()->waitingCalls() == 1) {
                    poll.stop();
                    say("sending");
                }
            });
            poll.start(10);
        } else {
            provider()->onSent = [this](const DraftMessage& message) { serverReceived(message); };
        }
        LocalDraft draft{
            .id = QStringLiteral("d1"),
            .accountId = account,
            .to = {QStringLiteral("ann@example.org")},
            .subject = QStringLiteral("Plans"),
            .body = QStringLiteral("Hello"),
            .includeSignature = false,
            .updatedAt = clock->now(),
        };
        co_await controller->sendEditor(std::move(draft));
    }

    QCoro::Task<> online()
    {
        co_await controller->ensureRestored();
        co_await controller->flushOutbox();
        for (const QString& call : provider()->calls) {
            const QString operation = call.section(QLatin1Char(' '), 0, 0);
            if (operation != QStringLiteral("synchronize"))
                say(qPrintable(operation));
        }
        const auto outbox = co_await store->draftsFor(account, vocabulary::draftStatus::outbox);
        const auto sentCopies = co_await store->messagesIn(account, vocabulary::folder::sent);
        say(qPrintable(QStringLiteral("outbox %1").arg(outbox.size())));
        say(qPrintable(QStringLiteral("sent copies %1").arg(sentCopies.size())));
        QCoreApplication::exit(0);
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    Driver driver(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[3]));
    const QString mode = QString::fromLatin1(argv[2]);
    QTimer::singleShot(0, &app, [&driver, mode] {
        if (mode == QStringLiteral("online"))
            driver.online();
        else
            driver.send(mode == QStringLiteral("before-send"));
    });
    return QCoreApplication::exec();
}
