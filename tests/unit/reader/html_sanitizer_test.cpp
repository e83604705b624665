/*
 * Runs hostile, ordinary and oversized HTML through sanitizeMailHtml and checks the string it
 * returns. Most tests are tables of inputs that look for one fragment in the result, so they say
 * nothing about the rest of it. Input that is too long or nested too deeply comes back as a lone
 * paragraph holding tooLargeToDisplay. sanitizeMailHtmlWithLinks, covered last, returns the HTML
 * with a separate list of link targets. The tests share no state.
 */
#include "mime/html_sanitizer.h"
#include "support/fixtures.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

// Each hostile input and a piece of it that must not survive.
TEST(HtmlSanitizer, RemovesEverythingThatCanFetchOrRun)
{
    // The forbidden piece is the host for anything that would fetch and the payload for anything
    // that would run, so it does not matter which tag or attribute lets it through. The row with
    // 75rl spells url with a CSS escape, 75 being the hexadecimal code of u, so a search for the
    // plain word would miss it.
    const struct {
        const char* html;
        const char* forbidden;
    } cases[] = {
        {"<p>a<script>alert(1)</script>b</p>", "alert"},
        {"<p>a<img src='http://t.test/p.gif' width=1 height=1>b</p>", "t.test"},
        {"<p>a<IMG SRC=http://t.test/p.gif>b</p>", "img"},
        {"<image href='http://t.test/x'>", "t.test"},
        {"<picture><source srcset='http://t.test/a.webp'><img src='http://t.test/a.png'></picture>", "t.test"},
        {"<style>@import url(http://t.test/a.css); body{background:url(http://t.test/b)}</style><p>x</p>", "t.test"},
        {"<link rel=stylesheet href='http://t.test/a.css'><p>x</p>", "t.test"},
        {"<p style=\"background-image:url(http://t.test/b.png)\">x</p>", "t.test"},
        {"<p style=\"background:url('http://t.test/b.png') red\">x</p>", "t.test"},
        {"<p style=\"color: red; list-style-image: url(http://t.test/c)\">x</p>", "t.test"},
        {"<p style=\"color:\\75rl(http://t.test/e)\">x</p>", "t.test"},
        {"<p style=\"width: expression(alert(1))\">x</p>", "alert"},
        {"<table background='http://t.test/bg.png'><tr><td background='http://t.test/c.png'>x</td></tr></table>",
         "t.test"},
        {"<body background='http://t.test/bg.png'>x</body>", "t.test"},
        {"<iframe src='http://t.test/frame'></iframe><p>x</p>", "t.test"},
        {"<object data='http://t.test/o.swf'></object><embed src='http://t.test/e.swf'>", "t.test"},
        {"<video poster='http://t.test/v.png' src='http://t.test/v.mp4'></video>", "t.test"},
        {"<audio src='http://t.test/a.mp3'></audio>", "t.test"},
        {"<form action='http://t.test/post'><input type=image src='http://t.test/i.png'></form>", "t.test"},
        {"<a href='http://t.test/track'>click</a>", "t.test"},
        {"<p onclick='alert(1)' onmouseover='alert(2)'>x</p>", "alert"},
        {"<meta http-equiv=refresh content='0;url=http://t.test/r'>", "t.test"},
        {"<base href='http://t.test/'><p>x</p>", "t.test"},
        {"<svg><image href='http://t.test/s.png'/></svg>", "t.test"},
        {"<p>x<!-- http://t.test/comment --></p>", "t.test"},
        {"<div style=\"font-family: x; src: url(http://t.test/f.woff)\">x</div>", "t.test"},
    };
    for (const auto& c : cases) {
        const QString clean = sanitizeMailHtml(QString::fromUtf8(c.html));
        EXPECT_FALSE(clean.contains(QString::fromUtf8(c.forbidden), Qt::CaseInsensitive))
            << c.html << "\n  became: " << clean.toStdString();
    }
}

