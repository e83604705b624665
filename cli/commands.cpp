#include "cli/commands.h"

#include "cli/command_run.h"
#include "cli/message_output.h"
#include "cli/shown_message_output.h"
#include "cli/terminal_text.h"
#include "core/enum_names.h"
#include "parsers/json_fields.h"
#include "services/accounts/server_discovery.h"
#include "mail/composing/draft_composer.h"
#include "mail/texts/older_mail_text.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/controller/mail_controller.h"
#include "services/container/service_container.h"

#include <QCoro/QCoroSignal>
#include <QProcessEnvironment>
#include <QSet>
#include <QUuid>

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace fenro::cli {

namespace {

using Json = nlohmann::ordered_json;

// Reads to the end of the input, so at a terminal the send command waits until the user closes it.
QString standardInput()
{
    QTextStream in(stdin);
    return in.readAll();
}

// One line of standard input; typed at a terminal, it is asked for and not
// echoed.
QString secretLine(const char* prompt)
{
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios silent = saved;
        // Only the echo bit is cleared. Line editing stays on, so readLine() still receives a
        // whole line when Enter is pressed.
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
        // The prompt goes to standard error, so that standard output holds only the command's
        // result and can be piped.
        std::fputs(prompt, stderr);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The user's Enter was not echoed either, so the cursor is moved to a new line here.
        std::fputs("\n", stderr);
    }
    return line;
}

// From FENRO_IMAP_PASSWORD, else the first line of standard input.
QString imapPassword()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Tests for presence, not for content: a variable that is set but empty gives an empty
    // password, which connectImap refuses, and standard input is not read.
    if (environment.contains(QStringLiteral("FENRO_IMAP_PASSWORD")))
        return environment.value(QStringLiteral("FENRO_IMAP_PASSWORD"));
    return secretLine("IMAP password: ");
}

void printMessages(QTextStream& out, const std::vector<StoredMessage>& messages, bool json)
{
    if (!json) {
        out << messageLines(messages);
        return;
    }
    // Starts as an array, so that no messages print as an empty array and not as null.
    Json list = Json::array();
    for (const StoredMessage& message : messages)
        list.push_back(messageJson(message));
    printJson(out, list);
}

// The profile's store. A profile whose database could not be opened would
// keep nothing, so it is refused.
QCoro::Task<std::shared_ptr<MessageStore>> openedStore(ServiceContainer& container)
{
    std::shared_ptr<MessageStore> store = co_await container.messageStore();
    if (dynamic_cast<InMemoryMessageStore*>(store.get()) != nullptr)
        throw CommandFailure(QStringLiteral("The mail database cannot be opened: its key in the desktop's secure storage is unavailable."));
    co_return store;
}

// The controller with the profile's accounts restored.
QCoro::Task<std::shared_ptr<MailController>> restoredController(ServiceContainer& container)
{
    // Awaited only for its check, and the returned store is dropped. An unavailable database
    // raises here, before any account is restored or changed.
    co_await openedStore(container);
    std::shared_ptr<MailController> controller = container.mailController();
    co_await controller->ensureRestored();
    co_return controller;
}

// The controller records a failed connectImap() or sync() in its state, and this turns it into a
// CommandFailure. Call it after the awaited call and before printing success, or the command would
// end with exit code 0 despite the error.
void failOnError(const MailController& controller)
{
    if (controller.state().error)
        throw CommandFailure(*controller.state().error);
}

// Finding nothing raises, so callers can use the result unchecked. The address is taken by value
// because a coroutine's reference parameter could dangle once it suspends.
QCoro::Task<DiscoveredServers> discovered(ServiceContainer& container, QString email)
{
    const std::shared_ptr<ServerDiscovery> discovery = container.serverDiscovery();
    std::optional<DiscoveredServers> servers = co_await discovery->discover(email);
    if (!servers)
        throw CommandFailure(QStringLiteral("No mail servers were found for %1; give them with --imap-host and "
                                            "--smtp-host.")
                                 .arg(email));
    co_return *servers;
}

// The discovered servers as connection settings.
ImapConfig settingsOf(const DiscoveredServers& servers)
{
    // Email and password are not set here; connectImap lays the given options over these settings
    // and then adds the password.
    return ImapConfig{
        .imapHost = servers.imap.host,
        .imapPort = servers.imap.port,
        .imapSecurity = servers.imap.security,
        .username = servers.username,
        .smtpHost = servers.smtp.host,
        .smtpPort = servers.smtp.port,
        .smtpSecurity = servers.smtp.security,
    };
}

