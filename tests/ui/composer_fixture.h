/*
 * Runs the whole application in a test against real mail peers and drives its window with
 * synthetic mouse and key events. SetUp finds the peers and picks a mailbox, or skips the test. A
 * test then calls startApplication, which builds the container with test replacements, registers
 * the accounts and shows the window, and after that openComposer. The free helpers find items by
 * object name and poll while the event loop runs, because the interface reacts asynchronously.
 */
#pragma once

#include "core/native/file_picker.h"
#include "fakes/fake_secure_storage.h"
#include "mail/controller/mail_controller.h"
#include "mail/imap/imap_smtp_provider.h"
#include "main/fenro_application.h"
#include "store/contracts/message_store.h"
#include "support/mail_peers.h"
#include "support/quick_items.h"
#include "support/run_task.h"
#include "ui/app/app_scope.h"
#include "ui/app/notice_center.h"
#include "ui/app/theme_state.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

// The application against the mail peers, for the composer's UI tests.
namespace fenro::test {

using namespace std::chrono_literals;

// Providers for the mailboxes of the test peer, one per configured account.
class PeerAccounts final : public MailAccounts {
public:
    explicit PeerAccounts(std::vector<ImapConfig> configs) : configs_(std::move(configs)) {}

    // Looks the account up by its email address, which serves as the account id throughout this
    // fixture. An unknown account still gets a provider, but its session factory is then given an
    // empty configuration.
    std::shared_ptr<MailProvider> providerFor(QString accountId, QString) override
    {
        std::optional<ImapConfig> config;
        for (const ImapConfig& candidate : configs_) {
            if (candidate.email == accountId)
                config = candidate;
        }
        return std::make_shared<ImapSmtpProvider>(
            accountId, imapSessionFactory(accountId, [config](QString) -> QCoro::Task<std::optional<ImapConfig>> {
                co_return config;
            }));
    }

    // Contacts no server: the email address becomes the account id, matching the comparison in
    // providerFor.
    QCoro::Task<ConnectedAccount> connectImap(ImapConfig config) override
    {
        co_return ConnectedAccount{.accountId = config.email, .providerType = vocabulary::providerType::imapSmtp};
    }

private:
    std::vector<ImapConfig> configs_;
};

// Waits, letting the event loop run, until `done` holds or `limit` passes.
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s)
{
    QDeadlineTimer deadline(limit);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // limit of zero, and one that comes true during the last wait still counts.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Clicks the centre of the item, converted to window coordinates. A null item records a fatal
// failure but returns from this helper alone; the calling test goes on.
inline void click(QQuickWindow* window, QQuickItem* item)
{
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// Types ASCII `text` into whatever has the focus.
inline void typeText(QQuickWindow* window, const QString& text)
{
    // toLatin1 turns a character outside Latin-1 into 0, so such text would not arrive as typed.
    for (const QChar character : text)
        QTest::keyClick(window, character.toLatin1());
}

inline void typeInto(QQuickWindow* window, const QString& name, const QString& text)
{
    QQuickItem* field = findItem(window, name);
    ASSERT_NE(field, nullptr) << name.toStdString();
    click(window, field);
    typeText(window, text);
}

// Saves the window in both themes under the build tree's screenshot folder.
inline void screenshot(FenroApplication& application, const QString& name)
{
    const QDir folder(QStringLiteral(FENRO_SCREENSHOTS_DIR));
    folder.mkpath(QStringLiteral("."));
    ThemeState* theme = application.scope().theme();
    const QString previous = theme->mode();
    // The result of the wait is not checked: if the colours never reach their target, the picture
    // is taken after the five second limit anyway.
    const auto settle = [&] {
        // The colours animate; the window's frames drive the animation.
        waitFor([&] {
            application.window()->requestUpdate();
            return theme->surface() == theme->targetPalette().surface;
        });
        QTest::qWait(50);
    };
    for (const QString& mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        theme->setMode(mode);
        settle();
        application.window()->grabWindow().save(folder.filePath(name + QLatin1Char('-') + mode + ".png"));
    }
    theme->setMode(previous);
    settle();
}

inline QString noticeText(FenroApplication& application)
{
    return application.scope().notices()->text();
}

// The application against the mail peers, over an in-memory store, with a
// private secure store and the AI service and platform at the given addresses.
class ComposerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        peers = mailPeers();
        // A skip in SetUp keeps the test body from running, so tests may dereference `peers`
        // without checking it.
        if (!peers)
            GTEST_SKIP() << "needs the mail peers of scripts/test";
        config = mailbox(QStringLiteral("composer-ui-"));
    }

    ImapConfig mailbox(const QString& prefix) const
    {
        // The process id keeps parallel runs out of each other's mailboxes: prefix "composer-ui-"
        // in process 4242 gives "composer-ui-4242". Tests within one process share the name.
        return sendingMailboxConfig(*peers, prefix + QString::number(QCoreApplication::applicationPid()));
    }

    // Set `second` and `filePicker` before calling this, since both are read here. The accounts
    // are registered before the mail controller restores, and the application starts after that.
    void startApplication(QString aiUrl = {})
    {
        const QString platformUrl = qEnvironmentVariable("FENRO_TEST_PLATFORM_URL");
        application = std::make_unique<FenroApplication>(AppContainer::Builders{
            .secureStorage = [] { return std::make_shared<FakeSecureStorage>(); },
            .mailAccounts =
                [this](std::shared_ptr<SecureStore>) {
                    std::vector<ImapConfig> configs{config};
                    if (second)
                        configs.push_back(*second);
                    return std::make_shared<PeerAccounts>(configs);
                },
            .dataFolder = dataFolder.path(),
            .platformUrl = platformUrl,
            .aiUrl = aiUrl,
            .filePicker = filePicker,
        });
        auto store = runTask(application->container().messageStore());
        runTask(store->registerAccount(config.email, vocabulary::providerType::imapSmtp));
        if (second)
            runTask(store->registerAccount(second->email, vocabulary::providerType::imapSmtp));
        runTask(application->container().mailController()->ensureRestored());
        runTask(application->start());
        window = application->window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void openComposer()
    {
        application->composer().openNew();
        ASSERT_TRUE(waitFor([this] {
            QQuickItem* sheet = findItem(window, QStringLiteral("composerSheet"));
            // The sender account is filled in separately from the sheet's appearance, so a visible
            // sheet alone is not enough to begin a test.
            return sheet && sheet->isVisible() && application->composer().sheet()
                && !application->composer().sheet()->fromAccount().isEmpty();
        }));
    }

    // Covers the first account alone; drafts of `second` are not included.
    std::vector<LocalDraft> drafts(const QString& status)
    {
        auto store = runTask(application->container().messageStore());
        return runTask(store->draftsFor(config.email, status));
    }

    // The file dialog the composer opens; none unless a test sets one.
    std::shared_ptr<FilePicker> filePicker;
    std::optional<MailPeers> peers;
    ImapConfig config;
    // A second account, registered after the first.
    std::optional<ImapConfig> second;
    // Declared before `application`, so it is destroyed after it and the folder exists for as long
    // as the application runs.
    QTemporaryDir dataFolder;
    std::unique_ptr<FenroApplication> application;
    // Null until startApplication has run; taken from `application`, so not to be used once that
    // is reset.
    QQuickWindow* window = nullptr;
};

}  // namespace fenro::test
