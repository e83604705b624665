#include "fakes/fake_mail_accounts.h"
#include "fakes/fake_secure_storage.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/controller/mail_controller.h"
#include "ui/inbox/selected_message.h"
#include "main/fenro_application.h"
#include "quick_actions.h"
#include "support/quick_items.h"
#include "support/run_task.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::findItem;
using test::findShownItem;
using test::runTask;
using test::waitFor;

const QString me = QStringLiteral("ada@example.test");

// The desktop inbox of one account holding `rowCount` unread conversations,
// "0" the newest; driven with the pointer and the keyboard as a person would.
class InboxKeyboardTest : public testing::Test {
protected:
    static constexpr int rowCount = 12;

    void SetUp() override
    {
        runTask(store->registerAccount(me, vocabulary::providerType::imapSmtp));
        for (int i = 0; i < rowCount; ++i)
            seed(QString::number(i), i);
        runTask(application.start());
        window = application.window();
        ASSERT_NE(window, nullptr);
        window->resize(1300, 800);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(waitFor([&] { return shownItem(rowName("3")) != nullptr; }));
        QTest::qWait(200);  // the list settles
    }

    void seed(const QString& remoteId, int minutesAgo)
    {
        runTask(store->upsertMessage(StoredMessage{
            .accountId = me,
            .remoteId = remoteId,
            .fromAddress = QStringLiteral("grace@navy.test"),
            .fromDisplay = QStringLiteral("Grace Hopper"),
            .subject = QStringLiteral("Compilers ") + remoteId,
            .preview = QStringLiteral("A note, part ") + remoteId,
            .sentAt = QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
            .screeningState = vocabulary::screening::accepted,
        }));
    }

    static QString rowName(const QString& remoteId) { return QStringLiteral("row:") + me + QLatin1Char('/') + remoteId; }

    QQuickItem* shownItem(const QString& name) { return findShownItem(window, name); }

    std::optional<StoredMessage> stored(const QString& remoteId)
    {
        return runTask(store->findMessage(me, remoteId));
    }

    MailController& mail() { return *application.container().mailController(); }

    bool inInbox(const QString& remoteId)
    {
        for (const StoredMessage& message : mail().state().messages.all()) {
            if (message.remoteId == remoteId)
                return MailState::isInInbox(message);
        }
        return false;
    }

    QString currentKey() { return findItem(window, "messageList")->property("currentKey").toString(); }

    // The remote id of the shown row under `scenePoint`, or "".
    QString rowAt(QPointF scenePoint)
    {
        for (int i = 0; i < rowCount; ++i) {
            QQuickItem* row = shownItem(rowName(QString::number(i)));
            if (row && row->contains(row->mapFromScene(scenePoint)))
                return QString::number(i);
        }
        return {};
    }

    QPointF centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(window, Qt::Key(key), modifiers); }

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
};

TEST_F(InboxKeyboardTest, AClickOnAMenuEntryLeavesTheRowBeneathItAlone)
{
    QQuickItem* first = shownItem(rowName("0"));
    const QPoint pointer = first->mapToScene(QPointF(80, first->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::RightButton, {}, pointer);
    ASSERT_TRUE(waitFor([&] { return test::popupOpened(window, "messageMenu"); }));

    // The menu opens at the pointer.
    QObject* menu = test::popup(window, "messageMenu");
    EXPECT_NEAR(menu->property("x").toDouble(), pointer.x(), 1);
    EXPECT_NEAR(menu->property("y").toDouble(), pointer.y(), 1);

    QQuickItem* spam = findShownItem(window, "menuEntry:spam");
    ASSERT_NE(spam, nullptr);
    const QString beneath = rowAt(centreOf(spam));
    ASSERT_FALSE(beneath.isEmpty());
    ASSERT_NE(beneath, "0");

    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(spam).toPoint());
    ASSERT_TRUE(waitFor([&] { return !inInbox("0"); }));
    QTest::qWait(300);
    EXPECT_FALSE(stored(beneath)->isRead);
    EXPECT_FALSE(application.container().selectedMessage()->message().has_value());
}

}  // namespace
}  // namespace fenro
