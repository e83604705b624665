/*
 * Provides a test fixture that runs the real application frame on replaceable parts: an in-memory
 * store, fake secret storage, a hand-driven clock and a URL launcher that records. Tests seed the
 * store, usually through restoreWith, then call start and work with the window it returns. The
 * fixture keeps shared pointers to the store, clock and launcher it hands to the application, so a
 * test can inspect or change them while it runs.
 */
#pragma once

#include "core/native/url_launcher.h"
#include "fakes/fake_secure_storage.h"
#include "fakes/manual_clock.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/controller/mail_controller.h"
#include "main/fenro_application.h"
#include "support/quick_items.h"
#include "support/run_task.h"

#include <QDir>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace fenro::test {

// Records the URLs it is asked to open.
class RecordingUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl& url) override
    {
        // A URL is recorded even when the launcher is set to refuse it.
        opened.push_back(url);
        return accepts;
    }

    std::vector<QUrl> opened;
    bool accepts = true;
};

// The whole application frame over an in-memory store, fake secrets, a
// manual clock and a recording URL launcher (or the desktop's, where a test
// hands it one).
struct ShellFixture {
    static inline const QString me = QStringLiteral("ada.lovelace@example.com");

    ShellFixture() = default;
    // The recording launcher still exists in this case but is not wired in, so its list stays
    // empty.
    explicit ShellFixture(std::shared_ptr<UrlLauncher> desktopLauncher) : urlLauncher(std::move(desktopLauncher)) {}

    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
    // Members are initialised in the order they are declared: this one needs the launcher above
    // it, and the application below needs the clock and this pointer.
    std::shared_ptr<UrlLauncher> urlLauncher = launcher;
    FenroApplication application{AppContainer::Builders{
        .secureStorage = [] { return std::make_shared<FakeSecureStorage>(); },
        .openDatabaseStore = [this](SecureStore&) -> QCoro::Task<std::shared_ptr<MessageStore>> {
            // Hands out the very store the tests seed. The lambda captures this, so the fixture
            // must stay where it was built.
            co_return std::shared_ptr<MessageStore>(store);
        },
        .clock = clock,
        .timers = clock,
        .urlLauncher = urlLauncher,
    }};

    QQuickWindow* start()
    {
        runTask(application.start());
        QQuickWindow* window = application.window();
        // Gives null both when there is no window and when it is not exposed in time, so callers
        // need one check.
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    MailController& mail() { return *application.container().mailController(); }

    // Registers the account with `unread` unread and `waiting` screening messages and restores the mail state.
    void restoreWith(const QString& account, int unread, int waiting)
    {
        runTask(store->registerAccount(account, vocabulary::providerType::imapSmtp));
        // Ids count up while the messages get older by a minute each. With 3 unread and 1 waiting,
        // ids 0 to 2 are accepted and id 3, sent 180 seconds before the clock, is pending.
        for (int i = 0; i < unread + waiting; ++i) {
            runTask(store->upsertMessage(StoredMessage{
                .accountId = account,
                .remoteId = QString::number(i),
                .fromAddress = QStringLiteral("friend@z.test"),
                .sentAt = clock->now().addSecs(-60 * i),
                .screeningState = i < unread ? vocabulary::screening::accepted : vocabulary::screening::pending,
            }));
        }
        // Comes after the seeding, so that the restored state includes these messages.
        runTask(mail().ensureRestored());
    }

    static QString screenshotPath(const QString& name)
    {
        // mkpath also succeeds if the directory is already there, so each caller may ask for a
        // path.
        QDir().mkpath(QStringLiteral(FENRO_SCREENSHOTS_DIR));
        return QStringLiteral(FENRO_SCREENSHOTS_DIR "/") + name + QStringLiteral(".png");
    }
};

}  // namespace fenro::test
