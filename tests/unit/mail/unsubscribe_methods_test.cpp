/*
 * Checks what unsubscribeMethods reads from a mailing list's headers. Each case pairs raw header
 * values with the expected result, and one parameterised test compares the two. The cases cover
 * which kind of address counts as one click, web page or mail, and when there is no way to leave
 * at all.
 */
#include "parsers/mailing_list.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

// The headers are given in the order list id, unsubscribe addresses, Post value. An expected
// nullopt means that no usable address was found.
struct ListCase {
    const char* name;
    MailingListHeaders headers;
    std::optional<UnsubscribeMethods> expected;
};

// Returns an optional so that the result compares and fits directly into the optional fields of
// UnsubscribeMethods.
std::optional<QUrl> url(const char* text)
{
    return QUrl(QString::fromLatin1(text));
}

class UnsubscribeMethodsTest : public testing::TestWithParam<ListCase> {};

TEST_P(UnsubscribeMethodsTest, ReadsTheWaysToLeaveAList)
{
    EXPECT_EQ(unsubscribeMethods(GetParam().headers), GetParam().expected);
}

// This value alone is not enough for one click: the address must be https as well.
const QString oneClick = QStringLiteral("List-Unsubscribe=One-Click");

// The list key is the bracketed part of the list id in lower case, so "Weekly (digest)
// <Weekly.Lists.Example.ORG>" gives "weekly.lists.example.org". Without a list id the address
// itself serves as key. The case names become part of the test names, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Headers, UnsubscribeMethodsTest,
    testing::Values(
        ListCase{"OneClickBesideMailto",
                 {QStringLiteral("News <news.example.com>"),
                  QStringLiteral("<mailto:leave@example.com?subject=unsubscribe>, <https://example.com/u/42>"), oneClick},
                 UnsubscribeMethods{.listKey = QStringLiteral("news.example.com"),
                                    .oneClick = url("https://example.com/u/42"),
                                    .mailto = url("mailto:leave@example.com?subject=unsubscribe")}},
        // Without the Post header an https address is only a page to open.
        ListCase{"HttpsWithoutPostIsAPage",
                 {QStringLiteral("<news.example.com>"), QStringLiteral("<https://example.com/u/42>"), QString()},
                 UnsubscribeMethods{.listKey = QStringLiteral("news.example.com"), .web = url("https://example.com/u/42")}},
        // One click over plain http would send the request in the clear.
        ListCase{"PlainHttpIsNeverOneClick",
                 {QString(), QStringLiteral("<http://example.com/u/42>"), oneClick},
                 UnsubscribeMethods{.listKey = QStringLiteral("http://example.com/u/42"), .web = url("http://example.com/u/42")}},
        ListCase{"CommentsAndFoldedSpaceBetweenAddresses",
                 {QStringLiteral("Weekly (digest) <Weekly.Lists.Example.ORG>"),
                  QStringLiteral("(Use this) <mailto:\r\n  leave@lists.example.org>"), QString()},
                 UnsubscribeMethods{.listKey = QStringLiteral("weekly.lists.example.org"),
                                    .mailto = url("mailto:leave@lists.example.org")}},
        ListCase{"OtherSchemesAreIgnored",
                 {QString(), QStringLiteral("<javascript:alert(1)>, <file:///etc/passwd>, <ftp://example.com/x>"), oneClick},
                 std::nullopt},
        ListCase{"NoAngleBrackets", {QString(), QStringLiteral("https://example.com/u/42"), oneClick}, std::nullopt},
        ListCase{"Empty", {}, std::nullopt}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fenro
