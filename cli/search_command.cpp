/*
 * Runs a search straight against the profile's message store: the words are parsed into a query,
 * the store is opened with the profile's secure storage, and matches across its accounts are
 * printed as JSON or lines.
 */
#include "cli/search_command.h"

#include "cli/command_run.h"
#include "cli/message_output.h"
#include "core/logging/log.h"
#include "core/native/profile_secure_storage.h"
#include "core/profile/profile_lock.h"
#include "core/storage/secure_store.h"
#include "store/queries/mail_queries.h"
#include "store/sql/profile_message_store.h"
#include "store/contracts/message_store.h"
#include "store/search/search_query.h"

#include <QDateTime>

namespace fenro::cli {

namespace {

// The profile's store. Without its key there is nothing to search.
QCoro::Task<std::shared_ptr<MessageStore>> profileStore(QString dataDir)
{
    const QString folder = profileFolder(dataDir);
    SecureStore secureStore(ProfileSecureStorage::forFolder(folder));
    try {
        // Awaited inside the try, so that a failure while opening reaches the handler instead of
        // the caller.
        co_return co_await openProfileMessageStore(secureStore, folder);
    } catch (...) {
        qCCritical(logStore) << "database key unavailable:" << currentFailureKind();
    }
    throw CommandFailure(QStringLiteral("The mail database cannot be opened: its key in the desktop's secure storage is unavailable."));
}

}  // namespace

QCoro::Task<> searchMessages(CommandLine line, QTextStream& out)
{
    // Parsed before the store is opened, so a malformed query fails without touching secure
    // storage. The current time is passed in as the parser's reference.
    const ParsedSearch parsed = parseSearch(line.words.join(' '), QDateTime::currentDateTime());
    if (!parsed.ok())
        throw CommandFailure(parsed.error);
    const std::shared_ptr<MessageStore> store = co_await profileStore(line.dataDir);
    const std::vector<QString> accounts = co_await store->accountIds();
    // The store is already open, so the provider just hands back the same shared one.
    MailQueries queries([store]() -> QCoro::Task<std::shared_ptr<MailboxStore>> { co_return store; });
    const std::vector<FoundMessage> found = co_await queries.search(accounts, parsed.query, line.limit);
    if (line.json)
        printJson(out, foundMessagesJson(found));
    else
        out << foundMessageLines(found);
}

}  // namespace fenro::cli
