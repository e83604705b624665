/*
 * Turns the client's arguments into a checked CommandLine, or throws UsageError with a sentence
 * for the user. Qt's parser first gets one flat set of options shared by all commands; the table
 * in commandOptions then narrows it to what the named command takes. parseCommandLine drives the
 * steps in a fixed order: parse, answer --help, look up the command, refuse options and words that
 * do not fit it, then convert the values. Connection options that were not given stay empty, so
 * that ImapOptions::over can lay the given ones over a configuration that already has values.
 */
#include "cli/command_line.h"

#include "store/records/mail_vocabulary.h"

#include <QCommandLineParser>

#include <map>
#include <set>

namespace fenro::cli {

namespace {

// The options each command accepts besides --json and --data-dir.
const std::map<QString, std::set<QString>>& commandOptions()
{
    // This table also decides which commands exist, so a command without options of its own still
    // needs an entry with an empty set. An option named here has to be declared in declareOptions
    // too, or the parser rejects it as unknown.
    static const std::map<QString, std::set<QString>> options{
        {QStringLiteral("connect-imap"),
         {"email", "imap-host", "imap-port", "imap-security", "username", "smtp-host", "smtp-port", "smtp-security",
          "yes"}},
        {QStringLiteral("discover"), {}},
        {QStringLiteral("accounts"), {}},
        {QStringLiteral("folders"), {}},
        {QStringLiteral("sync"), {}},
        {QStringLiteral("watch"), {}},
        {QStringLiteral("list"), {"folder", "limit"}},
        {QStringLiteral("search"), {"limit"}},
        {QStringLiteral("show"), {}},
        {QStringLiteral("accept"), {"domain"}},
        {QStringLiteral("block"), {"domain"}},
        {QStringLiteral("send"), {"account", "to", "cc", "subject"}},
        {QStringLiteral("unsubscribe"), {}},
        {QStringLiteral("reply-invite"), {"comment"}},
    };
    return options;
}

void declareOptions(QCommandLineParser& parser)
{
    // With this mode "-json" means "--json" and not four one-letter options. An argument of its
    // own that starts with a dash, such as -word for search, is therefore read as an option unless
    // it follows "--"; inside a quoted query it is plain text.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // Entries with a third string take a value, the others are flags. "help" is declared like any
    // other option, so that parseCommandLine answers it itself.
    parser.addOptions({
        {"json", "Print listings as JSON."},
        {"data-dir", "Use the profile in DIR.", "DIR"},
        {"help", "Show this help."},
        {"email", "Address of the account.", "ADDRESS"},
        {"imap-host", "IMAP server (found from the address).", "HOST"},
        {"imap-port", "IMAP port (993, or 143 with STARTTLS).", "PORT"},
        {"imap-security", "tls or starttls.", "MODE"},
        {"username", "Login name (the address).", "NAME"},
        {"smtp-host", "SMTP server (the IMAP server).", "HOST"},
        {"smtp-port", "SMTP port (465, or 587 with STARTTLS).", "PORT"},
        {"smtp-security", "tls or starttls.", "MODE"},
        {"folder", "INBOX, ARCHIVE, TRASH, SENT or SNOOZED.", "FOLDER"},
        {"limit", "At most N messages (50).", "N"},
        {"account", "The sending account.", "ADDRESS"},
        {"to", "Recipients, separated by commas.", "ADDRESSES"},
        {"cc", "Copy recipients, separated by commas.", "ADDRESSES"},
        {"subject", "Subject line.", "TEXT"},
        {"comment", "A note sent with the answer.", "TEXT"},
        {"domain", "Decide for the sender's whole domain."},
        {"yes", "Trust found servers outside the address's domain."},
    });
}

// Text that is empty, not a number or too large for an int fails in toInt and gets the same
// message as a number out of range: 70000 for a port is refused as not from 1 to 65535. The typed
// value is filled in last, so that a "%1" inside it is not taken for a place marker.
int positiveNumber(const QString& option, const QString& value, int maximum)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < 1 || number > maximum)
        throw UsageError(QStringLiteral("--%1 needs a whole number from 1 to %2, not \"%3\".").arg(option).arg(maximum).arg(value));
    return number;
}

