/*
 * Checks how search text becomes a structured query, which message a malformed text gets, and how
 * found words are set in bold. A query is a list of clauses, and each clause holds the terms that
 * OR joins. Parsing takes the current time as an argument, so relative ages such as newer_than:7d
 * give the same result on every run.
 */
#include "mail/texts/search_highlight.h"
#include "store/search/search_query.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using Kind = SearchTermKind;

// Fixed so that ages can be worked out: newer_than:7d starts at noon on 7 March 2026, and
// older_than:2m ends at noon on 14 January.
const QDateTime now(QDate(2026, 3, 14), QTime(12, 0));

// A clause with a single term, which is what a term without OR becomes.
SearchClause only(SearchTerm term)
{
    return {.anyOf = {std::move(term)}};
}

SearchTerm words(const QString& text, bool excluded = false)
{
    return {.kind = Kind::words, .text = text, .excluded = excluded};
}

// Compares whole queries, so a stray clause or a scope flag set by mistake fails a case too.
TEST(SearchQuery, ReadsTheLanguage)
{
    struct Case {
        QString text;
        MessageQuery expected;
    };
    // Expected texts are in lower case, since parsing folds them. Only OR in capitals joins terms,
    // while "or" is an ordinary word, and a minus excludes only at the start of a term, so
    // "e-mail" stays whole. Calendar dates mean the start of the day: before:2026/02/15 is bounded
    // by midnight as the 15th begins.
    const std::vector<Case> cases{
        {"  ", {}},
        {"Budget REVIEW", {.clauses = {only(words("budget")), only(words("review"))}}},
        {"\"Review of\" budget", {.clauses = {only(words("review of")), only(words("budget"))}}},
        {"-draft budget", {.clauses = {only(words("draft", true)), only(words("budget"))}}},
        {"-\"old plan\"", {.clauses = {only(words("old plan", true))}}},
        {"ann OR bob OR cy", {.clauses = {{.anyOf = {words("ann"), words("bob"), words("cy")}}}}},
        {"or e-mail", {.clauses = {only(words("or")), only(words("e-mail"))}}},
        {"From:Ann subject:\"Q3 plan\"",
         {.clauses = {only({.kind = Kind::from, .text = "ann"}), only({.kind = Kind::subject, .text = "q3 plan"})}}},
        {"filename:Report.PDF has:attachment",
         {.clauses = {only({.kind = Kind::filename, .text = "report.pdf"}), only({.kind = Kind::hasAttachment})}}},
        {"is:unread -is:starred is:read is:snoozed",
         {.clauses = {only({.kind = Kind::unread}), only({.kind = Kind::starred, .excluded = true}),
                      only({.kind = Kind::read}), only({.kind = Kind::snoozed})}}},
        {"in:anywhere", {.scope = SearchScope::anywhere, .scopeGiven = true}},
        {"in:Screening x", {.clauses = {only(words("x"))}, .scope = SearchScope::screening, .scopeGiven = true}},
        {"after:2026-01-31 before:2026/02/15",
         {.clauses = {only({.kind = Kind::sentSince, .time = QDate(2026, 1, 31).startOfDay()}),
                      only({.kind = Kind::sentBefore, .time = QDate(2026, 2, 15).startOfDay()})}}},
        {"newer_than:7d older_than:2m -older_than:1y",
         {.clauses = {only({.kind = Kind::sentSince, .time = now.addDays(-7)}),
                      only({.kind = Kind::sentBefore, .time = now.addMonths(-2)}),
                      only({.kind = Kind::sentBefore, .time = now.addYears(-1), .excluded = true})}}},
        // Only a near miss of an operator is refused; other "word:" texts are searched as they are.
        {"re: order_4711 http://x.test/a",
         {.clauses = {only(words("re:")), only(words("order_4711")), only(words("http://x.test/a"))}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ParsedSearch parsed = parseSearch(c.text, now);
        // Stops at a refused text and shows the reason, which says more than a difference between
        // two queries.
        ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
        EXPECT_EQ(parsed.query, c.expected);
    }
}

TEST(SearchQuery, RefusesMalformedTextWithTheReason)
{
    // Both the refusal and its wording are fixed here. An unclosed quote is reported even after an
    // operator, as in from:"ann, and an OR is refused at the start, at the end or next to another
    // OR.
    const std::vector<std::pair<QString, QString>> cases{
        {"\"budget review", "Unclosed quote"},
        {"from:\"ann", "Unclosed quote"},
        {"frm:ann", "Unknown operator 'frm:' — did you mean from:?"},
        {"subjet:plan", "Unknown operator 'subjet:' — did you mean subject:?"},
        {"from:", "from: needs a value"},
        {"is:unred", "Unknown value 'unred' for is: — use unread, read, starred or snoozed"},
        {"has:pdf", "Unknown value 'pdf' for has: — use has:attachment"},
        {"in:spam",
         "Unknown folder 'spam' for in: — use inbox, archive, sent, snoozed, trash, screening or anywhere"},
        {"in:inbox in:sent", "Only one in: per search"},
        {"-in:trash", "in: cannot be excluded"},
        {"after:2026-13-01", "Invalid date '2026-13-01' for after: — use YYYY-MM-DD"},
        {"older_than:7w", "Invalid age '7w' for older_than: — use a number and d, m or y, as in 7d"},
        {"OR budget", "OR needs a term on each side"},
        {"budget OR", "OR needs a term on each side"},
        {"a OR OR b", "OR needs a term on each side"},
        {"to:", "to: needs a value"},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(parseSearch(text, now).error, error);
    }
}

TEST(SearchHighlight, BoldsMatchesInTextEscapedFirst)
{
    struct Case {
        QString plain;
        std::vector<QString> texts;
        QString expected;
    };
    // Markup in the plain text has to appear as text, so its own "<b>" comes out escaped and only
    // the added tags are real. Matches that overlap or touch share one pair of tags: in "abcabc",
    // "abc" covers 0 to 3 and 3 to 6 and "bca" covers 1 to 4, which makes one bold run. With no
    // search texts the input comes back without tags.
    for (const Case& c : std::vector<Case>{
             {"Budget review", {"review", "budget"}, "<b>Budget</b> <b>review</b>"},
             {"<img src=http://x.test/a.png> bud", {"bud"}, "&lt;img src=http://x.test/a.png&gt; <b>bud</b>"},
             {"a&b <b>", {"b"}, "a&amp;<b>b</b> &lt;<b>b</b>&gt;"},
             {"abcabc", {"bca", "abc"}, "<b>abcabc</b>"},
             {"nothing", {}, "nothing"},
         }) {
        EXPECT_EQ(highlightedText(c.plain, c.texts), c.expected) << c.plain.toStdString();
    }
}

}  // namespace
}  // namespace fenro
