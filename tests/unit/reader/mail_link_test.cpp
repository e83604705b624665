/*
 * Covers three functions around MailLink: plainTextWithLinks finds addresses in plain text and
 * lists them as links, isOpenableLink decides from the target alone whether it may open, and
 * misleads compares the target with the visible text. The HTML from plainTextWithLinks refers to a
 * link by its number, so list and markup belong together.
 */
#include "mime/mail_link.h"
#include "mime/plain_text_links.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

// A link misleads when its text names a host or an address other than the
// one it goes to; a text naming nothing, or the same place, does not.
TEST(MailLink, MisleadsWhenItsTextNamesAnotherPlace)
{
    const struct {
        const char* text;
        const char* target;
        bool misleading;
    } cases[] = {
        {"Read more", "https://news.test/article", false},
        {"news.test", "https://news.test/article", false},
        {"www.news.test", "https://news.test/", false},
        {"news.test", "https://www.news.test/", false},
        {"https://news.test/a", "https://mail.news.test/b", false},
        {"Your bank: bank.test", "https://bank.test.evil.test/login", true},
        {"paypal.com", "https://evil.test/", true},
        {"https://bank.test/login", "http://192.0.2.7/", true},
        {"ann@x.test", "mailto:ann@x.test", false},
        {"Write to ann@x.test", "mailto:bob@y.test", true},
        {"ann@x.test", "https://x.test/", true},
        {"support.x.test", "mailto:help@x.test", true},
        {"x.test", "mailto:help@x.test", false},
    };
    for (const auto& c : cases) {
        const MailLink link{.target = QUrl(QString::fromUtf8(c.target)), .text = QString::fromUtf8(c.text)};
        EXPECT_EQ(misleads(link), c.misleading) << c.text << " -> " << c.target;
    }
}

TEST(MailLink, OnlyWebAndMailLinksOpen)
{
    for (const char* openable : {"https://a.test/", "http://a.test/x", "mailto:a@b.test", "MAILTO:a@b.test"})
        EXPECT_TRUE(isOpenableLink(QUrl(QString::fromUtf8(openable)))) << openable;
    // The scheme is not enough: https without a host and mailto without an address are refused
    // too.
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", "ftp://a.test/",
                                "https:///nohost", "mailto:", "tel:+123", "smb://a.test/share", "cid:part1"})
        EXPECT_FALSE(isOpenableLink(QUrl(QString::fromUtf8(refused)))) << refused;
}

// Addresses written in plain text become links; the sentence's punctuation
// stays outside, and nothing of the text is read as markup.
TEST(PlainTextLinks, MakesWebAndMailAddressesLinks)
{
    const SanitisedHtml linked = plainTextWithLinks(QStringLiteral(
        "See https://a.test/x?y=1&z=2. Or www.b.test, or write to ann@c.test!\n<b>not bold</b> (https://d.test/)"));
    const std::vector<MailLink> expected{
        {.target = QUrl(QStringLiteral("https://a.test/x?y=1&z=2")), .text = QStringLiteral("https://a.test/x?y=1&z=2")},
        {.target = QUrl(QStringLiteral("https://www.b.test")), .text = QStringLiteral("www.b.test")},
        {.target = QUrl(QStringLiteral("mailto:ann@c.test")), .text = QStringLiteral("ann@c.test")},
        {.target = QUrl(QStringLiteral("https://d.test/")), .text = QStringLiteral("https://d.test/")},
    };
    EXPECT_EQ(linked.links, expected);
    EXPECT_TRUE(linked.html.contains(
        QStringLiteral("See <a href=\"link:0\">https://a.test/x?y=1&amp;z=2</a>. Or <a href=\"link:1\">www.b.test</a>,")))
        << linked.html.toStdString();
    EXPECT_TRUE(linked.html.contains(QStringLiteral("&lt;b&gt;not bold&lt;/b&gt; (<a href=\"link:3\">")));
    EXPECT_TRUE(plainTextWithLinks(QStringLiteral("no links here")).links.empty());
}

}  // namespace
}  // namespace fenro
