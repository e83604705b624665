// Every way of answering a search must find exactly what the in-memory store
// finds: the newest-first scan, the trigram index with and without a backlog
// of messages it has not caught up with, and the planned choice between them.
#include "support/message_store_fixtures.h"
#include "support/text_search.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include "core/text_folding.h"

#include <algorithm>
#include <random>
#include <utility>

namespace fenro {
namespace {

using messageSearch::SearchFigures;
using messageSearch::SearchPath;
using test::runTask;

using test::me;
using test::other;

const QStringList words{
    QStringLiteral("meeting"), QStringLiteral("Ärger"),   QStringLiteral("STRASSE"), QStringLiteral("straße"),
    QStringLiteral("ΣΊΣΥΦΟΣ"), QStringLiteral("invoice"), QStringLiteral("50%"),     QStringLiteral("snake_case"),
    QStringLiteral("zephyr"),  QStringLiteral("日本語"),   QStringLiteral("café"),    QStringLiteral("\"quoted\""),
    QStringLiteral("the"),     QStringLiteral("🙂 smile"), QStringLiteral("\u212Aelvin"), QStringLiteral("\u0130stanbul"),
    QStringLiteral("ok🙂")};

// More messages than a planned search looks at first, so that it also plans.
constexpr int corpusSize = 400;

struct Corpus {
    std::vector<StoredMessage> messages;
    std::vector<std::pair<QString, QString>> bodies;  // remote id, plain text
};

// A fixed, varied mailbox: common words in most messages, rare ones in few,
// some words only in bodies, every screening state, undated messages and a
// second account.
Corpus makeCorpus()
{
    std::mt19937 random(20260314);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto phrase = [&](int length) {
        QStringList parts;
        for (int i = 0; i < length; ++i)
            parts << words[pick(words.size())];
        return parts.join(QLatin1Char(' '));
    };
    const QStringList states{QStringLiteral("accepted"), QStringLiteral("accepted"), QStringLiteral("pending"),
                             QStringLiteral("blocked")};
    Corpus corpus;
    const QDateTime start(QDate(2025, 6, 1), QTime(8, 0));
    for (int i = 0; i < corpusSize; ++i) {
        const QString id = QString::number(i);
        StoredMessage stored{.accountId = i % 10 == 9 ? other : me,
                             .remoteId = id,
                             .fromAddress = QStringLiteral("Sender%1@Example.ORG").arg(pick(12)),
                             .fromDisplay = pick(3) == 0 ? std::nullopt : std::optional<QString>(phrase(1)),
                             .subject = QStringLiteral("Re: ") + phrase(2) + QStringLiteral(" the plan"),
                             .preview = pick(4) == 0 ? std::nullopt : std::optional<QString>(phrase(3)),
                             .sentAt = i % 17 == 0 ? std::nullopt
                                                   : std::optional<QDateTime>(start.addSecs(pick(100000) * 60)),
                             .screeningState = states[pick(states.size())]};
        corpus.messages.push_back(stored);
        if (pick(3) != 0)
            corpus.bodies.emplace_back(id, QStringLiteral("Hello,\n") + phrase(6) + (i % 23 == 0 ? QStringLiteral(" bodyonlyword") : QString()));
    }
    return corpus;
}

template <typename Store>
void fill(Store& store, const Corpus& corpus)
{
    for (const auto& account : {me, other})
        runTask(store.registerAccount(account, QStringLiteral("imap_smtp")));
    for (const auto& stored : corpus.messages)
        runTask(store.upsertMessage(stored));
    for (const auto& [id, text] : corpus.bodies) {
        const int index = id.toInt();
        runTask(store.saveBody(corpus.messages[static_cast<std::size_t>(index)].accountId, id, text));
    }
}

const QStringList queries{
    QStringLiteral("the"),          QStringLiteral("THE PLAN"),     QStringLiteral("meeting"),
    QStringLiteral("ärger"),        QStringLiteral("ÄRGER"),        QStringLiteral("straße"),
    QStringLiteral("strasse"),      QStringLiteral("σίσυφος"),      QStringLiteral("zephyr"),
    QStringLiteral("日本"),          QStringLiteral("CAFÉ"),         QStringLiteral("\"the plan\""),
    QStringLiteral("bodyonlyword"), QStringLiteral("sender3@"),     QStringLiteral("example.org"),
    QStringLiteral("re"),           QStringLiteral("🙂"),           QStringLiteral("hello,\n"),
    QStringLiteral("nowhere"),      QStringLiteral("  Invoice  "),  QStringLiteral("50%"),
    QStringLiteral("snake_case"),   QStringLiteral("_"),            QStringLiteral("e % c"),
    QStringLiteral("kelvin"),       QStringLiteral("KELVIN"),       QStringLiteral("istanbul"),
    QStringLiteral("\u0130STANBUL"), QStringLiteral("k🙂"),
    // The operators narrow the same candidates on every path.
    QStringLiteral("plan -meeting"), QStringLiteral("zephyr OR invoice"), QStringLiteral("from:sender3 the"),
    QStringLiteral("in:anywhere zephyr"), QStringLiteral("in:screening the"), QStringLiteral("plan straße"),
    QStringLiteral("is:unread café"), QStringLiteral("after:2025-06-20 meeting"), QStringLiteral("subject:re")};

std::vector<QString> ids(const std::vector<StoredMessage>& messages)
{
    std::vector<QString> found;
    for (const auto& m : messages)
        found.push_back(m.remoteId);
    return found;
}

TEST(MessageSearch, EveryPathFindsWhatTheInMemoryStoreFinds)
{
    const Corpus corpus = makeCorpus();
    InMemoryMessageStore memory;
    fill(memory, corpus);
    test::TemporaryDatabase fixture;
    auto store = fixture.store();
    fill(*store, corpus);

    auto check = [&](const char* stage) {
        for (const QString& query : queries) {
            SCOPED_TRACE(std::string(stage) + ": " + query.toStdString());
            const auto scanned = runTask(test::textSearchBy(*store, SearchPath::scan, me, query));
            EXPECT_EQ(runTask(test::textSearchBy(*store, SearchPath::index, me, query)), scanned);
            EXPECT_EQ(runTask(test::textSearchBy(*store, SearchPath::walk, me, query)), scanned);
            EXPECT_EQ(runTask(test::textSearch(*store, me, query)), scanned);
            EXPECT_EQ(ids(runTask(test::textSearch(memory, me, query))), ids(scanned));
        }
    };

    check("nothing indexed yet");
    runTask(store->catchUpSearchIndex());
    check("fully indexed");

    // Changes after the catch-up are found through the backlog.
    for (int i = 0; i < corpusSize; i += 7) {
        const auto& original = corpus.messages[static_cast<std::size_t>(i)];
        StoredMessage changed = original;
        changed.subject = QStringLiteral("zephyr moved ") + QString::number(i);
        changed.screeningState = QStringLiteral("accepted");
        runTask(store->upsertMessage(changed));
        runTask(memory.upsertMessage(changed));
    }
    runTask(store->removeMessage(me, "3"));
    runTask(memory.removeMessage(me, "3"));
    ASSERT_GT(runTask(store->searchBacklog()), 0);
    check("partly indexed");
    const auto moved = runTask(test::textSearch(*store, me, QStringLiteral("zephyr moved")));
    EXPECT_FALSE(moved.empty());
    // Two characters, three UTF-16 units: too short for the index.
    EXPECT_FALSE(runTask(test::textSearch(*store, me, QStringLiteral("k🙂"))).empty());
}

TEST(MessageSearch, PlanFollowsHitsCandidatesAndBacklog)
{
    struct Case {
        std::int64_t hits;
        std::int64_t candidates;
        bool candidatesRead;
        std::int64_t backlog;
        SearchPath expected;
    };
    const std::vector<Case> cases{
        {50000, 50000, false, 0, SearchPath::scan},  // common word: 50 hits within ~100 messages
        {5000, 5000, false, 0, SearchPath::walk},    // medium word: the date index finds its newest 50 cheaply
        {800, 800, true, 0, SearchPath::walk},
        {30, 30, true, 0, SearchPath::index},        // rare word: read its few hits
        {0, 0, true, 0, SearchPath::index},          // a word nobody has
        {5000, 5000, false, 100000, SearchPath::scan},  // nothing indexed yet: the backlog would be scanned anyway
        {0, 0, false, 100000, SearchPath::scan},
        {30, 30, true, 200, SearchPath::index},      // a small backlog after a pass
        // A word in one message of eight beside one too short for the
        // index, held by none of the newest: every candidate must be
        // checked, still far fewer than the messages a scan would read.
        {0, 12500, true, 0, SearchPath::index},
        {4, 12500, true, 0, SearchPath::index},
        // Candidates in most messages: checking each costs more than
        // reading the mailbox in date order.
        {0, 60000, true, 0, SearchPath::scan},
        // Many candidates, many of them hits: the walk stops at the 50th.
        {6000, 12500, true, 0, SearchPath::walk},
    };
    for (const auto& [hits, candidates, candidatesRead, backlog, expected] : cases) {
        SCOPED_TRACE(testing::Message() << hits << " of " << candidates << (candidatesRead ? " read " : " estimated ")
                                        << backlog);
        const SearchFigures figures{.messages = 100000,
                                    .backlog = backlog,
                                    .hits = hits,
                                    .candidates = candidates,
                                    .candidatesRead = candidatesRead};
        EXPECT_EQ(messageSearch::cheapestPath(figures), expected);
    }
    EXPECT_EQ(messageSearch::estimatedHits(8, 160, 100000), 5000);
    EXPECT_EQ(messageSearch::estimatedHits(8, 160, 40), 8);
}

// Which way the planner takes for each class of query, on a mailbox where
// "zebra" is in every second message, "quokka" in every twentieth, "heron"
// in every thirtieth (with "quokka" in every sixtieth) and "narwhal" in three.
TEST(MessageSearch, PlanTakesTheWayEachQueryClassCallsFor)
{
    test::TemporaryDatabase fixture;
    auto store = fixture.store();
    runTask(store->registerAccount(me, QStringLiteral("imap_smtp")));
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
    std::vector<SyncedMessage> chunk;
    for (int i = 0; i < 3000; ++i) {
        QString body = QStringLiteral("lorem ipsum dolor");
        if (i % 2 == 0)
            body += QStringLiteral(" zebra");
        if (i % 20 == 1)
            body += QStringLiteral(" quokka");
        if (i % 30 == 1)
            body += QStringLiteral(" heron");
        if (i % 1000 == 7)
            body += QStringLiteral(" narwhal");
        chunk.push_back({.message = {.accountId = me,
                                     .remoteId = QString::number(i),
                                     .fromAddress = QStringLiteral("sender%1@example.org").arg(i % 10),
                                     .subject = QStringLiteral("Note %1").arg(i),
                                     .sentAt = start.addSecs(i * 600LL),
                                     .screeningState = QStringLiteral("accepted")},
                         .body = {.plainText = body}});
        if (chunk.size() == 500)
            runTask(store->storeSyncedMessages(std::exchange(chunk, {})));
    }
    runTask(store->catchUpSearchIndex());

    struct Case {
        const char* query;
        SearchPath expected;
    };
    const std::vector<Case> cases{
        {"zebra", SearchPath::scan},                  // common word: the newest messages answer it
        {"quokka", SearchPath::walk},                 // medium word: the date index, keeping the index's hits
        {"narwhal", SearchPath::index},               // rare word: its few hits read by id
        {"ox", SearchPath::scan},                     // too short for the trigram index
        {"is:unread after:2025-01-10", SearchPath::scan},  // operators alone narrow by columns
        {"-zebra quokka", SearchPath::walk},          // the exclusion is checked on the candidates
        {"zebra OR narwhal", SearchPath::scan},       // OR is checked on every message walked
        {"in:anywhere narwhal", SearchPath::index},
        {"from:sender7 narwhal", SearchPath::index},
        {"\"dolor narwhal\"", SearchPath::index},
        {"quokka lorem", SearchPath::walk},           // two words in reverse order: the rarer one leads
        {"heron quokka", SearchPath::index},          // common apart, rare together: the index intersects both
        {"ox quokka", SearchPath::walk},              // a short word is checked on the longer one's candidates
        {"ox lorem", SearchPath::scan},               // ... unless those are nearly every message
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const MessageQuery query = test::queryOf(QString::fromUtf8(c.query));
        const auto answer = runTask(fixture.database->run([query](SqliteConnection& connection) {
            return messageSearch::search(connection, me, query, messageSearch::resultLimit);
        }));
        EXPECT_EQ(answer.path, c.expected);
        EXPECT_EQ(test::messagesOf(answer.found), runTask(test::textSearchBy(*store, SearchPath::scan, me, c.query)));
    }
}

}  // namespace
}  // namespace fenro

namespace fenro {
namespace {

// The database's scan searches ASCII queries in the stored bytes, relying on
// these being the only characters beyond ASCII whose folded form holds ASCII.
TEST(MessageSearch, OnlyTwoCharactersBeyondAsciiFoldIntoAscii)
{
    std::vector<char32_t> foldingIntoAscii;
    for (char32_t code = 0x80; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        const QString folded = foldCase(QString::fromUcs4(&code, 1));
        if (std::any_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            foldingIntoAscii.push_back(code);
    }
    EXPECT_EQ(foldingIntoAscii, (std::vector<char32_t>{0x130, 0x212A}));
}

}  // namespace
}  // namespace fenro
