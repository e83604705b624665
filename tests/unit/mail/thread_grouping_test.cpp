/*
 * Checks how groupIntoThreads turns a flat list of messages into conversation summaries. Each case
 * builds its messages with small helpers, groups them and flattens the summaries into short
 * strings. The strings are compared in order, so a case checks the sorting of conversations as
 * well as their leading message, count and unread mark.
 */
#include "mail/conversations/thread_grouping.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, 0));
}

// Messages are read unless a case says otherwise, so "unread" shows up only where a case asks for
// it.
StoredMessage message(QString account, QString id, std::optional<QString> thread, std::optional<QDateTime> sentAt,
                      bool read = true)
{
    return StoredMessage{.accountId = account, .remoteId = id, .threadId = thread, .sentAt = sentAt, .isRead = read};
}

// "account/remote id (count, unread?)" per row, for readable comparisons.
std::vector<QString> rows(const std::vector<ThreadSummary>& summaries)
{
    // Two read messages of account a, led by the one with id "new", give "a/new (2)".
    std::vector<QString> result;
    for (const auto& s : summaries)
        result.push_back(QStringLiteral("%1/%2 (%3%4)")
                             .arg(s.latest.accountId, s.latest.remoteId)
                             .arg(s.count)
                             .arg(s.hasUnread ? ", unread" : ""));
    return result;
}

// The messages stand in input order, the expected rows in output order.
struct GroupingCase {
    const char* name;
    std::vector<StoredMessage> messages;
    std::vector<QString> expected;
};

TEST(GroupIntoThreads, Cases)
{
    const QString t1 = "t1";
    // In the sorting case t-old (1 March) and t-new (5 March) share a thread. It is dated by
    // t-new, so it comes before the single message of 3 March, and the undated one goes last.
    const std::vector<GroupingCase> cases{
        {"empty", {}, {}},
        {"one thread: newest message leads whatever the input order",
         {message("a", "old", t1, at(1, 9)), message("a", "new", t1, at(2, 9))},
         {"a/new (2)"}},
        {"messages without thread id stand alone",
         {message("a", "1", std::nullopt, at(1, 9)), message("a", "2", std::nullopt, at(2, 9))},
         {"a/2 (1)", "a/1 (1)"}},
        {"the same thread id in two accounts is two conversations",
         {message("a", "1", t1, at(1, 9)), message("b", "2", t1, at(2, 9))},
         {"b/2 (1)", "a/1 (1)"}},
        {"one unread message marks the conversation",
         {message("a", "1", t1, at(1, 9), true), message("a", "2", t1, at(2, 9), false)},
         {"a/2 (2, unread)"}},
        {"an older unread message still marks it",
         {message("a", "1", t1, at(1, 9), false), message("a", "2", t1, at(2, 9), true)},
         {"a/2 (2, unread)"}},
        {"conversations sort by their newest message; undated last",
         {message("a", "undated", std::nullopt, std::nullopt), message("a", "t-old", t1, at(1, 9)),
          message("a", "single", std::nullopt, at(3, 9)), message("a", "t-new", t1, at(5, 9))},
         {"a/t-new (2)", "a/single (1)", "a/undated (1)"}},
        {"an undated message never leads a dated conversation",
         {message("a", "undated", t1, std::nullopt), message("a", "dated", t1, at(1, 9))},
         {"a/dated (2)"}},
        {"equal dates keep the order first met, in and across conversations",
         {message("a", "x1", QString("x"), at(1, 9)), message("a", "y1", QString("y"), at(1, 9)),
          message("a", "x2", QString("x"), at(1, 9))},
         {"a/x1 (2)", "a/y1 (1)"}},
        {"a lone message does not join a thread whose id equals its remote id",
         {message("a", "t1", std::nullopt, at(1, 9)), message("a", "m", t1, at(2, 9))},
         {"a/m (1)", "a/t1 (1)"}},
    };
    // An expectation that fails does not end the loop, so the name is printed to tell which case
    // it was.
    for (const auto& c : cases)
        EXPECT_EQ(rows(groupIntoThreads(c.messages)), c.expected) << c.name;
}

}  // namespace
}  // namespace fenro
