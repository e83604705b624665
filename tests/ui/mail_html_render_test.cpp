/*
 * Proves that sanitised mail makes the reader's text element fetch nothing, using a control to
 * show that the measurement works. Both tests draw the same hostile message in a QML TextEdit
 * while a local server counts every GET it receives. The raw message must push the count above
 * zero; the sanitised one must leave it at zero with its text still readable.
 */
#include "mime/html_sanitizer.h"
#include "support/local_http_server.h"
#include "support/quick_items.h"
#include "support/run_task.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace fenro {
namespace {

// A message that tries every way of making the reader call home.
QString hostileMessage(const QString& server)
{
    // A single arg() call replaces every %1, so all the addresses lead to the counting server. The
    // raw string needs its html delimiter because the inline style contains a parenthesis followed
    // by a quote, which would end a plain one.
    return QStringLiteral(R"html(<html><head>
<link rel="stylesheet" href="%1/style.css">
<style>@import url(%1/import.css); body { background-image: url(%1/body-bg.png); }</style>
<script src="%1/script.js"></script>
</head><body background="%1/body-attr.png">
<p>Dear customer, <b>read this</b>.</p>
<img src="%1/pixel.gif" width="1" height="1">
<IMG SRC="%1/upper.png">
<p style="background:url('%1/inline-bg.png')">styled</p>
<table background="%1/table-bg.png"><tr><td background="%1/cell-bg.png">cell</td></tr></table>
<iframe src="%1/frame.html"></iframe>
<object data="%1/object.swf"></object><embed src="%1/embed.swf">
<video poster="%1/poster.png" src="%1/video.mp4"></video>
<picture><source srcset="%1/source.webp"><img src="%1/picture.png"></picture>
<a href="%1/link">a link</a>
<img src="%1/tracking.gif?id=42" style="display:none">
</body></html>)html")
        .arg(server);
}

// The reader's body element: rich text in a read-only, selectable text edit.
constexpr auto readerQml = R"(
import QtQuick
Window {
    width: 640; height: 480; visible: true
    TextEdit {
        objectName: "body"
        anchors.fill: parent
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
    }
}
)";

class MailHtmlRenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The pattern matches any path, so a fetch is counted whatever it asks for. The reply is
        // no real image; only its arrival matters.
        server.routes().Get(".*", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.set_content("x", "image/gif");
        });
        server.start();
        QQmlComponent component(&engine);
        component.setData(readerQml, QUrl(QStringLiteral("qrc:/reader-test.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        body = test::findItem(window.get(), QStringLiteral("body"));
        ASSERT_NE(body, nullptr);
    }

    // Shows `html`, draws it, and gives any fetch time to reach the server.
    void render(const QString& html)
    {
        body->setProperty("text", html);
        // Grabbing forces a frame to be drawn, which makes the element ask for its images. The
        // second grab, after the wait, draws again with whatever has come back.
        window->grabWindow();
        QTest::qWait(700);
        window->grabWindow();
    }

    test::LocalHttpServer server;
    // Atomic because the server's handler increments it outside the test's own thread.
    std::atomic<int> requests{0};
    // Declared before the window so that it is destroyed after it; the QML objects need their
    // engine while they live.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* body = nullptr;
};

TEST_F(MailHtmlRenderTest, TheUnsanitisedMessageWouldReachTheServer)
{
    // Shows that this set-up notices a fetch at all.
    render(hostileMessage(server.url()));
    EXPECT_GT(requests.load(), 0);
}

TEST_F(MailHtmlRenderTest, TheSanitisedMessageRendersItsTextAndFetchesNothing)
{
    render(sanitizeMailHtml(hostileMessage(server.url())));
    EXPECT_EQ(requests.load(), 0);

    // The element hands its text back as HTML, so it is parsed once more to compare plain words:
    // the bold tags around "read this" would otherwise split the expected sentence.
    QTextDocument document;
    document.setHtml(body->property("text").toString());
    const QString shown = document.toPlainText();
    EXPECT_TRUE(shown.contains("Dear customer, read this."));
    EXPECT_TRUE(shown.contains("a link"));
    EXPECT_TRUE(shown.contains("cell"));
}

}  // namespace
}  // namespace fenro
