// Sending through Gmail and Microsoft 365 against in-process services that
// take messages the way the real ones document: large attachments through
// their upload paths, and a send cut off at any step delivered once by the
// outbox.
#include "fakes/fake_gmail_service.h"
#include "fakes/fake_graph_service.h"
#include "fakes/manual_clock.h"
#include "mail/controller/outbox_sender.h"
#include "mail/gmail/gmail_provider.h"
#include "mail/graph/graph_provider.h"
#include "mail/sync/in_memory_message_store.h"
#include "mime/mime_message_parser.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace fenro {
namespace {

using test::runTask;
using namespace std::chrono_literals;

const QString me = QStringLiteral("me@gmail.test");

BearerJsonClient::TokenSource staticToken()
{
    return [](std::optional<QString>) -> QCoro::Task<QString> { co_return QStringLiteral("access-token"); };
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(37);
    for (qsizetype at = 0; at < size; ++at)
        bytes[at] = char(generator.bounded(256));
    return bytes;
}

// The outbox of one account over the real provider, with its own clock.
struct Outbox {
    explicit Outbox(std::shared_ptr<MailProvider> provider)
        : sender([this]() -> QCoro::Task<std::shared_ptr<MessageStore>> { co_return std::shared_ptr<MessageStore>(store); },
                 [provider](QString) -> QCoro::Task<std::shared_ptr<MailProvider>> { co_return provider; }, clock)
    {
        runTask(store->registerAccount(me, QStringLiteral("gmail")));
    }

    // Sends now; after a failure, flushes as the scheduler would until the
    // entry has left the outbox.
    void deliver(const LocalDraft& draft)
    {
        if (runTask(sender.sendNow(draft), 120s))
            return;
        for (int flush = 0; flush < 5 && !runTask(store->draftsFor(me, QStringLiteral("outbox"))).empty(); ++flush) {
            clock->advance(1h);
            runTask(sender.flush({me}), 120s);
        }
    }

    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    OutboxSender sender;
};

LocalDraft draftTo(const QString& id)
{
    return LocalDraft{.id = id,
                      .accountId = me,
                      .to = {QStringLiteral("bob@x.test")},
                      .subject = QStringLiteral("Relatório"),
                      .body = QStringLiteral("See you."),
                      .includeSignature = false,
                      .updatedAt = QDateTime(QDate(2026, 3, 14), QTime(8, 0))};
}

TEST(GmailSend, A25MegabyteAttachmentGoesThroughTheUploadEndpointIntact)
{
    test::FakeGmailService service;
    GmailProvider provider(std::make_unique<GmailApi>(service.url(), staticToken()));
    const QByteArray bytes = randomBytes(25 * 1024 * 1024);
    const DraftMessage draft{.to = {QStringLiteral("bob@x.test")},
                             .subject = QStringLiteral("Big"),
                             .text = QStringLiteral("The file."),
                             .attachments = {{.name = QStringLiteral("scan.pdf"), .bytes = bytes}}};

    runTask(provider.send(draft), 120s);

    const auto sent = service.sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    const QByteArray raw = QByteArray::fromStdString(sent.front().raw);
    const MailMessage received = parseMimeMessage(raw);
    ASSERT_EQ(received.attachments.size(), 1u);
    EXPECT_EQ(received.attachments.front().filename, QStringLiteral("scan.pdf"));
    EXPECT_EQ(mimePartContent(raw, received.attachments.front().id), bytes);
}

// Cut off before the message reaches the service, or after the service took
// it without the answer coming back: the outbox delivers it once, although
// Gmail gave the sent message a Message-ID of its own.
TEST(GmailSend, ASendCutOffAtAnyStepIsDeliveredOnce)
{
    const struct {
        const char* step;
        std::function<void(test::FakeGmailService&)> cutOff;
    } cases[] = {
        {"before the send", [](test::FakeGmailService& service) { service.refuseCalls(0, 1, 500, std::nullopt); }},
        {"after the send", [](test::FakeGmailService& service) { service.loseNextSendAnswer(); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.step);
        test::FakeGmailService service;
        auto provider = std::make_shared<GmailProvider>(std::make_unique<GmailApi>(service.url(), staticToken()));
        Outbox outbox(provider);
        test.cutOff(service);

        outbox.deliver(draftTo(QStringLiteral("d1")));

        EXPECT_EQ(service.sentMessages().size(), 1u);
        EXPECT_TRUE(runTask(outbox.store->draftsFor(me, QStringLiteral("outbox"))).empty());
    }
}

TEST(GraphSend, A25MegabyteAttachmentGoesThroughAnUploadSessionIntact)
{
    test::FakeGraphService service;
    GraphProvider provider(std::make_unique<GraphApi>(service.url(), staticToken()));
    const QByteArray bytes = randomBytes(25 * 1024 * 1024);
    const DraftMessage draft{.to = {QStringLiteral("bob@x.test")},
                             .subject = QStringLiteral("Big"),
                             .text = QStringLiteral("The file."),
                             .attachments = {{.name = QStringLiteral("small.txt"), .bytes = "hello"},
                                             {.name = QStringLiteral("scan.pdf"), .bytes = bytes}},
                             .rfcMessageId = QStringLiteral("<big@x.test>")};

    runTask(provider.send(draft), 120s);

    const auto sent = service.sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().attachments, (std::vector<std::string>{"small.txt", "scan.pdf"}));
    ASSERT_EQ(sent.front().attachmentBytes.size(), 2u);
    EXPECT_EQ(sent.front().attachmentBytes[0], "hello");
    EXPECT_TRUE(QByteArray::fromStdString(sent.front().attachmentBytes[1]) == bytes);
}

// Cut off before /send, or after it with the answer lost, the Sent Items
// copy filed already or not yet: the outbox delivers the message once.
TEST(GraphSend, ASendCutOffAtAnyStepIsDeliveredOnce)
{
    const struct {
        const char* step;
        std::function<void(test::FakeGraphService&)> cutOff;
    } cases[] = {
        {"before the send", [](test::FakeGraphService& service) { service.refuseCalls(1, 1, 500, std::nullopt); }},
        {"after the send, filed in Sent Items",
         [](test::FakeGraphService& service) {
             service.setSentCopyDelay(0);
             service.loseNextSendAnswer();
         }},
        {"after the send, before the Sent Items copy",
         [](test::FakeGraphService& service) {
             service.setSentCopyDelay(50);
             service.loseNextSendAnswer();
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.step);
        test::FakeGraphService service;
        auto provider = std::make_shared<GraphProvider>(std::make_unique<GraphApi>(service.url(), staticToken()));
        Outbox outbox(provider);
        test.cutOff(service);

        outbox.deliver(draftTo(QStringLiteral("d1")));

        EXPECT_EQ(service.sentMessages().size(), 1u);
        EXPECT_TRUE(runTask(outbox.store->draftsFor(me, QStringLiteral("outbox"))).empty());
    }
}

}  // namespace
}  // namespace fenro
