// The whole-mailbox backfill of a Gmail or Microsoft 365 account against the
// in-process service fakes, each request delayed by the injected latency:
// synchronisation passes as the scheduler runs them, until no older mail is
// left, with messages fetched one request at a time or as the provider
// fetches them (batches of calls, a bounded number of batches in flight).
//
//   fenro_bench_cloud_backfill --service=gmail|graph --fetch=sequential|batched
//                              [--messages=5000] [--latency-ms=50]
//
// Prints one line: "service=S fetch=F messages=N passes=P requests=R calls=C
// batches=B peak_in_flight=K limit_refusals=L seconds=T peak_rss_mib=M", L
// counting the calls the service turned away for its documented limits
// (each was tried again: "messages" counts what was stored). Run every
// combination with bench/cloud_backfill_bench.sh.
#include "fakes/fake_gmail_service.h"
#include "fakes/fake_graph_service.h"
#include "mail/gmail/gmail_provider.h"
#include "mail/graph/graph_provider.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/sync/sync_service.h"
#include "support/run_task.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

using fenro::test::runTask;

const QString account = QStringLiteral("me@bench.test");

// A provider that fetches the messages of a step one request after another;
// everything else is the wrapped provider's.
class SequentialFetches final : public fenro::MailProvider {
public:
    explicit SequentialFetches(std::shared_ptr<fenro::MailProvider> inner) : inner_(std::move(inner)) {}

    // Each co_await finishes before the next fetch starts, so at most one request of this call is
    // in flight, and the messages come back in the order of remoteIds. The list is taken by value
    // because the loop holds references into it across suspensions. A fetch that throws ends the
    // whole call, and the messages gathered so far are dropped.
    QCoro::Task<std::vector<fenro::MailMessage>> fetchMessages(std::vector<QString> remoteIds) override
    {
        std::vector<fenro::MailMessage> messages;
        for (const QString& remoteId : remoteIds)
            messages.push_back(co_await inner_->fetchMessage(remoteId));
        co_return messages;
    }
    // Not a coroutine itself: it hands back the wrapped provider's task, so the wrapper adds no
    // step of its own. Requests made while finding out what changed therefore run as they do in
    // batched mode, and only the message fetches differ between the two.
    QCoro::Task<fenro::SyncResult> synchronize(fenro::SyncCursorData cursor) override
    {
        return inner_->synchronize(std::move(cursor));
    }
    QCoro::Task<fenro::MailMessage> fetchMessage(QString remoteId) override
    {
        return inner_->fetchMessage(std::move(remoteId));
    }
    QCoro::Task<> send(fenro::DraftMessage draft) override { return inner_->send(std::move(draft)); }
    QCoro::Task<bool> hasSentMessage(QString rfcMessageId) override
    {
        return inner_->hasSentMessage(std::move(rfcMessageId));
    }
    QCoro::Task<> markRead(QString remoteId, bool read) override { return inner_->markRead(std::move(remoteId), read); }
    QCoro::Task<> setStarred(QString remoteId, bool starred) override
    {
        return inner_->setStarred(std::move(remoteId), starred);
    }
    QCoro::Task<> move(QString remoteId, QString mailbox) override
    {
        return inner_->move(std::move(remoteId), std::move(mailbox));
    }
    QCoro::Task<> deleteMessage(QString remoteId) override { return inner_->deleteMessage(std::move(remoteId)); }
    QCoro::Task<> markSpam(QString remoteId) override { return inner_->markSpam(std::move(remoteId)); }
    QCoro::Task<> restoreToInbox(QString remoteId, QString from, std::optional<QString> rfcMessageId) override
    {
        return inner_->restoreToInbox(std::move(remoteId), std::move(from), std::move(rfcMessageId));
    }
    QCoro::Task<QByteArray> downloadAttachment(QString remoteId, QString attachmentId) override
    {
        return inner_->downloadAttachment(std::move(remoteId), std::move(attachmentId));
    }

private:
    std::shared_ptr<fenro::MailProvider> inner_;
};

// The lambda ignores its argument and gives the same token on every call. It captures nothing, so
// the coroutine it starts depends on no closure that could be gone when it resumes.
fenro::BearerJsonClient::TokenSource staticToken()
{
    return [](std::optional<QString>) -> QCoro::Task<QString> { co_return QStringLiteral("bench-token"); };
}