QCoro::Task<> connectImap(CommandLine line, ServiceContainer& container, QTextStream& out)
{
    ImapConfig base;
    if (!line.imap.imapHost) {
        const DiscoveredServers servers = co_await discovered(container, line.imap.email);
        if (servers.outsideDomain && !line.trustFoundServers)
            throw CommandFailure(QStringLiteral("The servers found for %1 are not part of its domain: IMAP %2, SMTP %3 "
                                                "(found through %4). Nothing was sent; run again with --yes to trust "
                                                "them, or give the servers with --imap-host and --smtp-host.")
                                     .arg(addressDomain(line.imap.email), servers.imap.host, servers.smtp.host,
                                          sourceName(servers.source)));
        base = settingsOf(servers);
    }
    ImapConfig config = line.imap.over(base);
    config.password = imapPassword();
    if (config.password.isEmpty())
        throw CommandFailure(QStringLiteral("No password: set FENRO_IMAP_PASSWORD or write it on standard input."));
    auto controller = co_await restoredController(container);
    co_await controller->connectImap(config);
    failOnError(*controller);
    if (line.json)
        printJson(out, {{"account", json::text(config.email)}, {"providerType", "imap_smtp"}});
    else
        out << "Connected " << config.email << ".\n";
}

// The library reads a brace list of pairs that each begin with a string as an object. Json is the
// ordered variant, so the keys print in the order written here.
Json serverJson(const MailServer& server)
{
    return {{"host", json::text(server.host)}, {"port", server.port}, {"security", json::text(securityName(server.security))}};
}

QCoro::Task<> discoverServers(CommandLine line, ServiceContainer& container, QTextStream& out)
{
    const QString email = line.words.first().trimmed();
    const DiscoveredServers servers = co_await discovered(container, email);
    if (line.json) {
        printJson(out, {{"email", json::text(email)},
                        {"source", json::text(sourceName(servers.source))},
                        {"outsideDomain", servers.outsideDomain},
                        {"username", json::text(servers.username)},
                        {"imap", serverJson(servers.imap)},
                        {"smtp", serverJson(servers.smtp)}});
        co_return;
    }
    out << "IMAP " << servers.imap.host << ':' << servers.imap.port << " (" << securityName(servers.imap.security)
        << ")\nSMTP " << servers.smtp.host << ':' << servers.smtp.port << " ("
        << securityName(servers.smtp.security) << ")\nUser name " << servers.username << "\nFound through "
        << sourceName(servers.source) << ".\n";
    if (servers.outsideDomain)
        out << "These servers are not part of " << addressDomain(email) << ".\n";
}

QCoro::Task<> listAccounts(CommandLine line, ServiceContainer& container, QTextStream& out)
{
    auto controller = co_await restoredController(container);
    // The same store that holds the messages, used here through its account interface.
    const std::shared_ptr<AccountStore> accounts = co_await container.messageStore();
    Json list = Json::array();
    for (const QString& accountId : controller->state().accounts) {
        const std::optional<QString> stored = co_await accounts->providerTypeOf(accountId);
        // An account with no stored provider type is listed as Gmail.
        const QString type = stored.value_or(vocabulary::providerType::gmail);
        if (line.json)
            list.push_back({{"account", json::text(accountId)}, {"providerType", json::text(type)}});
        else
            out << accountId << '\t' << type << '\n';
    }
    if (line.json)
        printJson(out, list);
}

