/*
 * Runs the application on stored mail whose fields carry image tags, and checks that they appear
 * as plain text and that no request reaches a counting local server. SetUp starts the server,
 * stores three messages and opens the window. The first test then walks from the inbox to the
 * reader, a notice and the screening card, while the second asks the QML engine's network manager
 * directly. Both end on the same request counter, so they let some time pass before reading it: a
 * request still on its way would be missed.
 */
#include "mime/html_sanitizer.h"
#include "quick_actions.h"
#include "shell_fixture.h"
#include "support/local_http_server.h"

#include <gtest/gtest.h>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QQuickItem>

#include <atomic>

namespace fenro {
namespace {

using test::findItem;
using test::findShownItem;
using test::runTask;
using test::waitFor;

const QString me = test::ShellFixture::me;
const QString stranger = QStringLiteral("stranger@z.test");

// Mail whose every shown field tries to load an image from a server on
// 127.0.0.1 that counts what it is asked for. The whole application shows it
// in the inbox, the reader, a notice and the screening card; nothing may
// reach the server, and every field must show the value as the text it is.
class HostileMailTest : public testing::Test {
protected:
    void SetUp() override
    {
        server.routes().Get(".*", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.set_content("GIF89a", "image/gif");
        });
        server.start();
        runTask(fixture.store->registerAccount(me, vocabulary::providerType::imapSmtp));
        put({.remoteId = "1",
             .fromAddress = "mallory@z.test",
             .fromDisplay = tagged("sender"),
             .subject = tagged("subject"),
             .preview = tagged("preview"),
             .screeningState = vocabulary::screening::accepted});
        runTask(fixture.store->saveBody(me, "1", std::nullopt,
                                        tagged("body") + "<p>Dear customer,</p><b>pay now</b>" + tagged("body2")));
        // The second name holds U+202E, which makes the text after it display right to left:
        // "fdp.jar" reads as "raj.pdf", so a .jar file would look like a PDF.
        runTask(fixture.store->saveAttachments(
            me, "1",
            {{.id = "a", .filename = tagged("attachment") + ".pdf", .size = 2048},
             {.id = "b", .filename = QStringLiteral("invoice") + QChar(0x202E) + "fdp.jar", .size = 4096}}));
        put({.remoteId = "2",
             .fromAddress = "newsletter@z.test",
             .fromDisplay = QChar(0x202E) + QStringLiteral("moc.knab Support"),
             .subject = QStringLiteral("A very long newsletter"),
             .preview = QStringLiteral("Too long to show"),
             .screeningState = vocabulary::screening::accepted});
        // 300,000 unclosed tags of five characters make 1,500,000 characters of ever deeper
        // nesting; the first test expects tooLargeToDisplay in place of this body.
        runTask(fixture.store->saveBody(me, "2", std::nullopt, QStringLiteral("<div>").repeated(300000)));
        // Pending, unlike the two accepted messages above, so this sender gets a card on the
        // screening page.
        put({.remoteId = "3",
             .fromAddress = stranger,
             .fromDisplay = tagged("stranger"),
             .subject = tagged("card-subject"),
             .preview = tagged("card-preview"),
             .screeningState = vocabulary::screening::pending});
        runTask(fixture.mail().ensureRestored());
        window = fixture.start();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the window
        // without checking it again.
        ASSERT_NE(window, nullptr);
        window->resize(1300, 800);
    }

    // For "subject" this gives an img tag with the source <server url>/subject.png, followed by
    // "subject" in bold. Text taken for HTML would therefore fetch the image and lose its visible
    // tags.
    QString tagged(const QString& field) const
    {
        return QStringLiteral("<img src=\"%1/%2.png\"><b>%2</b>").arg(server.url(), field);
    }

    // Overwrites the account and the time the caller set. The time is the id in minutes before the
    // fixture's clock, so "1" is the newest message and "3" is two minutes older; ids have to be
    // numeric.
    void put(StoredMessage message)
    {
        message.accountId = me;
        message.sentAt = fixture.clock->now().addSecs(-60 * message.remoteId.toInt());
        runTask(fixture.store->upsertMessage(message));
    }

    // Draws a few frames and gives any fetch time to reach the server.
    void settle()
    {
        for (int frame = 0; frame < 3; ++frame) {
            window->grabWindow();
            QTest::qWait(250);
        }
    }

    // Every text item below `item` that shows a hostile value shows it as
    // plain text; returns how many there are.
    int plainTextFieldsWithTags(QQuickItem* item)
    {
        int shown = 0;
        for (QQuickItem* child : item->childItems()) {
            const QString text = child->property("text").toString();
            // The check for a valid textFormat matters: a missing property converts to 0, the
            // value of plain text, and would count as a pass.
            if (child->isVisible() && text.contains(QLatin1String("<img")) && child->property("textFormat").isValid()) {
                ++shown;
                EXPECT_EQ(child->property("textFormat").toInt(), 0)
                    << child->metaObject()->className() << " shows " << text.toStdString() << " as rich text";
            }
            shown += plainTextFieldsWithTags(child);
        }
        return shown;
    }

