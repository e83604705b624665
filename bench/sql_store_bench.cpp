// The database store at the size of a large mailbox: 100,000 messages with
// bodies of about 2 KB in an encrypted file, one in ten with an attachment.
// Measures, in one run, the write path of a synchronisation pass, the search
// index catch-up after it, search latency per kind of query (single words
// beside the plain LIKE query, then the query language's operators), the
// first inbox page, cold open and file size. Latencies are reported as
// p50/p95 counters.
//
//   fenro_bench_sql_store [--messages=N] [google benchmark flags]
#include "core/db/app_database.h"
#include "store/sql/sql_message_store.h"
#include "store/search/search_query.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using fenro::test::runTask;
using fenro::messageSearch::SearchPath;

const QString account = QStringLiteral("me@example.com");
const QString key = QStringLiteral("YmVuY2htYXJrLWtleS1ub3QtYS1yZWFsLXNlY3JldC0=");
// Replaced by --messages before the query lists are built and the mailbox is filled, as both read
// it. subjectQueries and reversedQueries take a remainder by messageCount / 4, so it has to be at
// least 4 by then.
int messageCount = 100000;
constexpr std::size_t syncChunkSize = 200;

// Words with known shares of the mailbox, so that each kind of query has the
// number of hits it stands for.
constexpr const char* commonWord = "project";      // about half of the bodies
// Drawn independently for a body, which can therefore hold several. addressAndWordQueries picks
// from them with i % 5, so that divisor has to follow the length of this array.
constexpr const char* mediumWords[] = {"budget", "invoice", "holiday", "contract", "release"};  // about 5% each
constexpr int rareWordCount = 20000;               // each in about 5 messages
constexpr int senderCount = 2000;

// Writes index + 1000 in base 26, lowest digit first, after a prefix that no other generated text
// contains. Index 0 is 1000, digits 12, 12 and 1, so "zqmmb". Different indexes give different
// words, but a short one can begin a longer one, as with "zqmmbb" (index 17576), and a substring
// match then finds both.
QString rareWord(int index)
{
    QString word = QStringLiteral("zq");
    for (int i = index + 1000; i > 0; i /= 26)
        word += QChar('a' + i % 26);
    return word;
}

// A mailbox generator: Zipf-like filler vocabulary of made-up words, a few
// thousand senders of uneven activity, threads and subject templates.
class MailboxGenerator {
public:
    MailboxGenerator()
    {
        const QStringList syllables{"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "de", "an", "el", "or", "us", "ip", "ba"};
        for (int i = 0; i < 6000; ++i) {
            QString word;
            // Writes i in base 15 with the syllables as digits, lowest first, and pads with the
            // zero digit "ka" to four letters: 0 becomes "kaka", 1 "loka", 15 "kalo" and 225
            // "kakalo". Syllables of one length keep the 6,000 words distinct.
            for (int n = i; word.size() < 4 || n > 0; n /= syllables.size())
                word += syllables[n % syllables.size()];
            vocabulary_ << word;
        }
        // The word at rank i weighs 1/i, so the first is drawn about twice as often as the second
        // and 6,000 times as often as the last.
        for (int i = 1; i <= vocabulary_.size(); ++i)
            weights_.push_back(1.0 / i);
        zipf_ = std::discrete_distribution<int>(weights_.begin(), weights_.end());
        for (int i = 1; i <= senderCount; ++i)
            senderWeights_.push_back(1.0 / std::sqrt(i));
        senders_ = std::discrete_distribution<int>(senderWeights_.begin(), senderWeights_.end());
    }

    static QString senderAddress(int index) { return QStringLiteral("person%1@mail%2.example.net").arg(index).arg(index % 97); }

    // The draws come from one engine with a fixed seed, in the order the code reads, so the same
    // count yields the same mailbox on the same standard library. An added or moved draw changes
    // the messages from there on, and results no longer compare with earlier runs.
    fenro::SyncedMessage message(int index)
    {
        const int sender = senders_(random_);
        const QStringList topics{"Quarterly planning review", "Weekly status", "Lunch on Friday", "Server outage",
                                 "Team offsite", "Design feedback", "Travel booking", "Interview schedule"};
        const QString topic = topics[static_cast<int>(random_() % topics.size())];
        // Four neighbouring indexes form a thread: 8 to 11 are thread-2 with #2 in the subject,
        // and 9 to 11 carry "Re: ". The topic is drawn per message, so it can differ inside a
        // thread. Dates step by 1,500 seconds with less than 600 added, so a higher index is
        // always later; 100,000 messages run from January 2018 to early October 2022.
        fenro::StoredMessage stored{
            .accountId = account,
            .remoteId = QString::number(index),
            .threadId = QStringLiteral("thread-%1").arg(index / 4),
            .fromAddress = senderAddress(sender),
            .fromDisplay = QStringLiteral("Person %1").arg(sender),
            .subject = (index % 4 == 0 ? QString() : QStringLiteral("Re: ")) + topic + QStringLiteral(" #%1").arg(index / 4),
            .preview = filler(24),
            .sentAt = QDateTime(QDate(2018, 1, 1), QTime(0, 0)).addSecs(static_cast<qint64>(index) * 1500 + random_() % 600),
            .isRead = random_() % 3 != 0,
            .screeningState = random_() % 10 == 0 ? QStringLiteral("pending") : QStringLiteral("accepted"),
            .to = {account},
            .cc = random_() % 5 == 0 ? std::vector<QString>{senderAddress(senders_(random_))} : std::vector<QString>{}};
        QString body = filler(300);
        if (random_() % 2 == 0)
            body += QStringLiteral(" ") + QLatin1String(commonWord);
        for (const char* word : mediumWords) {
            if (random_() % 20 == 0)
                body += QStringLiteral(" ") + QLatin1String(word);
        }
        body += QStringLiteral(" ") + rareWord(static_cast<int>(random_() % rareWordCount));
        std::vector<fenro::MailAttachment> attachments;
        if (random_() % 10 == 0)
            attachments.push_back({.id = "1", .filename = QStringLiteral("report-%1.pdf").arg(index), .size = 40000});
        return {.message = stored, .body = {body, std::nullopt}, .attachments = attachments};
    }

private:
    QString filler(int words)
    {
        QStringList parts;
        for (int i = 0; i < words; ++i)
            parts << vocabulary_[zipf_(random_)];
        return parts.join(QLatin1Char(' '));
    }

    std::mt19937 random_{12345};
    QStringList vocabulary_;
    std::vector<double> weights_;
    std::vector<double> senderWeights_;
    std::discrete_distribution<int> zipf_;
    std::discrete_distribution<int> senders_;
};

// The first four initialisers run in declaration order and build on one another: the path lies in
// the folder, the database opens the path and the store uses the database. Reordering these
// members breaks the chain.
struct Mailbox {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("mail.db"));
    std::shared_ptr<fenro::AppDatabase> database = fenro::AppDatabase::openFile(path, key);
    std::shared_ptr<fenro::SqlMessageStore> store = std::make_shared<fenro::SqlMessageStore>(database);
    double writeSeconds = 0;
    double catchUpSeconds = 0;
};

