// The mail core's own cost of one synchronisation pass that brings 5,000 new
// messages: the in-memory store and a provider that answers at once, so that
// only screening, storing, reloading and counting are measured.
#include "fakes/fake_mail_accounts.h"
#include "fakes/manual_clock.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/controller/mail_controller.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using fenro::test::runTask;

const QString account = QStringLiteral("me@example.test");

// The services below hold lambdas that capture this, so a setup must stay where it was built and
// not be copied or moved. controller is declared last and so is released first on destruction,
// before the members those lambdas read.
struct PassSetup {
    std::shared_ptr<fenro::InMemoryMessageStore> store = std::make_shared<fenro::InMemoryMessageStore>();
    std::shared_ptr<fenro::test::FakeMailAccounts> accounts = std::make_shared<fenro::test::FakeMailAccounts>();
    std::shared_ptr<fenro::test::ManualClock> clock = std::make_shared<fenro::test::ManualClock>();
    int notifications = 0;
    std::shared_ptr<fenro::MailController> controller;

    explicit PassSetup(int count)
    {
        runTask(store->registerAccount(account, QStringLiteral("imap_smtp")));
        // Every third sender is accepted by a rule; the rest wait in Screening.
        for (int sender = 0; sender < 500; sender += 3) {
            runTask(store->saveSenderRule(account, {fenro::RuleType::address,
                                                    QStringLiteral("sender%1@example.test").arg(sender),
                                                    fenro::SenderAction::accept, 0}));
        }
        auto provider = accounts->provider(account);
        fenro::SyncResult result;
        const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
        // An id goes both into changedIds and, with its message, into the provider, so that what
        // the pass is told has changed is also there to fetch. Ids start at 1, so the last one
        // equals count, which highestUid repeats below.
        for (int i = 0; i < count; ++i) {
            const QString id = QString::number(i + 1);
            result.changedIds.push_back(id);
            provider->messages.insert(id, fenro::MailMessage{
                                              .remoteId = id,
                                              .fromAddress = QStringLiteral("sender%1@example.test").arg(i % 500),
                                              .fromName = QStringLiteral("Sender %1").arg(i % 500),
                                              .subject = QStringLiteral("Status update %1").arg(i),
                                              .plainText = QStringLiteral("Weekly figures and notes %1").arg(i),
                                              .date = start.addSecs(i * 60),
                                          });
        }
        result.cursor.values["uidValidity"] = 1;
        result.cursor.values["highestUid"] = count;
        // One result is queued, for the single sync() run on a setup.
        provider->syncResults.push_back(result);

        controller = std::make_shared<fenro::MailController>(fenro::MailController::Services{
            .messageStore = [this]() -> QCoro::Task<std::shared_ptr<fenro::MessageStore>> {
                co_return std::shared_ptr<fenro::MessageStore>(store);
            },
            .mailAccounts = [this] { return std::shared_ptr<fenro::MailAccounts>(accounts); },
            .clock = clock,
            .timers = clock,
            .showNewMail = [this](fenro::NewMailNotice) { ++notifications; },
        });
        // Restoring belongs to the setup, so that the timed sync() finds it done.
        runTask(controller->ensureRestored());
    }
};

void BM_SyncPassOfNewMessages(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Each iteration needs a fresh setup, as the messages are new to a store only once;
        // filling it is kept out of the time.
        state.PauseTiming();
        PassSetup setup(count);
        state.ResumeTiming();
        runTask(setup.controller->sync());
        benchmark::DoNotOptimize(setup.controller->state().newArrivals);
    }
    // kIsRate divides the total by the measured time: three iterations of 5,000 give 15,000
    // messages over the time of all three.
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SyncPassOfNewMessages)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
