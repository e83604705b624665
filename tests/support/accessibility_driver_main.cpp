// A child process for the accessibility bus test: the whole application on
// the X display it is given, over an in-memory store with a few messages,
// with its accessibility bridge on. It reads one command a line from stdin,
// puts the window in that state and answers "ready <command>" once it has
// settled, so that another process can read what a screen reader receives:
//
//   go <location>   the page at <location> ("/inbox", "/settings", ...)
//   open            the newest conversation in the reader pane
//   compose         the composer for a new message
//   palette         the command palette, with "arch" typed into it
//   menu            the context menu of the current conversation
//   snooze          the snooze dialog of the current conversation
//   shortcuts       the sheet of every key
//   escape          Escape, as the person would press it
//   quit            ends the process
#include "fakes/fake_mail_accounts.h"
#include "fakes/fake_secure_storage.h"
#include "mail/controller/mail_controller.h"
#include "mail/sync/in_memory_message_store.h"
#include "main/fenro_application.h"
#include "support/run_task.h"
#include "ui/composer/composer_launcher.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

using namespace fenro;

const QString me = QStringLiteral("ada@example.test");

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void seed(InMemoryMessageStore& store)
{
    test::runTask(store.registerAccount(me, vocabulary::providerType::imapSmtp));
    for (int i = 0; i < 4; ++i) {
        test::runTask(store.upsertMessage(StoredMessage{
            .accountId = me,
            .remoteId = QString::number(i),
            .fromAddress = QStringLiteral("grace@navy.test"),
            .fromDisplay = QStringLiteral("Grace Hopper"),
            .subject = QStringLiteral("Compilers ") + QString::number(i),
            .preview = QStringLiteral("A note about compilers, part ") + QString::number(i),
            .sentAt = QDateTime::currentDateTime().addSecs(-600 * i),
            .screeningState = vocabulary::screening::accepted,
        }));
    }
}

struct Driver {
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<test::FakeMailAccounts> accounts = std::make_shared<test::FakeMailAccounts>();
    QTemporaryDir dataFolder;
    FenroApplication application{AppContainer::Builders{
        .secureStorage = [] { return std::make_shared<test::FakeSecureStorage>(); },
        .openDatabaseStore = [this](SecureStore&) -> QCoro::Task<std::shared_ptr<MessageStore>> {
            co_return std::shared_ptr<MessageStore>(store);
        },
        .mailAccounts = [this](std::shared_ptr<SecureStore>) { return std::shared_ptr<MailAccounts>(accounts); },
        .dataFolder = dataFolder.path()}};
    QQuickWindow* window = nullptr;

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(window, &press);
        QCoreApplication::sendEvent(window, &release);
    }

    void type(const QString& text)
    {
        for (const QChar character : text)
            key(Qt::Key_A + (character.toLower().unicode() - 'a'), Qt::NoModifier, QString(character));
    }

    void run(const QString& command)
    {
        if (command.startsWith(QLatin1String("go ")))
            application.router().go(command.mid(3));
        else if (command == QLatin1String("open"))
            type(QStringLiteral("jo"));
        else if (command == QLatin1String("compose"))
            application.composer().openNew();
        else if (command == QLatin1String("palette")) {
            key(Qt::Key_K, Qt::ControlModifier);
            QTest::qWait(300);
            type(QStringLiteral("arch"));
        } else if (command == QLatin1String("menu"))
            key(Qt::Key_F10, Qt::ShiftModifier);
        else if (command == QLatin1String("snooze"))
            type(QStringLiteral("b"));
        else if (command == QLatin1String("shortcuts"))
            key(Qt::Key_Question, Qt::ShiftModifier, QStringLiteral("?"));
        else if (command == QLatin1String("escape"))
            key(Qt::Key_Escape);
        else if (command == QLatin1String("quit")) {
            QCoreApplication::quit();
            return;
        }
        QTest::qWait(600);
        say(QStringLiteral("ready ") + command);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Fenro"));
    Driver driver;
    seed(*driver.store);
    test::runTask(driver.application.start());
    driver.window = driver.application.window();
    if (!driver.window || !QTest::qWaitForWindowExposed(driver.window)) {
        say(QStringLiteral("no window"));
        return 1;
    }
    driver.window->resize(1300, 800);
    QTest::qWait(500);
    say(QStringLiteral("ready start %1").arg(QCoreApplication::applicationPid()));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[256];
        if (!std::fgets(line, sizeof line, stdin)) {
            QCoreApplication::quit();
            return;
        }
        driver.run(QString::fromLatin1(line).trimmed());
    });
    return QGuiApplication::exec();
}