// The command must be known, as at() throws std::out_of_range otherwise. optionNames() holds only
// the options that were given, so "sync --limit 5" is refused for its limit.
void refuseForeignOptions(const QCommandLineParser& parser, const QString& command)
{
    const std::set<QString>& allowed = commandOptions().at(command);
    for (const QString& name : parser.optionNames()) {
        if (name != "json" && name != "data-dir" && !allowed.contains(name))
            throw UsageError(QStringLiteral("%1 does not take --%2.").arg(command, name));
    }
}

// An empty result means the option was not given and leaves the choice to ImapOptions::over; a
// value that names no mode is an error instead.
std::optional<TransportSecurity> securityOption(const QCommandLineParser& parser, const QString& option)
{
    if (!parser.isSet(option))
        return std::nullopt;
    const std::optional<TransportSecurity> security = securityNamed(parser.value(option).trimmed().toLower());
    if (!security)
        throw UsageError(QStringLiteral("--%1 is tls or starttls, not \"%2\".").arg(option, parser.value(option)));
    return security;
}

// An option given with an empty value yields an empty string, not nullopt, and so still counts as
// given.
std::optional<QString> textOption(const QCommandLineParser& parser, const QString& option)
{
    return parser.isSet(option) ? std::optional<QString>(parser.value(option).trimmed()) : std::nullopt;
}

std::optional<int> portOption(const QCommandLineParser& parser, const QString& option)
{
    return parser.isSet(option) ? std::optional<int>(positiveNumber(option, parser.value(option), 65535))
                                : std::nullopt;
}

ImapOptions imapOptions(const QCommandLineParser& parser)
{
    if (!parser.isSet("email"))
        throw UsageError(QStringLiteral("connect-imap needs --email."));
    // The login name is taken exactly as typed, while the address and the hosts are trimmed.
    return ImapOptions{
        .email = parser.value("email").trimmed(),
        .imapHost = textOption(parser, "imap-host"),
        .imapPort = portOption(parser, "imap-port"),
        .imapSecurity = securityOption(parser, "imap-security"),
        .username = parser.isSet("username") ? std::optional<QString>(parser.value("username")) : std::nullopt,
        .smtpHost = textOption(parser, "smtp-host"),
        .smtpPort = portOption(parser, "smtp-port"),
        .smtpSecurity = securityOption(parser, "smtp-security"),
    };
}

// Upper-cased before the lookup, so "inbox" works as well as "INBOX"; the error quotes what was
// typed.
QString folderName(const QString& value)
{
    const QString name = value.toUpper();
    if (!localFolders().contains(name))
        throw UsageError(QStringLiteral("There is no folder \"%1\".").arg(value));
    return name;
}