    // The text of the shown body of the message's section, empty while there is none.
    QString sectionBody(const QString& remoteId) const
    {
        // A missing section or body gives an empty string instead of a failure, so this can be
        // polled inside waitFor while the reader loads.
        QQuickItem* section = findShownItem(window, "section:" + me + "/" + remoteId);
        QQuickItem* body = section ? findItem(section, QStringLiteral("sectionBody")) : nullptr;
        return body ? body->property("text").toString() : QString();
    }

    void click(const QString& name)
    {
        // A failed assertion returns from this helper alone; the calling test records the failure
        // and goes on.
        ASSERT_TRUE(waitFor([&] { return findShownItem(window, name) != nullptr; })) << name.toStdString();
        test::clickItem(window, findShownItem(window, name));
    }

    void capture(const QString& name) { test::captureInBothThemes(fixture.application.scope(), window, name); }

    test::LocalHttpServer server;
    // Atomic because the server's handler increments it on another thread while the test reads it.
    std::atomic<int> requests{0};
    test::ShellFixture fixture;
    QQuickWindow* window = nullptr;
};

TEST_F(HostileMailTest, NoFieldLoadsAnythingAndEachShowsItsTagsAsText)
{
    fixture.application.router().go(QStringLiteral("/inbox"));
    ASSERT_TRUE(waitFor([&] { return findItem(window, "row:" + me + "/1") != nullptr; }));
    settle();
    // The minimum count keeps the check from passing on a view that shows none of the tagged
    // fields.
    EXPECT_GE(plainTextFieldsWithTags(window->contentItem()), 3) << "sender, subject and preview of the row";
    capture(QStringLiteral("hostile-inbox"));

    click("row:" + me + "/1");
    ASSERT_TRUE(waitFor([&] { return findItem(window, "attachment:" + tagged("attachment") + ".pdf") != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return sectionBody("1").contains(QLatin1String("pay now")); }));
    settle();
    EXPECT_GE(plainTextFieldsWithTags(window->contentItem()), 5) << "the heading, the sender and the attachment too";
    // The item's name is the stored file name without its U+202E character.
    EXPECT_NE(findShownItem(window, QStringLiteral("attachment:invoicefdp.jar")), nullptr)
        << "the right-to-left override is shown";
    capture(QStringLiteral("hostile-reader"));

    // The attachment cannot be downloaded here: the notice names it.
    click("attachment:" + tagged("attachment") + ".pdf");
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* notice = findItem(window, QStringLiteral("noticeText"));
        return notice && notice->property("text").toString().contains(tagged("attachment"));
    }));
    settle();
    EXPECT_EQ(findItem(window, QStringLiteral("noticeText"))->property("textFormat").toInt(), 0);

    click("row:" + me + "/2");
    ASSERT_TRUE(waitFor([&] { return sectionBody("2").contains(tooLargeToDisplay); }, std::chrono::seconds(20)));
    settle();
    capture(QStringLiteral("hostile-huge-html"));

    fixture.application.router().go(QStringLiteral("/screening"));
    ASSERT_TRUE(waitFor([&] { return findItem(window, "senderCard:" + stranger) != nullptr; }));
    settle();
    // Counts below the card alone, so tagged text elsewhere in the window cannot make up the
    // three.
    EXPECT_GE(plainTextFieldsWithTags(findItem(window, "senderCard:" + stranger)), 3)
        << "name, subject and preview of the card";
    capture(QStringLiteral("hostile-screening"));

    // The counter is never reset, so a single request from any of the views above fails here.
    EXPECT_EQ(requests.load(), 0);
}

TEST_F(HostileMailTest, TheEngineRefusesEveryRemoteRequest)
{
    QNetworkAccessManager* network = qmlEngine(window)->networkAccessManager();
    ASSERT_NE(network, nullptr);
    // The first address leads to the running server, which would answer and count the request. The
    // server cannot count the ftp one, so there the reply's error is the only evidence.
    for (const QString& url : {server.url() + "/image.png", QStringLiteral("ftp://127.0.0.1/file")}) {
        QNetworkReply* reply = network->get(QNetworkRequest(QUrl(url)));
        ASSERT_TRUE(waitFor([&] { return reply->isFinished(); }));
        // This exact error tells a refusal by policy from a connection that was tried and failed.
        EXPECT_EQ(reply->error(), QNetworkReply::ContentAccessDenied) << url.toStdString();
        reply->deleteLater();
    }
    QTest::qWait(300);
    EXPECT_EQ(requests.load(), 0);
}

}  // namespace
}  // namespace fenro