// Fills the store on the first call and hands out the same one after that. The search functions
// call it inside their timed part, so a benchmark that calls it ahead of its loop, such as
// syncWritePath, has to run first or the filling counts as search time.
Mailbox& mailbox()
{
    static Mailbox* shared = [] {
        auto* box = new Mailbox;
        runTask(box->store->registerAccount(account, QStringLiteral("imap_smtp")));
        MailboxGenerator generator;
        std::vector<fenro::SyncedMessage> generated;
        for (int i = 0; i < messageCount; ++i)
            generated.push_back(generator.message(i));
        QElapsedTimer timer;
        timer.start();
        // What a synchronisation pass does: chunks of fetched messages, each
        // stored with its body in one transaction.
        for (std::size_t start = 0; start < generated.size(); start += syncChunkSize) {
            std::vector<fenro::SyncedMessage> chunk;
            // The bound cuts the last chunk short: 450 messages go in as 200, 200 and 50.
            for (std::size_t i = start; i < std::min(generated.size(), start + syncChunkSize); ++i)
                chunk.push_back(generated[i]);
            runTask(box->store->storeSyncedMessages(std::move(chunk)), std::chrono::minutes(5));
        }
        box->writeSeconds = timer.elapsed() / 1000.0;
        timer.restart();
        runTask(box->store->catchUpSearchIndex(), std::chrono::minutes(30));
        box->catchUpSeconds = timer.elapsed() / 1000.0;
        return box;
    }();
    return *shared;
}