// Checks the number and shape of the words after the command. An ACCOUNT/REMOTE_ID is only checked
// for its slash here, not for whether such a message exists.
void checkWords(const CommandLine& line)
{
    if (line.command == "discover") {
        if (line.words.size() != 1 || !line.words.first().contains('@'))
            throw UsageError(QStringLiteral("discover needs one ADDRESS."));
        return;
    }
    if (line.command == "reply-invite") {
        // Compared exactly, so the answer has to be in lower case.
        static const QStringList answers{QStringLiteral("accept"), QStringLiteral("tentative"), QStringLiteral("decline")};
        if (line.words.size() != 2 || !line.words.first().contains('/') || !answers.contains(line.words.last()))
            throw UsageError(QStringLiteral("reply-invite needs ACCOUNT/REMOTE_ID and accept, tentative or decline."));
        return;
    }
    const bool wantsOneWord = line.command == "show" || line.command == "accept" || line.command == "block"
        || line.command == "unsubscribe";
    // search takes one word or more, the commands in wantsOneWord exactly one, and the rest none.
    const bool wantsWords = line.command == "search" || wantsOneWord;
    if (!wantsWords && !line.words.isEmpty())
        throw UsageError(QStringLiteral("%1 takes no arguments, not \"%2\".").arg(line.command, line.words.join(' ')));
    // Tested before the count, so that "show" alone is told what it needs and "show" with two
    // words that it needs just one.
    if (wantsWords && line.words.isEmpty())
        throw UsageError(wantsOneWord ? line.command + QStringLiteral(" needs ACCOUNT/REMOTE_ID.") : QStringLiteral("search needs a query."));
    if (wantsOneWord && (line.words.size() != 1 || !line.words.first().contains('/')))
        throw UsageError(line.command + QStringLiteral(" needs one ACCOUNT/REMOTE_ID."));
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    declareOptions(parser);
    // The parser skips the first entry as the program's name, so one is put in front and arguments
    // must come without it. parse() reports an error back, where process() would end the program.
    if (!parser.parse(QStringList{QStringLiteral("fenro-cli")} + arguments))
        throw UsageError(parser.errorText());
    QStringList words = parser.positionalArguments();
    // Answered before the command is looked at, so --help works alone and beside an unknown
    // command.
    if (parser.isSet("help"))
        return CommandLine{.help = true};
    if (words.isEmpty())
        throw UsageError(QStringLiteral("Name a command."));

    // Braced initialisers run from left to right: takeFirst() removes the command before words is
    // copied, so the copy holds only what follows it.
    CommandLine line{.command = words.takeFirst(), .words = words};
    // Has to come before refuseForeignOptions, which looks the command up without a check.
    if (!commandOptions().contains(line.command))
        throw UsageError(QStringLiteral("There is no command \"%1\".").arg(line.command));
    refuseForeignOptions(parser, line.command);
    checkWords(line);
    line.json = parser.isSet("json");
    // value() gives an empty string for an option that was not given; the same holds for the text
    // fields below.
    line.dataDir = parser.value("data-dir");
    // folder and limit are set only when given, so that otherwise the values CommandLine starts
    // with stand.
    if (parser.isSet("folder"))
        line.folder = folderName(parser.value("folder"));
    if (parser.isSet("limit"))
        line.limit = positiveNumber("limit", parser.value("limit"), 100000);
    line.account = parser.value("account");
    line.to = parser.value("to");
    line.cc = parser.value("cc");
    line.subject = parser.value("subject");
    line.comment = parser.value("comment");
    line.wholeDomain = parser.isSet("domain");
    line.trustFoundServers = parser.isSet("yes");
    // A --to of blanks alone counts as missing.
    if (line.command == "send" && line.to.trimmed().isEmpty())
        throw UsageError(QStringLiteral("send needs --to."));
    if (line.command == "connect-imap")
        line.imap = imapOptions(parser);
    return line;
}

// Lays the given options over base and returns the result. A named host drops the security and
// port of base, which belonged to another server: with STARTTLS asked for, the IMAP port becomes
// 143, otherwise 993 with implicit TLS.
ImapConfig ImapOptions::over(ImapConfig base) const
{
    base.email = email;
    if (imapHost) {
        base.imapHost = *imapHost;
        base.imapSecurity = imapSecurity.value_or(TransportSecurity::ImplicitTls);
        base.imapPort = base.imapSecurity == TransportSecurity::StartTls ? 143 : 993;
    }
    // Runs after the host's defaults, so that an explicit port wins: a named host with starttls
    // and port 1143 ends at 1143, not 143.
    base.imapSecurity = imapSecurity.value_or(base.imapSecurity);
    base.imapPort = imapPort.value_or(base.imapPort);
    // The same rule for SMTP, with 587 for STARTTLS and 465 for implicit TLS. The two servers are
    // handled apart, so naming one leaves the other as base has it.
    if (smtpHost) {
        base.smtpHost = *smtpHost;
        base.smtpSecurity = smtpSecurity.value_or(TransportSecurity::ImplicitTls);
        base.smtpPort = base.smtpSecurity == TransportSecurity::StartTls ? 587 : 465;
    }
    base.smtpSecurity = smtpSecurity.value_or(base.smtpSecurity);
    base.smtpPort = smtpPort.value_or(base.smtpPort);
    // The given name comes first, then the one in base, then the address.
    base.username = username.value_or(base.username.isEmpty() ? email : base.username);
    return base;
}

