// Reads from the in-memory store at mailbox sizes the application must stay
// quick on: the first inbox page and searches for a common and a rare word.
#include "mail/sync/in_memory_message_store.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using fenro::test::runTask;

const QString account = QStringLiteral("me@example.test");

// Every value derives from the index, so each run searches the same data. Dates rise by a minute
// per message, which makes the highest id the newest: 9999 in a store of 10,000.
std::unique_ptr<fenro::InMemoryMessageStore> filledStore(int count)
{
    auto store = std::make_unique<fenro::InMemoryMessageStore>();
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        const QString id = QString::number(i);
        runTask(store->upsertMessage(fenro::StoredMessage{
            .accountId = account,
            .remoteId = id,
            .fromAddress = QStringLiteral("sender%1@example.test").arg(i % 500),
            .subject = QStringLiteral("Status update %1").arg(i),
            .preview = (i % 3 == 0) ? QStringLiteral("meeting notes") : QStringLiteral("weekly figures"),
            .sentAt = start.addSecs(i * 60),
            .screeningState = QStringLiteral("accepted")}));
        // The trailing space separates the 40 repeats and ends the number, which the quoted phrase
        // in searchRareWord relies on.
        runTask(store->saveBody(account, id, QStringLiteral("Body text of message %1 ").arg(i).repeated(40)));
    }
    return store;
}

fenro::InMemoryMessageStore& sharedStore(int count)
{
    static std::map<int, std::unique_ptr<fenro::InMemoryMessageStore>> stores;
    // A size not seen before gets a null entry, filled just below. Later calls with that size
    // reuse the store, so the benchmarks must only read from it.
    auto& store = stores[count];
    if (!store)
        store = filledStore(count);
    return *store;
}

void firstInboxPage(benchmark::State& state)
{
    // Fetched before the loop, so filling the store is not timed.
    auto& store = sharedStore(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(store.messagesFor(account, 50)));
}

// Every third preview holds the word: 3,334 of 10,000 messages or 33,334 of 100,000, with a limit
// of 50. Parsing the query is timed too.
void searchCommonWord(benchmark::State& state)
{
    auto& store = sharedStore(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(store.searchMessages(account, fenro::parseSearch(QStringLiteral("meeting"), QDateTime()).query, 50)));
}

// Only the body of message 77777 holds this phrase. The store of 10,000 ends at 9999, so there the
// search finds no match.
void searchRareWord(benchmark::State& state)
{
    auto& store = sharedStore(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(store.searchMessages(account, fenro::parseSearch(QStringLiteral("\"message 77777 \""), QDateTime()).query, 50)));
}

BENCHMARK(firstInboxPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(searchCommonWord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(searchRareWord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