// The folders of each account with what the store counts in them: the local
// folders always, any other folder that holds mail, and what waits in
// Screening (which the inbox's counts leave out).
QCoro::Task<> listFolders(CommandLine line, ServiceContainer& container, QTextStream& out)
{
    auto controller = co_await restoredController(container);
    Json list = Json::array();
    const auto print = [&](const QString& accountId, const QString& folder, int total, int unread) {
        if (line.json)
            list.push_back({{"account", json::text(accountId)}, {"folder", json::text(folder)}, {"total", total},
                            {"unread", unread}});
        else
            out << accountId << '\t' << folder << '\t' << total << '\t' << unread << '\n';
    };
    for (const MailboxCounts& counts : controller->state().counts) {
        QStringList folders = localFolders();
        for (const FolderCount& held : counts.folders) {
            if (!folders.contains(held.folder))
                folders.append(held.folder);
        }
        for (const QString& folder : folders) {
            const FolderCount count = counts.folder(folder);
            if (folder == vocabulary::folder::inbox)
                print(counts.accountId, folder, counts.inboxTotal, counts.inboxUnread);
            else
                print(counts.accountId, folder, count.total, count.unread);
        }
        print(counts.accountId, QStringLiteral("Screening"), counts.screening, counts.screeningUnread);
    }
    if (line.json)
        printJson(out, list);
}

QCoro::Task<> synchronize(CommandLine line, ServiceContainer& container, QTextStream& out)
{
    auto controller = co_await restoredController(container);
    if (controller->state().accounts.empty())
        throw CommandFailure(QStringLiteral("No account is connected."));
    co_await controller->sync();
    failOnError(*controller);
    const auto accounts = static_cast<int>(controller->state().accounts.size());
    const int arrivals = controller->state().newArrivals;
    const std::optional<SyncProgress> olderMail = controller->state().olderMail;
    if (line.json) {
        // The olderMail key is left out, not set to null, when the state has no progress for older
        // mail; the text output drops its sentence in the same case.
        Json result{{"accounts", accounts}, {"newArrivals", arrivals}};
        if (olderMail)
            result["olderMail"] = {{"stored", olderMail->stored}, {"total", olderMail->total}};
        printJson(out, result);
        co_return;
    }
    out << "Synchronised " << accounts << (accounts == 1 ? " account" : " accounts") << "; " << arrivals
        << " new in the inbox.\n";
    // One pass fetches one chunk of older mail; the next sync goes on.
    if (olderMail)
        out << olderMailText(olderMail) << ".\n";
}

// One line of JSON with every character outside printable ASCII escaped, so
// that no message text can steer the terminal or split the line.
void printJsonLine(QTextStream& out, const Json& value)
{
    out << jsonText(value, -1) << '\n';
    out.flush();
}

// Prints each message that appears in an inbox after `known`, oldest first,
// and adds it to `known`.
void printArrivals(QTextStream& out, const MailState& state, QSet<QString>& known)
{
    std::vector<StoredMessage> arrived;
    for (const StoredMessage& message : state.messages) {
        if (!known.contains(message.key()))
            arrived.push_back(message);
    }
    // Gives oldest first because the state lists the newest first: with c, b, a in the state and a
    // known, c and b are collected, then b and c are printed.
    std::reverse(arrived.begin(), arrived.end());
    for (const StoredMessage& message : arrived) {
        // Keys are never taken out again, so a message that leaves the state and comes back is not
        // printed twice.
        known.insert(message.key());
        printJsonLine(out, messageJson(message));
    }
}

// Stays connected: one pass, then every change the servers push brings
// another; each arriving message is printed as one JSON line. Runs until the
// process is stopped.
QCoro::Task<> watchInboxes(CommandLine /*line*/, ServiceContainer& container, QTextStream& out)
{
    auto controller = co_await restoredController(container);
    if (controller->state().accounts.empty())
        throw CommandFailure(QStringLiteral("No account is connected."));
    // Shared between this coroutine and the slot, which updates the set on each call. It starts
    // with the messages already stored, so only later ones count as arrivals.
    auto known = std::make_shared<QSet<QString>>();
    for (const StoredMessage& message : controller->state().messages)
        known->insert(message.key());
    // Connected before the first sync, so that what this pass brings is printed too.
    QObject::connect(controller.get(), &MailController::stateChanged, controller.get(),
                     [&out, known](const MailState& state) {
                         // Nothing is lost by skipping these states: their messages stay unknown
                         // and are printed with the next state that is not syncing. An error there
                         // is written out, but does not end the watch.
                         if (state.syncing)
                             return;
                         printArrivals(out, state, *known);
                         if (state.error)
                             QTextStream(stderr) << "fenro-cli: " << *state.error << '\n';
                     });
    co_await controller->sync();
    controller->startPush();
    // The local controller pointer keeps the object alive, so this wait does not end by itself. It
    // holds the coroutine open, and with it the output stream that the slot refers to.
    co_await qCoro(controller.get(), &QObject::destroyed);
}

