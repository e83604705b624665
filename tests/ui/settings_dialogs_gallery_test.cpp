/*
 * Opens dialogs of the settings page and the composer's new action dialog in the running
 * application, fills them with sample input and saves a picture of each per theme. The settings
 * tests hand captureDialog a lambda that opens and fills one dialog; the helper adds the wait for
 * the popup and the closing. Since the lambda runs once for each theme, it has to work again from
 * a closed dialog. Some lambdas also check what the dialog shows, such as a failed connection test
 * or the signature preview.
 */
#include "ui/composer/composer_sheet_view_model.h"
#include "ui/composer/writing_assistant.h"
#include "services/vault/vault_sync_controller.h"
#include "shell_fixture.h"
#include "quick_actions.h"

#include <QQuickItem>

#include <algorithm>
#include <chrono>
#include <functional>

namespace fenro {
namespace {

using namespace std::chrono_literals;
using test::clickNamed;
using test::findItem;
using test::popupOpened;
using test::typeInto;
using test::waitFor;

// The public test phrase of the word list: nobody's secret.
const QString samplePhrase = QStringLiteral(
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");

// Opens every dialog of the settings screen over a small mailbox and saves
// each in both themes, for review.
class SettingsDialogsGalleryTest : public testing::Test {
protected:
    void SetUp() override
    {
        fixture.restoreWith(test::ShellFixture::me, 1, 0);
        window = fixture.start();
        ASSERT_NE(window, nullptr);
        window->resize(1200, 760);
        fixture.application.router().go(QStringLiteral("/settings"));
        // The account's signature row shows that the page is loaded and knows the account, so the
        // tests can look up its items right away.
        ASSERT_TRUE(waitFor([&] { return findItem(window, QStringLiteral("signature:") + test::ShellFixture::me); }));
    }

    // Scrolls the settings page so that the item named `name` is on screen.
    QQuickItem* bringIntoView(const QString& name)
    {
        // Gives null when the item or the page is missing, and leaves it to the caller to assert:
        // gtest's ASSERT macros work only in functions that return void.
        QQuickItem* item = findItem(window, name);
        QQuickItem* page = findItem(window, QStringLiteral("settingsScroll"));
        if (!item || !page)
            return nullptr;
        auto* content = page->property("contentItem").value<QQuickItem*>();
        // Content shorter than the page would give a negative limit, so it is raised to 0, which
        // also keeps the bounds of the clamp below in order.
        const qreal lowest = std::max(0.0, page->property("contentHeight").toReal() - page->height());
        // Leaves 120 pixels above the item where the content allows it. With content 2000 high in
        // a page of 700, an item at 1900 asks for 1780 and gets 1300, while one at 50 asks for -70
        // and gets 0.
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y() - 120;
        page->setProperty("contentY", std::clamp(top, 0.0, lowest));
        // Lets the scene take up the new scroll position before a caller works out where to click.
        QTest::qWait(50);
        return item;
    }

    void clickInView(const QString& name)
    {
        QQuickItem* item = bringIntoView(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        test::clickItem(window, item);
    }

    void awaitOpened(const QString& dialog)
    {
        ASSERT_TRUE(waitFor([&] { return popupOpened(window, dialog); })) << dialog.toStdString();
    }

    // Opens the dialog with `open` in each theme, saves it and closes it.
    void captureDialog(const QString& name, const QString& dialog, const std::function<void()>& open)
    {
        test::captureInBothThemes(
            fixture.application.scope(), window, name,
            [&] {
                open();
                // Lambdas that type have already waited for the dialog themselves; those that
                // merely trigger it rely on this wait.
                awaitOpened(dialog);
            },
            [&] { closeDialog(dialog); });
    }

    void closeDialog(const QString& dialog)
    {
        QMetaObject::invokeMethod(test::popup(window, dialog), "close");
        // The next theme opens the same dialog again, so it must be gone before this returns.
        ASSERT_TRUE(waitFor([&] { return !test::popupVisible(window, dialog); })) << dialog.toStdString();
    }

    test::ShellFixture fixture;
    QQuickWindow* window = nullptr;
};

TEST_F(SettingsDialogsGalleryTest, AccountAndVaultDialogs)
{
    captureDialog(QStringLiteral("settings-sign-in-dialog"), QStringLiteral("signInDialog"), [&] {
        clickInView(QStringLiteral("signInButton"));
        // The fields are filled only once the dialog is open, so the keystrokes have somewhere to
        // go.
        awaitOpened(QStringLiteral("signInDialog"));
        typeInto(window, QStringLiteral("signInEmail"), test::ShellFixture::me);
        typeInto(window, QStringLiteral("signInPassword"), QStringLiteral("not a real password"));
    });
    captureDialog(QStringLiteral("settings-vault-phrase-dialog"), QStringLiteral("phraseDialog"), [&] {
        // Emitting the controller's signal directly brings up the dialog with a known phrase,
        // without setting up a vault.
        emit fixture.application.container().vaultSync()->phraseIssued(samplePhrase);
    });
    // Restoring needs a signed-in session; the dialog itself is what is shown here.
    captureDialog(QStringLiteral("settings-vault-restore-dialog"), QStringLiteral("restoreDialog"), [&] {
        // The popup exists while closed, so it can be found by name and opened through its own
        // method, with no button involved.
        QMetaObject::invokeMethod(test::popup(window, QStringLiteral("restoreDialog")), "open");
        awaitOpened(QStringLiteral("restoreDialog"));
        typeInto(window, QStringLiteral("restorePhrase"), samplePhrase);
    });
    captureDialog(QStringLiteral("settings-vault-explanation"), QStringLiteral("lossDialog"),
                  [&] { clickInView(QStringLiteral("vaultExplain")); });
}

TEST_F(SettingsDialogsGalleryTest, IntelligenceDialogsWithATestResult)
{
    captureDialog(QStringLiteral("settings-ai-key-dialog"), QStringLiteral("aiKeyDialog"), [&] {
        clickInView(QStringLiteral("aiTile:personal"));
        awaitOpened(QStringLiteral("aiKeyDialog"));
        typeInto(window, QStringLiteral("aiKeyField"), QStringLiteral("sk-not-a-real-key"));
    });
    captureDialog(QStringLiteral("settings-ai-endpoint-dialog"), QStringLiteral("aiEndpointDialog"), [&] {
        clickInView(QStringLiteral("aiTile:local"));
        awaitOpened(QStringLiteral("aiEndpointDialog"));
        typeInto(window, QStringLiteral("aiModel"), QStringLiteral("llama3.2"));
        // Port 1 of the local machine: nothing listens there.
        QQuickItem* endpoint = findItem(window, QStringLiteral("aiEndpoint"));
        ASSERT_NE(endpoint, nullptr);
        // The address is set in one step as a property, not typed key by key.
        endpoint->setProperty("text", QStringLiteral("http://127.0.0.1:1"));
        clickNamed(window, QStringLiteral("aiTest"));
        QQuickItem* result = findItem(window, QStringLiteral("aiTestMessage"));
        ASSERT_NE(result, nullptr);
        // The message appears only after the connection attempt has failed, hence the explicit
        // limit of ten seconds.
        ASSERT_TRUE(waitFor([&] { return result->isVisible(); }, 10s));
        // Just the start of the message is compared; the detail after the colon is left open and
        // printed if the check fails.
        EXPECT_TRUE(result->property("text").toString().startsWith("Cannot reach Ollama: "))
            << result->property("text").toString().toStdString();
    });
}

TEST_F(SettingsDialogsGalleryTest, SignatureEditorPreviewsAsTyped)
{
    captureDialog(QStringLiteral("settings-signature-editor"), QStringLiteral("signatureEditor"), [&] {
        QQuickItem* row = bringIntoView(QStringLiteral("signature:") + test::ShellFixture::me);
        ASSERT_NE(row, nullptr);
        // The edit button is looked up inside this account's row, so the editor that opens belongs
        // to this account.
        test::clickItem(window, findItem(row, QStringLiteral("signatureEdit")));
        awaitOpened(QStringLiteral("signatureEditor"));
        typeInto(window, QStringLiteral("signatureField"),
                 QStringLiteral("<b>Ada Lovelace</b><br>Analyst, Engines Ltd<img src=\"https://t.test/p.gif\">"));
        QQuickItem* preview = findItem(window, QStringLiteral("signaturePreview"));
        ASSERT_NE(preview, nullptr);
        // Read straight after typing, with no wait, so the preview has to keep up with the
        // keystrokes. The name must survive in it while the host of the image must not appear at
        // all.
        const QString shown = preview->property("text").toString();
        EXPECT_TRUE(shown.contains("Ada Lovelace")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("t.test")) << "the preview loads remote images: " << shown.toStdString();
    });
}

TEST_F(SettingsDialogsGalleryTest, ComposerNewActionDialog)
{
    fixture.application.composer().openNew();
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* sheet = findItem(window, QStringLiteral("composerSheet"));
        // Both the visible item and the model behind it are awaited, because the model is
        // dereferenced right after.
        return sheet && sheet->isVisible() && fixture.application.composer().sheet();
    }));
    WritingAssistant* assistant = fixture.application.composer().sheet()->assistant();
    test::captureInBothThemes(
        fixture.application.scope(), window, QStringLiteral("composer-new-action-dialog"),
        [&] {
            assistant->openNewActionDialog();
            awaitOpened(QStringLiteral("newActionDialog"));
            typeInto(window, QStringLiteral("newActionName"), QStringLiteral("Shorter"));
        },
        [&] {
            // Closing goes through the assistant, as opening does, so this also shows that the
            // popup follows the assistant's state. The composer sheet stays open between the two
            // themes, which keeps the pointer taken above in use.
            assistant->closeNewActionDialog();
            ASSERT_TRUE(waitFor([&] { return !test::popupVisible(window, QStringLiteral("newActionDialog")); }));
        });
}

}  // namespace
}  // namespace fenro
