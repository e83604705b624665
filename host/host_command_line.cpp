/*
 * Reads the host's arguments from left to right into one struct and holds the matching usage text.
 * Parsing goes on after --help or --version, so a wrong argument later in the line still raises.
 * When --profile is repeated, the last one wins.
 */
#include "host_command_line.h"

namespace fenro {
namespace {

const QString profileOption = QStringLiteral("--profile");

bool isMailtoLink(const QString& argument)
{
    // URL schemes ignore case, so "MAILTO:" is accepted as well.
    return argument.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive);
}

}  // namespace

HostCommandLine parseHostCommandLine(const QStringList& arguments)
{
    HostCommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.help = true;
        } else if (argument == QLatin1String("--version")) {
            line.version = true;
        } else if (argument == profileOption) {
            // The increment consumes the value, so the loop does not see it as an argument of its
            // own. With "--profile" last, i reaches the size and the check raises before the list
            // is read.
            if (++i == arguments.size() || arguments[i].isEmpty())
                throw HostUsageError("--profile needs a folder.");
            line.profile = arguments[i];
        } else if (argument.startsWith(profileOption + QLatin1Char('='))) {
            // Skips the name and the equals sign: for "--profile=/tmp/p", mid(10) leaves "/tmp/p".
            line.profile = argument.mid(profileOption.size() + 1);
            if (line.profile.isEmpty())
                throw HostUsageError("--profile needs a folder.");
        } else if (isMailtoLink(argument) && line.link.isEmpty()) {
            line.link = argument;
        } else {
            // A second mailto: link ends here too, because the branch above takes one only while
            // none is set.
            throw HostUsageError(QStringLiteral("unexpected argument: %1").arg(argument).toStdString());
        }
    }
    return line;
}

QString hostUsageText()
{
    return QStringLiteral(
        "Usage: fenro [--profile DIR] [mailto:LINK]\n"
        "\n"
        "Opens Fenro, or brings the running Fenro of the profile to the front.\n"
        "A mailto: link opens the composer with its recipients, subject and text.\n"
        "\n"
        "  --profile DIR  use the profile kept in DIR (as fenro-cli --data-dir)\n"
        "  --version      print the version and exit\n"
        "  --help         print this text and exit\n");
}

}  // namespace fenro