QCoro::Task<> listFolder(CommandLine line, ServiceContainer& container, QTextStream& out)
{
    auto controller = co_await restoredController(container);
    std::vector<StoredMessage> messages = co_await controller->folderFor(line.folder);
    // Resizing only ever shortens the list; without the test a short one would be padded with
    // blank messages. With a limit of 50, 120 messages become the first 50 and 30 stay 30.
    if (messages.size() > static_cast<std::size_t>(line.limit))
        messages.resize(static_cast<std::size_t>(line.limit));
    printMessages(out, messages, line.json);
}

// The stored message with that key, looked up in every folder of its account.
QCoro::Task<StoredMessage> storedMessage(ServiceContainer& container, QString key)
{
    const QString accountId = key.section('/', 0, 0);
    // Takes everything after the first slash, because a remote id may contain slashes itself:
    // acct/INBOX/42 splits into acct and INBOX/42.
    const QString remoteId = key.section('/', 1);
    const std::shared_ptr<MailboxStore> mailbox = co_await container.messageStore();
    for (const QString& name : localFolders()) {
        std::vector<StoredMessage> messages = co_await mailbox->messagesIn(accountId, name);
        for (StoredMessage& message : messages) {
            // The first match wins, searching INBOX before the other folders. The message is moved
            // out of a list that is dropped right after.
            if (message.remoteId == remoteId)
                co_return std::move(message);
        }
    }
    throw CommandFailure(QStringLiteral("There is no message %1.").arg(key));
}

// The lookup comes first because the body and the attachments are both requested with the message
// it finds; an unknown key raises before either is asked for.
QCoro::Task<> showMessage(CommandLine line, ServiceContainer& container, QTextStream& out)
{
    auto controller = co_await restoredController(container);
    const QString key = line.words.first();
    ShownMessage shown;
    shown.message = co_await storedMessage(container, key);
    shown.body = co_await controller->openMessage(shown.message);
    shown.attachments = co_await controller->attachmentsFor(shown.message);
    if (line.json)
        printJson(out, shownMessageJson(shown));
    else
        out << shownMessageText(shown);
}

// Serves both accept and block; the command's name alone tells them apart. What is printed comes
// from the rule the controller returned, not from the message.
QCoro::Task<> decideSender(CommandLine line, ServiceContainer& container, QTextStream& out)
{
    auto controller = co_await restoredController(container);
    const QString key = line.words.first();
    const StoredMessage message = co_await storedMessage(container, key);
    const bool accept = line.command == "accept";
    const SenderRule rule = co_await controller->decide(message, accept, line.wholeDomain);
    if (line.json)
        printJson(out, {{"type", json::text(enumName(ruleTypeNames, rule.type))},
                        {"value", json::text(rule.normalizedValue)},
                        {"action", json::text(enumName(senderActionNames, rule.action))}});
    else
        out << (accept ? "Accepted " : "Blocked ") << terminalText(rule.normalizedValue) << ".\n";
}

QCoro::Task<> leaveMailingList(CommandLine line, ServiceContainer& container, QTextStream& out)
{
    auto controller = co_await restoredController(container);
    const StoredMessage message = co_await storedMessage(container, line.words.first());
    const UnsubscribeResult result = co_await controller->unsubscribe(message);
    const QString way = result.way == UnsubscribeResult::Way::oneClick ? QStringLiteral("one-click")
        : result.way == UnsubscribeResult::Way::mail                  ? QStringLiteral("mail")
                                                                       : QStringLiteral("web-page");
    const QString page = result.webPage ? result.webPage->toString(QUrl::FullyEncoded) : QString();
    if (line.json)
        printJson(out, {{"left", !result.webPage}, {"way", json::text(way)}, {"page", json::text(page)}});
    else if (result.webPage)
        out << "The list offers only a web page to leave it: " << terminalText(page) << "\n";
    else
        out << "Left the list (" << way << ").\n";
}

QCoro::Task<> answerInvitation(CommandLine line, ServiceContainer& container, QTextStream& out)
{
    auto controller = co_await restoredController(container);
    const StoredMessage message = co_await storedMessage(container, line.words.first());
    // The command line admits only the three words.
    const Participation answer = answerOfWord(line.words.last()).value_or(Participation::declined);
    const std::optional<QString> comment = line.comment.isEmpty() ? std::nullopt : std::optional(line.comment);
    co_await controller->answerInvitation(message, answer, comment);
    if (line.json)
        printJson(out, {{"answered", json::text(participationName(answer))}});
    else
        out << "Answered the invitation (" << participationName(answer) << ").\n";
}