TEST(HtmlSanitizer, KeepsTextStructureAndHarmlessStyling)
{
    // Each expected string is a fragment, so markup around it is allowed. The rows also fix how
    // output is normalised: attribute values come back in double quotes, a table gains the tbody
    // that HTML parsing implies, section turns into div, and an unknown element or a link goes
    // while its text stays.
    const struct {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<p>Hello <b>world</b></p>", "<p>Hello <b>world</b></p>"},
        {"<a href='http://x.test'>the link</a>", "the link"},
        {"<p style='color: #336699; font-weight: bold'>x</p>", "<p style=\"color: #336699; font-weight: bold\">x</p>"},
        {"<p style='color: rgb(1, 2, 3)'>x</p>", "<p style=\"color: rgb(1, 2, 3)\">x</p>"},
        {"<table border=1><tr><td colspan=2 bgcolor='#eee'>x</td></tr></table>",
         "<table border=\"1\"><tbody><tr><td colspan=\"2\" bgcolor=\"#eee\">x</td></tr></tbody></table>"},
        {"<p>a &lt;b&gt; &amp; c</p>", "<p>a &lt;b&gt; &amp; c</p>"},
        {"<section>one</section>", "<div>one</div>"},
        {"line<br>two<hr>", "line<br>two<hr>"},
        {"<p>before<img src=x>after</p>", "<p>beforeafter</p>"},
        {"<x-custom>kept text</x-custom>", "kept text"},
    };
    for (const auto& c : cases) {
        const QString clean = sanitizeMailHtml(QString::fromUtf8(c.html));
        EXPECT_TRUE(clean.contains(QString::fromUtf8(c.expected))) << c.html << "\n  became: " << clean.toStdString();
    }
}

TEST(HtmlSanitizer, EscapesAttributeValues)
{
    // The single quotes make the double quote, the bracket and the script tag part of the width
    // value. Written back between double quotes without escaping, that value would end after the 1
    // and the rest would become a live script element.
    const QString clean = sanitizeMailHtml("<td width='1\"><script>alert(1)</script>'>x</td>");
    EXPECT_FALSE(clean.contains("<script"));
}

// Gives opening tags only. Nothing closes them, so repeats of a tag such as div nest one inside
// another.
QString repeated(const char* piece, int times)
{
    return QString::fromUtf8(piece).repeated(times);
}

// Deep nesting of every kind a writer or a parser can trip on: up to the
// limit each comes back with its innermost text and a tree no deeper than
// the view can lay out; past it (8,000 divs crashed the old recursive writer,
// and the parser's time grows with length times depth) only the notice shows.
TEST(HtmlSanitizer, SurvivesDeepNesting)
{
    const QString notice = QStringLiteral("<p>") + tooLargeToDisplay + QStringLiteral("</p>");
    // depth counts repeats of open, not elements: 490 repeats of the b and i pair open 980
    // elements. tag is what to count in the output, left without its closing bracket so that a tag
    // carrying attributes counts too.
    const struct {
        const char* open;
        const char* tag;
        int depth;
        bool shown;
    } cases[] = {
        {"<div>", "<div", 990, true},
        {"<b><i>", "<b", 490, true},
        {"<table><tr><td>", "<table", 990, true},
        {"<blockquote>", "<blockquote", 990, true},
        {"<x-unknown>", "<div", 990, true},
        {"<div style='color: red'><p>", "<div", 990, true},
        {"<ul><li>", "<ul", 990, true},
        {"<div>", "<div", 8000, false},
        {"<div>", "<div", 200000, false},
        {"<b><i>", "<b", 50000, false},
        {"<table><tr><td>", "<table", 60000, false},
    };
    for (const auto& c : cases) {
        const QString html = repeated(c.open, c.depth) + QStringLiteral("innermost");
        const QString clean = sanitizeMailHtml(html);
        // Past the limit the result must equal the notice exactly, so no part of the input may
        // come through.
        if (!c.shown) {
            EXPECT_EQ(clean, notice) << c.open << " x" << c.depth;
            continue;
        }
        EXPECT_TRUE(clean.contains(QStringLiteral("innermost"))) << c.open << " x" << c.depth;
        // The input is a single chain, so the number of opening tags left bounds how deep that tag
        // can nest: 990 divs go in and at most 64 may come out.
        EXPECT_LE(clean.count(QString::fromUtf8(c.tag)), 64) << c.open << " x" << c.depth;
    }
}