// The names --folder accepts; folderName compares its upper-cased value with them.
QStringList localFolders()
{
    namespace folder = vocabulary::folder;
    return {folder::inbox, folder::archive, folder::trash, folder::sent, folder::snoozed};
}

// Written by hand, not derived from the tables above, so a changed command or option has to be
// changed here as well.
QString usageText()
{
    return QStringLiteral(
        "Usage: fenro-cli [--data-dir DIR] [--json] COMMAND ...\n"
        "\n"
        "  connect-imap --email ADDRESS [--imap-host HOST] [--imap-port 993] [--imap-security tls|starttls]\n"
        "               [--username NAME] [--smtp-host HOST] [--smtp-port 465] [--smtp-security tls|starttls]\n"
        "               [--yes]\n"
        "      Connects an IMAP/SMTP account; the servers not given are found from the\n"
        "      address. Servers found outside the address's domain are refused unless\n"
        "      --yes trusts them. The password is read from the environment variable\n"
        "      FENRO_IMAP_PASSWORD, else from the first line of standard input.\n"
        "  discover ADDRESS              The IMAP and SMTP servers found for ADDRESS, and how.\n"
        "  accounts                      The connected accounts.\n"
        "  folders                       Each account's folders with their message and unread\n"
        "                                counts, and what waits in Screening.\n"
        "  sync                          Synchronises every account and sends the outbox.\n"
        "  watch                         Stays connected and prints each message arriving in\n"
        "                                an inbox as one line of JSON, until stopped.\n"
        "  list [--folder F] [--limit N] Messages of a folder (INBOX, ARCHIVE, TRASH, SENT,\n"
        "                                SNOOZED), newest first.\n"
        "  search QUERY [--limit N]      Messages of every folder matching QUERY, newest\n"
        "                                first: words in any order, \"a phrase\", -word,\n"
        "                                a OR b, from:, subject:, filename:,\n"
        "                                has:attachment, is:unread|read|starred|snoozed,\n"
        "                                in:inbox|archive|sent|snoozed|trash|screening|\n"
        "                                anywhere, before:/after:YYYY-MM-DD,\n"
        "                                older_than:/newer_than:7d|2m|1y.\n"
        "  show ACCOUNT/REMOTE_ID        One message with its body and attachments; marks\n"
        "                                it read.\n"
        "  accept ACCOUNT/REMOTE_ID [--domain]\n"
        "  block ACCOUNT/REMOTE_ID [--domain]\n"
        "      Decides a screened message's sender (or its whole domain) for later mail.\n"
        "  unsubscribe ACCOUNT/REMOTE_ID Leaves the mailing list the message came through: by\n"
        "                                the list's one-click request or its unsubscribe\n"
        "                                address; a list that offers only a web page has\n"
        "                                it printed, to open yourself.\n"
        "  reply-invite ACCOUNT/REMOTE_ID accept|tentative|decline [--comment TEXT]\n"
        "      Answers the meeting invitation the message carries, to its organiser.\n"
        "  send --to ADDRESSES [--cc ADDRESSES] [--subject TEXT] [--account ADDRESS]\n"
        "      Sends standard input as the body; a message that cannot be sent stays in\n"
        "      the outbox and goes with the next sync.\n"
        "\n"
        "--json prints listings as JSON. --data-dir DIR uses the profile kept in DIR.\n");
}

}  // namespace fenro::cli
