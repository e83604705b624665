/*
 * Checks a PendingOperationQueue on its own, with no store or provider behind it. Requests go in
 * through enqueue, which merges them with what is already waiting and returns the operation; its
 * id is then the handle for claim, release, complete and recordFailure. The tests watch the effect
 * through pending and through the listener for abandoned operations.
 */
#include "features/mail/domain/pending_operation_queue.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace fenro {
namespace {

using Type = OperationType;

// The queue takes no account argument; an operation's accountId() gives back what the payload
// holds under "account".
QVariantMap payloadFor(const QString& account)
{
    return {{QStringLiteral("account"), account}};
}

// Serves both as a request to enqueue and as the expected remainder, so a table row reads the same
// on either side.
struct Request {
    Type type;
    QString target;
};

struct MergeCase {
    const char* name;
    std::vector<Request> requests;
    std::vector<Request> expectedPending;
};

void PrintTo(const MergeCase& mergeCase, std::ostream* out)
{
    *out << mergeCase.name;
}

class QueueMerging : public testing::TestWithParam<MergeCase> {};

TEST_P(QueueMerging, LeavesTheExpectedPendingOperations)
{
    PendingOperationQueue queue;
    for (const auto& request : GetParam().requests)
        queue.enqueue(request.type, payloadFor("a@x.test"), request.target);

    // Only type and target are compared, as pairs, because the ids depend on the clock and Request
    // has no equality operator.
    std::vector<std::pair<Type, QString>> actual;
    for (const auto& operation : queue.pending())
        actual.emplace_back(operation.type, operation.target);
    std::vector<std::pair<Type, QString>> expected;
    for (const auto& request : GetParam().expectedPending)
        expected.emplace_back(request.type, request.target);
    EXPECT_EQ(actual, expected);
}

// A later request replaces its opposite on the same target, so read then unread leaves only
// unread. A repeated one leaves a single entry. Archive and move are not opposites in this sense:
// both stay, in order.
INSTANTIATE_TEST_SUITE_P(
    Rules, QueueMerging,
    testing::Values(
        MergeCase{"ReadThenUnreadLeavesUnread", {{Type::markRead, "1"}, {Type::markUnread, "1"}}, {{Type::markUnread, "1"}}},
        MergeCase{"UnreadThenReadLeavesRead", {{Type::markUnread, "1"}, {Type::markRead, "1"}}, {{Type::markRead, "1"}}},
        MergeCase{"StarThenUnstarLeavesUnstar", {{Type::star, "1"}, {Type::unstar, "1"}}, {{Type::unstar, "1"}}},
        MergeCase{"StarTwiceLeavesOne", {{Type::star, "1"}, {Type::star, "1"}}, {{Type::star, "1"}}},
        MergeCase{"OppositesOfOtherTargetsStay", {{Type::markRead, "1"}, {Type::markUnread, "2"}},
                  {{Type::markRead, "1"}, {Type::markUnread, "2"}}},
        MergeCase{"ArchiveThenRestoreKeepsBothInOrder", {{Type::archive, "1"}, {Type::move, "1"}},
                  {{Type::archive, "1"}, {Type::move, "1"}}},
        MergeCase{"DeleteTwiceLeavesOne", {{Type::deleteMessage, "1"}, {Type::deleteMessage, "1"}},
                  {{Type::deleteMessage, "1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PendingOperationQueue, RepeatedRequestReturnsTheFirstOperationAndDropsTheNewPayload)
{
    PendingOperationQueue queue;
    const auto first = queue.enqueue(Type::star, payloadFor("a@x.test"), "1");
    const auto second = queue.enqueue(Type::star, payloadFor("b@x.test"), "1");

    // The second request returns the operation that is already waiting, with the same id. Its
    // payload is dropped, so the account is still that of the first request.
    EXPECT_EQ(second, first);
    EXPECT_EQ(queue.pending().at(0).accountId(), "a@x.test");
}

TEST(PendingOperationQueue, IdsCarryTheTimeInMicrosecondsAndASequenceFromZero)
{
    // The clock hands out its value and then moves on by one, so the first id ends in 456-0 and
    // the second in 457-1. This also shows that enqueue reads the clock once per operation.
    qint64 micros = 1'700'000'000'123'456;
    PendingOperationQueue queue([&] { return micros++; });

    EXPECT_EQ(queue.enqueue(Type::archive, payloadFor("a@x.test"), "1").id, "op-1700000000123456-0");
    EXPECT_EQ(queue.enqueue(Type::archive, payloadFor("a@x.test"), "2").id, "op-1700000000123457-1");
}

TEST(PendingOperationQueue, SystemClockIdsHaveTheSameForm)
{
    PendingOperationQueue queue;
    const auto id = queue.enqueue(Type::archive, payloadFor("a@x.test"), "1").id;
    // A count of microseconds since 1970 has 16 digits from 2001 until 2286. The sequence is 0
    // because it starts anew with each queue.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^op-\\d{16}-0$")).match(id).hasMatch()) << id.toStdString();
}

TEST(PendingOperationQueue, FifthFailureAbandonsTheOperation)
{
    PendingOperationQueue queue;
    const auto operation = queue.enqueue(Type::markSpam, payloadFor("a@x.test"), "1");

    std::vector<PendingOperation> abandoned;
    queue.setAbandonedListener([&abandoned](const PendingOperation& given) { abandoned.push_back(given); });
    // Stops one short of the limit: with a limit of five this records four failures, after which
    // the operation is still pending and the listener has not been called.
    for (int failure = 1; failure < PendingOperationQueue::maxAttempts; ++failure)
        queue.recordFailure(operation.id);
    EXPECT_TRUE(abandoned.empty());
    ASSERT_EQ(queue.pending().size(), 1u);
    EXPECT_EQ(queue.pending().at(0).attempts, 4);

    queue.recordFailure(operation.id);
    EXPECT_TRUE(queue.pending().empty());
    ASSERT_EQ(abandoned.size(), 1u);
    // The listener gets the operation with the last failure already counted, after which it is no
    // longer pending.
    EXPECT_EQ(abandoned.at(0).attempts, 5);
}

TEST(PendingOperationQueue, FailureOfAnUnknownIdChangesNothing)
{
    PendingOperationQueue queue;
    queue.enqueue(Type::star, payloadFor("a@x.test"), "1");
    // An id that is not in the queue is ignored, and the failure is not charged to another
    // operation.
    queue.recordFailure(QStringLiteral("op-0-99"));
    EXPECT_EQ(queue.pending().at(0).attempts, 0);
}

TEST(PendingOperationQueue, AClaimedOperationCannotBeClaimedAgainUntilReleased)
{
    PendingOperationQueue queue;
    const auto operation = queue.enqueue(Type::star, payloadFor("a@x.test"), "1");

    // A claim works as a lock on one operation: the second attempt is refused until release gives
    // it back.
    EXPECT_TRUE(queue.claim(operation.id));
    EXPECT_FALSE(queue.claim(operation.id));
    queue.release(operation.id);
    EXPECT_TRUE(queue.claim(operation.id));
}

TEST(PendingOperationQueue, ACompletedOperationCannotBeClaimed)
{
    PendingOperationQueue queue;
    const auto operation = queue.enqueue(Type::star, payloadFor("a@x.test"), "1");
    // Completing removes the operation, so its id can no longer be claimed even though nobody
    // holds a claim on it.
    queue.complete(operation.id);
    EXPECT_FALSE(queue.claim(operation.id));
}

}  // namespace
}  // namespace fenro