// Found by fuzzing: NUL characters inside a table made the parser abort the
// whole process.
TEST(HtmlSanitizer, SurvivesNulCharactersInsideATable)
{
    const QString html = QString::fromUtf8(test::fixture(QStringLiteral("hostile/nul-in-table.html")));
    // Makes sure the NULs lived through reading and decoding; without them the rest would pass and
    // prove nothing.
    ASSERT_TRUE(html.contains(QChar(u'\0')));
    const QString clean = sanitizeMailHtml(html);
    EXPECT_TRUE(clean.contains(QStringLiteral("<table"))) << clean.toStdString();
    EXPECT_FALSE(clean.contains(QChar(u'\0')));
}

// Found by fuzzing: a table holding foreign content made the parser abort the
// whole process.
TEST(HtmlSanitizer, SurvivesATableHoldingForeignContentAndATemplate)
{
    const QString html = QString::fromUtf8(test::fixture(QStringLiteral("hostile/table-with-template-and-math.html")));
    EXPECT_TRUE(sanitizeMailHtml(html).contains(QStringLiteral("<table")));
}

TEST(HtmlSanitizer, ShowsANoticeInsteadOfHtmlPastTheSizeLimit)
{
    // The opening tag takes three characters, so this is exactly maxSanitisedHtmlLength long and
    // must still be shown.
    const QString atLimit = QStringLiteral("<p>") + QString(maxSanitisedHtmlLength - 3, QLatin1Char('a'));
    EXPECT_TRUE(sanitizeMailHtml(atLimit).startsWith(QStringLiteral("<p>aaa")));

    // One character more tips it over, so the markup counts towards the length as well as the
    // text.
    const QString pastLimit = atLimit + QLatin1Char('a');
    EXPECT_EQ(sanitizeMailHtml(pastLimit), QStringLiteral("<p>") + tooLargeToDisplay + QStringLiteral("</p>"));
}

