// Fills a profile from a maildir the way a first synchronisation stores it:
// each file read by the MIME parser, stored in chunks of accepted mail with
// body and attachment list, then the search index brought up to date. Prints
// the seconds each step took. The database key lives in the secure storage,
// so bench/compare_with_notmuch.sh runs this against the private keyring of
// the test peers.
//
//   fenro_bench_import_maildir DATA_DIR MAILDIR
#include "store/sql/sql_message_store.h"
#include "store/records/mail_vocabulary.h"
#include "mail/texts/message_preview.h"
#include "store/records/synced_message.h"
#include "services/container/service_container.h"
#include "mime/mime_message_parser.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

using fenro::test::runTask;

const QString account = QStringLiteral("bench@fenro.test");
constexpr std::size_t chunkSize = 500;

// What the synchronisation stores for a fetched message of a known sender.
fenro::SyncedMessage syncedOf(const QString& remoteId, const fenro::MailMessage& mail)
{
    return {.message = {.accountId = account,
                        .remoteId = remoteId,
                        .fromAddress = mail.fromAddress,
                        .fromDisplay = mail.fromName,
                        .subject = mail.subject,
                        .preview = fenro::previewOf(mail.plainText),
                        .sentAt = mail.date,
                        .rfcMessageId = mail.rfcMessageId,
                        .screeningState = fenro::vocabulary::screening::accepted,
                        .to = mail.to,
                        .cc = mail.cc},
            .body = {.plainText = mail.plainText, .html = mail.html},
            .attachments = mail.attachments};
}

QStringList messageFiles(const QString& maildir)
{
    QStringList files;
    for (const char* sub : {"cur", "new"}) {
        QDirIterator it(maildir + QLatin1Char('/') + QLatin1String(sub), QDir::Files);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: fenro_bench_import_maildir DATA_DIR MAILDIR\n", stderr);
        return 2;
    }
    fenro::ServiceContainer container(fenro::ServiceContainer::productionBuilders(QString::fromLocal8Bit(argv[1])));
    const auto store = std::dynamic_pointer_cast<fenro::SqlMessageStore>(runTask(container.messageStore()));
    if (!store) {
        std::fputs("the profile's database could not be opened (no secure storage?)\n", stderr);
        return 1;
    }
    runTask(store->registerAccount(account, fenro::vocabulary::providerType::imapSmtp));
    const QStringList files = messageFiles(QString::fromLocal8Bit(argv[2]));
    QElapsedTimer timer;
    timer.start();
    std::vector<fenro::SyncedMessage> chunk;
    for (qsizetype i = 0; i < files.size(); ++i) {
        QFile file(files[i]);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        chunk.push_back(syncedOf(QString::number(i + 1), fenro::parseMimeMessage(file.readAll())));
        if (chunk.size() == chunkSize || i + 1 == files.size()) {
            runTask(store->storeSyncedMessages(std::move(chunk)), std::chrono::minutes(5));
            chunk = {};
        }
    }
    const double stored = timer.elapsed() / 1000.0;
    timer.restart();
    runTask(store->catchUpSearchIndex(), std::chrono::minutes(30));
    const double indexed = timer.elapsed() / 1000.0;
    std::printf("messages=%lld store_s=%.2f index_s=%.2f\n", static_cast<long long>(files.size()), stored, indexed);
    return 0;
}
