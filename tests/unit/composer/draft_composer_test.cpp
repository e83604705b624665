/*
 * Checks how recipient text, an HTML signature and a draft's fields turn into an outgoing message.
 * The first two tests run the text helpers over tables of input and expected output. The
 * ComposeDraft tests then compare finished drafts, where the signature shows up twice: as plain
 * text with its tags gone, and as the original markup in the HTML form. The tests share no state.
 */
#include "mail/composing/draft_composer.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

TEST(ParseAddresses, Cases)
{
    const struct {
        QString field;
        std::vector<QString> expected;
    } cases[]{
        {"a@x.test; b@y.test,, c@z.test  ", {"a@x.test", "b@y.test", "c@z.test"}},
        {"  , ;;, \t ", {}},
        {"", {}},
        {"a@x.test, a@x.test", {"a@x.test", "a@x.test"}},
        {"Alice <Alice@X.test>; not-an-address", {"Alice <Alice@X.test>", "not-an-address"}},
        {R"("Doe, Jane" <jane@x.test>, bob@y.test)", {R"("Doe, Jane" <jane@x.test>)", "bob@y.test"}},
        {"Team: ann@x.test, Bob  Lee <bob@y.test>;", {"ann@x.test", "Bob Lee <bob@y.test>"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseAddresses(c.field), c.expected) << c.field.toStdString();
}

// Tags must go before entities are decoded, or the text &lt;b&gt; would turn into a tag and
// vanish. Decoding is a single pass, so &amp;lt; ends as &lt; and not as <. Three or more line
// ends in a row shrink to two, and </td></tr> together end just one line.
TEST(StripHtml, Cases)
{
    const struct {
        const char* name;
        QString html;
        QString expected;
    } cases[]{
        {"signature with break and paragraphs", "Jane Doe<br/><p>Sales &amp; Support</p><p>Acme Ltd</p>",
         "Jane Doe\nSales & Support\nAcme Ltd"},
        {"upper-case break with a blank", "A<BR >B", "A\nB"},
        {"five breaks collapse to one blank line", "A<br><br><br><br><br>B", "A\n\nB"},
        {"closing block tags end lines", "<div>one</div><li>two</li><H2>three</H2><tr><td>four</td></tr>five",
         "one\ntwo\nthree\nfour\nfive"},
        {"other tags vanish", "<span style=\"x\">a</span><b>b</b><a href='u'>c</a>", "abc"},
        {"a lone < stays", "1 < 2", "1 < 2"},
        {"entities are decoded after tags are gone", "x&nbsp;&lt;b&gt; &quot;q&quot; it&#39;s", "x <b> \"q\" it's"},
        {"an escaped entity is decoded once", "&amp;lt;", "&lt;"},
        {"other entities stay", "&copy; &#169;", "&copy; &#169;"},
        {"surrounding blanks trimmed", "  <p> </p>\n<br>", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripHtml(c.html), c.expected) << c.name;
}

TEST(ComposeDraft, WithoutSignatureTheBodyGoesOutUnchanged)
{
    // An absent, an empty and a blank signature all count as none. The body is then not even
    // trimmed, and no HTML form is made.
    const std::optional<QString> noSignatures[]{std::nullopt, QString(""), QString(" \n\t ")};
    for (const auto& signature : noSignatures) {
        const DraftMessage draft = composeDraft({.body = "\n Hi there \n", .signature = signature});
        EXPECT_EQ(draft.text, "\n Hi there \n");
        EXPECT_FALSE(draft.html.has_value());
    }
}

TEST(ComposeDraft, SignatureGivesTextAndHtmlForms)
{
    const DraftMessage draft = composeDraft({.body = "if a < b\nthen", .signature = QString("  <b>Jane</b>\n")});
    EXPECT_EQ(draft.text, "if a < b\nthen\n\n-- \nJane");
    EXPECT_EQ(draft.html, "<div>if a &lt; b<br>then</div><br>-- <br><div><b>Jane</b></div>");
}

TEST(ComposeDraft, HtmlFormEscapesTheBodyAndKeepsItsBlankLines)
{
    // The body is escaped but the signature's markup is not. The & of an entity made for another
    // character must not be escaped again, or < would give &amp;lt;. In the text form the body's
    // two closing line ends add to the separator's two, hence four before the dashes.
    const DraftMessage draft = composeDraft({.body = "\n&<>\"'/\n\n", .signature = QString("<i>J</i>")});
    EXPECT_EQ(draft.text, "\n&<>\"'/\n\n\n\n-- \nJ");
    EXPECT_EQ(draft.html, "<div><br>&amp;&lt;&gt;&quot;&#39;&#47;<br><br></div><br>-- <br><div><i>J</i></div>");
}

TEST(ComposeDraft, CopiesEveryOtherField)
{
    // Without a signature the expected draft has text equal to the body and leaves html unset.
    const std::vector<DraftAttachmentData> files{{.name = "a.pdf", .bytes = "%PDF"}};
    const DraftMessage draft = composeDraft({
        .to = {"to@x.test"},
        .cc = {"cc@x.test"},
        .bcc = {"bcc@x.test"},
        .subject = QString("Re: Plan"),
        .body = "ok",
        .kind = DraftKind::replyAll,
        .inReplyTo = QString("remote-1"),
        .threadRemoteId = QString("thread-1"),
        .rfcInReplyTo = QString("<m1@x.test>"),
        .rfcReferences = {"<m0@x.test>", "<m1@x.test>"},
        .attachments = files,
    });
    EXPECT_EQ(draft, (DraftMessage{
                         .to = {"to@x.test"},
                         .cc = {"cc@x.test"},
                         .bcc = {"bcc@x.test"},
                         .subject = QString("Re: Plan"),
                         .text = "ok",
                         .kind = DraftKind::replyAll,
                         .inReplyTo = QString("remote-1"),
                         .threadRemoteId = QString("thread-1"),
                         .rfcInReplyTo = QString("<m1@x.test>"),
                         .rfcReferences = {"<m0@x.test>", "<m1@x.test>"},
                         .attachments = files,
                     }));
}

}  // namespace
}  // namespace fenro