double peakRssMib()
{
    // Linux gives ru_maxrss in KiB, so 204800 becomes 200.0 MiB. It is the high-water mark of the
    // whole process and never falls: the fake service's memory counts too, and a second run in the
    // same process would inherit the peak of the first.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

struct Run {
    int passes = 0;
    std::size_t stored = 0;
    double seconds = 0;
};

// Runs passes until one reports that nothing is left. Only the passes are timed; registering the
// account comes before the clock starts.
Run backfill(const std::shared_ptr<fenro::MailProvider>& provider, const QString& providerType)
{
    auto store = std::make_shared<fenro::InMemoryMessageStore>();
    runTask(store->registerAccount(account, providerType));
    QElapsedTimer timer;
    timer.start();
    Run run;
    // Starting with more set to true guarantees one pass even for an empty mailbox. The final pass
    // counts as well: hasMore of true, true, false gives passes=3. Each pass gets a new
    // SyncService, so whatever carries over from one to the next has to live in the shared store
    // or provider.
    for (bool more = true; more; ++run.passes)
        more = runTask(fenro::SyncService(store, provider, fenro::ScreeningEngine{}).syncAccount(account),
                       std::chrono::hours(1))
                   .hasMore;
    run.seconds = double(timer.elapsed()) / 1000.0;
    // Read after the time is taken, so counting adds nothing to seconds. The limit has to stay
    // above the mailbox size for the count to be complete.
    run.stored = runTask(store->messagesFor(account, 1000000)).size();
    return run;
}

// A template so that either fake can be passed; it needs only the five counter methods read below,
// each giving an int to match %d.
template <typename Service>
void report(const QString& name, const QString& fetch, Service& service, const Run& run)
{
    std::printf(
        "service=%s fetch=%s messages=%zu passes=%d requests=%d calls=%d batches=%d peak_in_flight=%d limit_refusals=%d seconds=%.2f "
        "peak_rss_mib=%.1f\n",
        qPrintable(name), qPrintable(fetch), run.stored, run.passes, service.requestCount(), service.callCount(),
        service.batchCount(), service.peakInFlight(), service.limitRefusals(), run.seconds, peakRssMib());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"service", "gmail or graph", "name", "gmail"},
                       {"fetch", "sequential or batched", "mode", "batched"},
                       {"messages", "mailbox size", "count", "5000"},
                       {"latency-ms", "delay of every answer", "ms", "50"}});
    parser.process(app);
    const QString serviceName = parser.value("service");
    const QString fetch = parser.value("fetch");
    // toInt gives 0 for text that is not a number, which means an empty mailbox here and no delay
    // for the latency below.
    const int messages = parser.value("messages").toInt();
    const std::chrono::milliseconds latency(parser.value("latency-ms").toInt());
    // Only "sequential" adds the wrapper; otherwise the provider is returned as it is and its own
    // batching applies.
    const auto wrapped =
        [&fetch](std::shared_ptr<fenro::MailProvider> provider) -> std::shared_ptr<fenro::MailProvider> {
        if (fetch == QLatin1String("sequential"))
            return std::make_shared<SequentialFetches>(std::move(provider));
        return provider;
    };

    if (serviceName == QLatin1String("graph")) {
        // Declared before the provider, so it is destroyed after it and the provider never
        // outlives the service it talks to.
        fenro::test::FakeGraphService service;
        service.addInboxMessages(messages);
        service.setLatency(latency);
        auto provider = wrapped(
            std::make_shared<fenro::GraphProvider>(std::make_unique<fenro::GraphApi>(service.url(), staticToken())));
        // backfill is an argument, so it has finished before report's body reads the counters from
        // the service, which is passed by reference.
        report(serviceName, fetch, service, backfill(provider, fenro::vocabulary::providerType::microsoft));
        return 0;
    }
    // Gmail is the default, reached whenever the service is not "graph". The steps mirror the
    // branch above.
    fenro::test::FakeGmailService service;
    service.addInboxMessages(messages);
    service.setLatency(latency);
    auto provider = wrapped(
        std::make_shared<fenro::GmailProvider>(std::make_unique<fenro::GmailApi>(service.url(), staticToken())));
    report(serviceName, fetch, service, backfill(provider, fenro::vocabulary::providerType::gmail));
    return 0;
}