// Takes the samples by value to sort them, and needs at least one. A share picks the sample at
// share * (n - 1), rounded down: of 20 samples p50 is at index 9 and p95 at 18; of 5 samples p95
// is at 3, next to the maximum.
void reportLatencies(benchmark::State& state, std::vector<double> millis)
{
    std::sort(millis.begin(), millis.end());
    auto at = [&](double share) { return millis[static_cast<std::size_t>(share * (millis.size() - 1))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = millis.back();
}

// Times the queries one by one, as the library's own figure covers the whole list in an iteration.
// One iteration over 20 queries gives 20 samples. DoNotOptimize keeps the result in use, so that
// the compiler cannot drop it.
template <typename Run>
void measure(benchmark::State& state, const QStringList& queries, Run run)
{
    std::vector<double> millis;
    for (auto _ : state) {
        for (const QString& query : queries) {
            QElapsedTimer timer;
            timer.start();
            benchmark::DoNotOptimize(run(query));
            millis.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    reportLatencies(state, millis);
}

// The plain query: lower-cased columns LIKE '%text%', newest first, 50 rows.
std::size_t plainLike(const QString& query)
{
    // Lower-cased to meet lower() in the statement. A % or _ in the text would act as a LIKE
    // wildcard; the one-word queries used here contain neither.
    const QString pattern = QLatin1Char('%') + query.trimmed().toLower() + QLatin1Char('%');
    return runTask(mailbox().database->run([pattern](fenro::SqliteConnection& connection) {
        auto statement = connection.prepare(
            "SELECT m.id FROM messages m LEFT JOIN message_bodies b ON b.message_id = m.id"
            " WHERE m.account_id = ?1 AND m.screening_state = 'accepted' AND (lower(m.from_address) LIKE ?2"
            " OR lower(m.from_display) LIKE ?2 OR lower(m.subject) LIKE ?2 OR lower(m.preview) LIKE ?2"
            " OR lower(b.plain_text) LIKE ?2) ORDER BY m.sent_at DESC LIMIT 50");
        statement.bind(1, account).bind(2, pattern);
        std::size_t rows = 0;
        while (statement.step())
            ++rows;
        return rows;
    }));
}

// Dates in the queries count back from the newest message.
const QDateTime searchNow(QDate(2022, 10, 1), QTime(0, 0));

fenro::MessageQuery queryOf(const QString& text)
{
    return fenro::parseSearch(text, searchNow).query;
}

std::size_t plannedSearch(const QString& query)
{
    return runTask(mailbox().store->searchMessages(account, queryOf(query), fenro::searchPageSize)).size();
}

// Names the path instead of leaving it to the planner and, unlike plannedSearch, passes no page
// size. Both include the parsing of the query in their time.
std::size_t searchBy(SearchPath path, const QString& query)
{
    return runTask(mailbox().store->searchMessagesBy(path, account, queryOf(query))).size();
}

QStringList rareQueries()
{
    QStringList queries;
    // The largest pick, 19 * 487 = 9253, stays under rareWordCount, so the 20 words differ.
    for (int i = 0; i < 20; ++i)
        queries << rareWord(i * 487 % rareWordCount);
    return queries;
}

QStringList mediumQueries()
{
    QStringList queries;
    for (int round = 0; round < 4; ++round) {
        for (const char* word : mediumWords)
            queries << QString::fromLatin1(word);
    }
    return queries;
}

QStringList commonQueries()
{
    return QStringList(20, QString::fromLatin1(commonWord));
}

QStringList senderQueries()
{
    QStringList queries;
    // Picks senders 1, 38, 75 and so on up to 704, from busy to seldom seen, and leaves out sender
    // 0, the busiest.
    for (int i = 0; i < 20; ++i)
        queries << MailboxGenerator::senderAddress(1 + i * 37 % senderCount);
    return queries;
}

// A subject as a phrase.
QStringList subjectQueries()
{
    QStringList queries;
    // messageCount / 4 is the number of full threads, so the number after # exists. The topic is
    // drawn from eight for each of a thread's four messages, so only about four phrases in ten
    // match a subject; the others time a search without hits.
    for (int i = 0; i < 20; ++i)
        queries << QStringLiteral("\"Quarterly planning review #%1\"").arg(i * 613 % (messageCount / 4));
    return queries;
}

// Two words of the same subject in the reverse order.
QStringList reversedQueries()
{
    QStringList queries;
    for (int i = 0; i < 20; ++i)
        queries << QStringLiteral("#%1 quarterly").arg(i * 613 % (messageCount / 4));
    return queries;
}

// An address operator ("from", "cc") on a generated sender, with a medium word.
QStringList addressAndWordQueries(const QString& operatorName)
{
    QStringList queries;
    for (int i = 0; i < 20; ++i)
        queries << QStringLiteral("%1:%2 %3")
                       .arg(operatorName, MailboxGenerator::senderAddress(1 + i * 37 % senderCount),
                            mediumWords[i % 5]);
    return queries;
}

QStringList attachmentAfterQueries()
{
    QStringList queries;
    // The start date moves from March 2018 to April 2021 in steps of 60 days, so in the full-size
    // mailbox the matching span shrinks from nearly everything to the last year and a half.
    for (int i = 0; i < 20; ++i)
        queries << QStringLiteral("has:attachment after:%1").arg(QDate(2018, 3, 1).addDays(i * 60).toString(Qt::ISODate));
    return queries;
}

QStringList anywhereRareQueries()
{
    QStringList queries;
    for (const QString& word : rareQueries())
        queries << QStringLiteral("in:anywhere ") + word;
    return queries;
}

QStringList excludedCommonQueries()
{
    QStringList queries;
    // The excluded word sits in about half of the bodies, so it drops about half of the medium
    // word's hits.
    for (const QString& word : mediumQueries())
        queries << QStringLiteral("-") + QLatin1String(commonWord) + QLatin1Char(' ') + word;
    return queries;
}

void syncWritePath(benchmark::State& state)
{
    // The work is done and timed once in mailbox(); the empty loop is there because the library
    // expects a benchmark to run it.
    auto& box = mailbox();
    for (auto _ : state) {
    }
    state.counters["messages"] = messageCount;
    state.counters["write_msgs_per_s"] = messageCount / box.writeSeconds;
    state.counters["catchup_msgs_per_s"] = messageCount / box.catchUpSeconds;
}

void firstInboxPage(benchmark::State& state)
{
    measure(state, QStringList(200, QString()), [](const QString&) {
        return runTask(mailbox().store->messagesFor(account, 50)).size();
    });
}

void coldOpen(benchmark::State& state)
{
    auto& box = mailbox();
    std::vector<double> millis;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // A second database object on the same file, while the shared one stays open. The sample
        // ends once the first page is read; both locals are destroyed after it is taken.
        auto database = fenro::AppDatabase::openFile(box.path, key);
        fenro::SqlMessageStore store(database);
        benchmark::DoNotOptimize(runTask(store.messagesFor(account, 50)));
        millis.push_back(timer.nsecsElapsed() / 1e6);
    }
    reportLatencies(state, millis);
}

void fileSize(benchmark::State& state)
{
    auto& box = mailbox();
    const auto indexBytes = runTask(box.database->run([](fenro::SqliteConnection& connection) {
        // Moves the write-ahead log into the main file and empties it, so that the file sizes
        // summed below do not count pages twice.
        connection.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        return connection.queryInteger("SELECT sum(length(block)) FROM message_search_data");
    }));
    for (auto _ : state) {
    }
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(box.folder.path()).entryInfoList(QDir::Files))
        bytes += file.size();
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["search_index_MB"] = indexBytes / 1e6;
}

// Each kind of query planned, by the plain LIKE query where it is one word,
// and by each way the planner chooses between, so that its choices can be
// checked.
void registerSearchBenchmarks()
{
    // The lists are built here, at registration, and some use messageCount, so main has to read
    // --messages first.
    const std::vector<std::pair<const char*, QStringList>> kinds{
        {"rare", rareQueries()},
        {"medium", mediumQueries()},
        {"common", commonQueries()},
        {"sender", senderQueries()},
        {"phrase", subjectQueries()},
        {"reversed_words", reversedQueries()},
        {"from_and_word", addressAndWordQueries(QStringLiteral("from"))},
        {"cc_and_word", addressAndWordQueries(QStringLiteral("cc"))},
        {"attachment_after", attachmentAfterQueries()},
        {"anywhere_rare", anywhereRareQueries()},
        {"minus_common_medium", excludedCommonQueries()}};
    const std::vector<std::pair<const char*, SearchPath>> paths{
        {"scan", SearchPath::scan}, {"index", SearchPath::index}, {"walk", SearchPath::walk}};
    for (const auto& [kind, queries] : kinds) {
        // Copied, as the benchmarks run after this function has returned and its lists are gone;
        // forced below is copied for the same reason.
        const QStringList list = queries;
        benchmark::RegisterBenchmark((std::string("search_") + kind).c_str(),
                                     [list](benchmark::State& state) { measure(state, list, plannedSearch); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        // True for rare, medium, common and sender. plainLike takes its text literally, so
        // operators, quotes and several words would not mean the same there.
        if (std::all_of(list.begin(), list.end(), [](const QString& query) { return !query.contains(' '); })) {
            benchmark::RegisterBenchmark((std::string("like_") + kind).c_str(),
                                         [list](benchmark::State& state) { measure(state, list, plainLike); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
        for (const auto& [name, path] : paths) {
            const SearchPath forced = path;
            benchmark::RegisterBenchmark((std::string(name) + "_" + kind).c_str(), [list, forced](benchmark::State& state) {
                measure(state, list, [forced](const QString& query) { return searchBy(forced, query); });
            })->Iterations(1)->Unit(benchmark::kMillisecond);
        }
    }
}

// Registered during static initialisation, so these come before the search benchmarks that main
// adds, and syncWritePath leads.
BENCHMARK(syncWritePath)->Iterations(1);
BENCHMARK(firstInboxPage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(coldOpen)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(fileSize)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // 11 is the length of "--messages=". The argument stays in argv, as benchmark::Initialize
        // takes out only the flags it knows.
        if (argument.startsWith("--messages="))
            messageCount = argument.mid(11).toInt();
    }
    benchmark::Initialize(&argc, argv);
    registerSearchBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