// Picks the sender without guessing: a single account needs no name, several need one, and a given
// name must equal a connected account exactly, including case.
QString sendingAccount(const CommandLine& line, const std::vector<QString>& accounts)
{
    if (accounts.empty())
        throw CommandFailure(QStringLiteral("No account is connected."));
    if (line.account.isEmpty() && accounts.size() > 1)
        throw CommandFailure(QStringLiteral("Several accounts are connected: name the sender with --account."));
    const QString account = line.account.isEmpty() ? accounts.front() : line.account;
    if (std::find(accounts.begin(), accounts.end(), account) == accounts.end())
        throw CommandFailure(QStringLiteral("%1 is not a connected account.").arg(account));
    return account;
}

// A draft that is gone or has another status counts as not waiting.
QCoro::Task<bool> inOutbox(MailController& controller, QString draftId)
{
    const std::vector<LocalDraft> drafts = co_await controller.allDrafts();
    for (const LocalDraft& draft : drafts) {
        if (draft.id == draftId && draft.status == vocabulary::draftStatus::outbox)
            co_return true;
    }
    co_return false;
}

QCoro::Task<> sendMessage(CommandLine line, ServiceContainer& container, QTextStream& out)
{
    auto controller = co_await restoredController(container);
    // The members are initialised in this order, so a missing or unknown account raises before
    // standard input is read. The id is made here so that inOutbox can find the draft again.
    const LocalDraft draft{
        .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .accountId = sendingAccount(line, controller->state().accounts),
        .to = parseAddresses(line.to),
        .cc = parseAddresses(line.cc),
        .subject = line.subject.isEmpty() ? std::nullopt : std::optional<QString>(line.subject),
        .body = standardInput(),
        .updatedAt = QDateTime::currentDateTime(),
    };
    // Sent at once; a failure leaves it in the outbox, which is flushed next.
    const bool sent = co_await controller->sendEditor(draft);
    co_await controller->flushOutbox();
    bool waiting = false;
    // A false result is not final, since the flush may have sent the draft meanwhile. The command
    // fails only if it still has outbox status afterwards.
    if (!sent)
        waiting = co_await inOutbox(*controller, draft.id);
    if (waiting)
        throw CommandFailure(QStringLiteral("The message could not be sent. It waits in the outbox and goes with the next sync."));
    if (line.json)
        printJson(out, {{"sent", true}, {"draftId", json::text(draft.id)}});
    else
        out << "Sent from " << draft.accountId << ".\n";
}

QCoro::Task<> runCommand(CommandLine line, ServiceContainer& container, QTextStream& out)
{
    using Command = QCoro::Task<> (*)(CommandLine, ServiceContainer&, QTextStream&);
    static const std::map<QString, Command> commands{
        {QStringLiteral("connect-imap"), connectImap}, {QStringLiteral("accounts"), listAccounts},
        {QStringLiteral("folders"), listFolders},
        {QStringLiteral("sync"), synchronize},         {QStringLiteral("list"), listFolder},
        {QStringLiteral("show"), showMessage},
        {QStringLiteral("send"), sendMessage},         {QStringLiteral("accept"), decideSender},
        {QStringLiteral("block"), decideSender},       {QStringLiteral("discover"), discoverServers},
        {QStringLiteral("watch"), watchInboxes},       {QStringLiteral("unsubscribe"), leaveMailingList},
        {QStringLiteral("reply-invite"), answerInvitation},
    };
    const Command command = commands.at(line.command);
    co_await command(std::move(line), container, out);
}

}  // namespace

}  // namespace fenro::cli

int fenroCliRunCommand(const fenro::cli::CommandLine& line)
{
    // Lives on this stack frame, and the lambda refers to it. That holds because runToExit returns
    // only after the event loop has ended.
    fenro::ServiceContainer container(fenro::ServiceContainer::productionBuilders(line.dataDir));
    return fenro::cli::runToExit(
        [&](QTextStream& out) { return fenro::cli::runCommand(line, container, out); });
}