// Every number the text layout reads is held to bounds: a cell padding of
// fifty million pixels made the layout loop for good. Ordinary values, and
// words and colours beside the numbers, come through as written.
TEST(HtmlSanitizer, ClampsEveryNumberThatReachesLayout)
{
    // Other units are held to the same length as pixels, at 16 to the em and 96 to the inch: the
    // 200px bound becomes 12.5em (200 / 16) or 150pt (200 * 72 / 96). 1e400 is too large for a
    // double and still lands on the bound. A negative margin-top rises to 0, while text-indent may
    // go down to -200px. A declaration in vw is dropped alone and leaves the colour beside it.
    const struct {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<table cellpadding='50000000'><tr><td>x</td></tr></table>", "<table cellpadding=\"200\">"},
        {"<table cellspacing='1e400'><tr><td>x</td></tr></table>", "<table cellspacing=\"200\">"},
        {"<table width='99999999'><tr><td>x</td></tr></table>", "<table width=\"2000\">"},
        {"<table width='250%'><tr><td>x</td></tr></table>", "<table width=\"100%\">"},
        {"<table border='-5'><tr><td>x</td></tr></table>", "<table border=\"0\">"},
        {"<table><tr><td colspan='99999' rowspan='0'>x</td></tr></table>", "<td colspan=\"100\" rowspan=\"1\">"},
        {"<font size='-2'>x</font>", "<font size=\"-2\">"},
        {"<hr size='99999'>", "<hr size=\"100\">"},
        {"<div style='margin: 1073741824px'>x</div>", "<div style=\"margin: 200px\">"},
        {"<div style='margin: 0 auto 1073741824px 10px'>x</div>", "<div style=\"margin: 0 auto 200px 10px\">"},
        {"<div style='padding-left: 9e99em'>x</div>", "<div style=\"padding-left: 12.5em\">"},
        {"<div style='padding: 3000pt'>x</div>", "<div style=\"padding: 150pt\">"},
        {"<div style='width: 1000000px; color: #123456'>x</div>", "<div style=\"width: 2000px; color: #123456\">"},
        {"<div style='font-size: 100000px'>x</div>", "<div style=\"font-size: 120px\">"},
        {"<div style='line-height: 150%'>x</div>", "<div style=\"line-height: 150%\">"},
        {"<div style='text-indent: -5000px'>x</div>", "<div style=\"text-indent: -200px\">"},
        {"<div style='margin-top: -40px'>x</div>", "<div style=\"margin-top: 0px\">"},
        {"<p style='padding: 12px 24px'>x</p>", "<p style=\"padding: 12px 24px\">"},
        {"<p style='height: 20vw; color: red'>x</p>", "<p style=\"color: red\">"},
        {"<table><tr><td width='abc'>x</td></tr></table>", "<td>x</td>"},
    };
    for (const auto& c : cases) {
        const QString clean = sanitizeMailHtml(QString::fromUtf8(c.html));
        EXPECT_TRUE(clean.contains(QString::fromUtf8(c.expected))) << c.html << "\n  became: " << clean.toStdString();
    }
}

// Links a person may open keep their target in the link table and point
// to it by reference; any other link keeps its text only.
TEST(HtmlSanitizer, KeepsOpenableLinksAsReferencesToTheirTargets)
{
    const SanitisedHtml clean = sanitizeMailHtmlWithLinks(QStringLiteral(
        "<p><a href='https://shop.test/a?b=1'>The <b>shop</b></a> "
        "<a href='mailto:ann@x.test?subject=Hi'>write</a> "
        "<a href='javascript:alert(1)'>script</a> <a href='file:///etc/passwd'>file</a> "
        "<a href='data:text/html,x'>data</a> <a href='ftp://x.test/'>ftp</a> <a>none</a></p>"));
    // The table follows the order of the links in the mail and holds only those that may be
    // opened, two of the seven here. text is the visible wording without inner markup, so the bold
    // tag leaves no trace.
    const std::vector<MailLink> expected{
        {.target = QUrl(QStringLiteral("https://shop.test/a?b=1")), .text = QStringLiteral("The shop")},
        {.target = QUrl(QStringLiteral("mailto:ann@x.test?subject=Hi")), .text = QStringLiteral("write")},
    };
    EXPECT_EQ(clean.links, expected);
    // The number after the colon is the position in links, so HTML and list have to be kept
    // together.
    EXPECT_TRUE(clean.html.contains(QStringLiteral("<a href=\"link:0\">The <b>shop</b></a>"))) << clean.html.toStdString();
    EXPECT_TRUE(clean.html.contains(QStringLiteral("<a href=\"link:1\">write</a>")));
    // The places the two good links lead to are in this list as well: an openable target may stand
    // in the table but not in the HTML.
    for (const char* gone : {"javascript", "file:", "data:", "ftp:", "passwd", "shop.test", "ann@"})
        EXPECT_FALSE(clean.html.contains(QString::fromUtf8(gone))) << gone;
    EXPECT_TRUE(clean.html.contains(QStringLiteral("script file data ftp none")));
    // With no link table to point into, even a good link is reduced to its text.
    EXPECT_EQ(sanitizeMailHtml(QStringLiteral("<a href='https://shop.test/'>shop</a>")), QStringLiteral("shop"));
}

}  // namespace
}  // namespace fenro
