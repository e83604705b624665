// Folds an inbox list into conversation rows at the sizes the inbox screen
// must stay quick on. The list mixes two accounts, threads of one to eight
// messages, messages outside any thread and a few undated ones, in the
// newest-first order the mail state publishes. The store hands dates out in
// UTC; the local-time variant shows what the time-zone conversion behind
// every date comparison would cost.
#include "store/records/message_order.h"
#include "mail/conversations/thread_grouping.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

std::vector<fenro::StoredMessage> inboxOf(int count, Qt::TimeSpec timeSpec)
{
    std::mt19937 random(20240305);
    std::uniform_int_distribution<int> threadSize(1, 8);
    std::uniform_int_distribution<int> percent(0, 99);
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), timeSpec);

    std::vector<fenro::StoredMessage> messages;
    messages.reserve(static_cast<std::size_t>(count));
    int thread = 0;
    int leftInThread = 0;
    for (int i = 0; i < count; ++i) {
        if (leftInThread == 0) {
            ++thread;
            leftInThread = threadSize(random);
        }
        --leftInThread;
        const bool inThread = percent(random) >= 30;
        const bool dated = percent(random) >= 2;
        messages.push_back(fenro::StoredMessage{
            .accountId = (thread % 2 == 0) ? QStringLiteral("me@home.test") : QStringLiteral("me@work.test"),
            .remoteId = QString::number(i),
            .threadId = inThread ? std::optional<QString>(QStringLiteral("thread-%1").arg(thread)) : std::nullopt,
            .fromAddress = QStringLiteral("sender%1@example.test").arg(thread % 500),
            .subject = QStringLiteral("Status update %1").arg(thread),
            .sentAt = dated ? std::optional<QDateTime>(start.addSecs(percent(random) * 86400 + i)) : std::nullopt,
            .isRead = percent(random) >= 20,
            .screeningState = QStringLiteral("accepted"),
        });
    }
    fenro::messageOrder::newestFirst(messages);
    return messages;
}

void group(benchmark::State& state, Qt::TimeSpec timeSpec)
{
    const auto messages = inboxOf(static_cast<int>(state.range(0)), timeSpec);
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto summaries = fenro::groupIntoThreads(messages);
        rows = summaries.size();
        benchmark::DoNotOptimize(summaries.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["rows"] = static_cast<double>(rows);
}

void groupInbox(benchmark::State& state)
{
    group(state, Qt::LocalTime);
}

void groupInboxWithUtcDates(benchmark::State& state)
{
    group(state, Qt::UTC);
}

}  // namespace

BENCHMARK(groupInbox)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(groupInboxWithUtcDates)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
