/*
 * Stores one accepted message with a display name, five recipients and one copy recipient, opens
 * it from the inbox and compares the header's texts with what they should read. The account is
 * registered and the message and body are saved before the mail state is restored and the window
 * starts.
 */
#include "quick_actions.h"
#include "shell_fixture.h"

#include <QLocale>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::findShownItem;
using test::runTask;
using test::waitFor;

const QString me = test::ShellFixture::me;

// The open message's header in the real window: the sender's name and
// address, the recipients with the account as "me" and a long list cut
// short, and the date and time in the person's locale.
TEST(ReaderHeader, NamesSenderRecipientsAndTime)
{
    test::ShellFixture fixture;
    runTask(fixture.store->registerAccount(me, vocabulary::providerType::imapSmtp));
    // Kept in a variable because the date check below formats this same moment.
    const QDateTime sent = fixture.clock->now().addSecs(-3600);
    runTask(fixture.store->upsertMessage(StoredMessage{
        .accountId = me,
        .remoteId = QStringLiteral("1"),
        .fromAddress = QStringLiteral("ann@example.org"),
        .fromDisplay = QStringLiteral("Ann Example"),
        .subject = QStringLiteral("Plans for the launch"),
        .preview = QStringLiteral("Here is the plan"),
        .sentAt = sent,
        .screeningState = vocabulary::screening::accepted,
        .to = {me, QStringLiteral("bob@example.org"), QStringLiteral("cy@example.org"),
               QStringLiteral("dee@example.org"), QStringLiteral("eve@example.org")},
        .cc = {QStringLiteral("fay@example.org")},
    }));
    runTask(fixture.store->saveBody(me, "1", QStringLiteral("Here is the plan for the launch."), std::nullopt));
    runTask(fixture.mail().ensureRestored());
    QQuickWindow* window = fixture.start();
    ASSERT_NE(window, nullptr);
    window->resize(1300, 800);
    fixture.application.router().go(QStringLiteral("/inbox"));
    const QString row = "row:" + me + "/1";
    ASSERT_TRUE(waitFor([&] { return findShownItem(window, row) != nullptr; }));
    test::clickItem(window, findShownItem(window, row));

    // Gives an empty string while the section or the label is not shown, so it can be polled while
    // the reader is still opening.
    const auto shown = [&](const char* name) {
        QQuickItem* section = findShownItem(window, "section:" + me + "/1");
        QQuickItem* item = section ? findShownItem(section, QString::fromLatin1(name)) : nullptr;
        return item ? item->property("text").toString() : QString();
    };
    ASSERT_TRUE(waitFor([&] { return shown("sectionSender") == QLatin1String("Ann Example"); }));
    // Of the five recipients, the account reads "me" and the next two are named; the other two are
    // counted, 5 - 3 = 2. The copy recipient is listed apart and is not part of that count.
    EXPECT_EQ(shown("sectionDetails"),
              "ann@example.org · to me, bob@example.org, cy@example.org and 2 more · cc fay@example.org");
    // Locale and time zone come from the machine running the test, so the expected text is built
    // here instead of being written out.
    EXPECT_EQ(shown("sectionDate"), QLocale().toString(sent.toLocalTime(), QLocale::LongFormat));
    test::captureInBothThemes(fixture.application.scope(), window, QStringLiteral("reader-header"));
}

}  // namespace
}  // namespace fenro
