#include "ui/composer/recipient_completion.h"

#include "support/run_task.h"

#include <QCoro/QCoroSignal>
#include <QTimer>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

const Correspondent zoe{.address = "zoe@x.test", .name = "Zoe Lee"};
const Correspondent ann{.address = "ann@y.test"};

// Offers what the lookup finds for the entry being written, and writes a
// chosen one in place of that entry, ready for the next.
TEST(RecipientCompletion, OffersThePeopleFoundForTheLastEntryAndWritesTheChosenOne)
{
    QStringList asked;
    RecipientCompletion completion([&](QString text) -> QCoro::Task<std::vector<Correspondent>> {
        asked << text;
        co_return std::vector<Correspondent>{zoe, ann};
    });

    runTask(completion.lookUp(QStringLiteral("cc"), QStringLiteral("\"Doe, Jane\" <jane@x.test>,  zo")));

    EXPECT_EQ(asked, QStringList{QStringLiteral("zo")});
    EXPECT_EQ(completion.field(), QStringLiteral("cc"));
    EXPECT_EQ(completion.suggestions(), (QStringList{QStringLiteral("Zoe Lee <zoe@x.test>"), QStringLiteral("ann@y.test")}));
    EXPECT_EQ(completion.completed(QStringLiteral("\"Doe, Jane\" <jane@x.test>,  zo"), 0),
              QStringLiteral("\"Doe, Jane\" <jane@x.test>, Zoe Lee <zoe@x.test>, "));
    EXPECT_EQ(completion.completed(QStringLiteral("an"), 1), QStringLiteral("ann@y.test, "));
    EXPECT_EQ(completion.completed(QStringLiteral("an"), 2), QStringLiteral("an"));

    // A field whose last entry is blank offers no one.
    runTask(completion.lookUp(QStringLiteral("cc"), QStringLiteral("ann@y.test, ")));
    EXPECT_TRUE(completion.suggestions().isEmpty());
    EXPECT_EQ(asked.size(), 1);
}

// An answer that comes after a newer question is dropped, and a failed
// lookup offers no one.
TEST(RecipientCompletion, ALateAnswerIsDroppedAndAFailureOffersNoOne)
{
    RecipientCompletion completion([](QString text) -> QCoro::Task<std::vector<Correspondent>> {
        if (text == QStringLiteral("fail"))
            throw std::runtime_error("locked");
        if (text == QStringLiteral("a"))
            co_return std::vector<Correspondent>{ann};
        // The slow answer, for the older question.
        QTimer slow;
        slow.setSingleShot(true);
        slow.start(20);
        co_await qCoro(&slow, &QTimer::timeout);
        co_return std::vector<Correspondent>{zoe};
    });
    auto older = completion.lookUp(QStringLiteral("to"), QStringLiteral("z"));
    runTask(completion.lookUp(QStringLiteral("to"), QStringLiteral("a")));
    runTask(std::move(older));
    EXPECT_EQ(completion.suggestions(), QStringList{QStringLiteral("ann@y.test")});

    runTask(completion.lookUp(QStringLiteral("to"), QStringLiteral("fail")));
    EXPECT_TRUE(completion.suggestions().isEmpty());
}

}  // namespace
}  // namespace fenro
