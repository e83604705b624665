/*
 * Decides whether a saved file counts as a program by two independent tests, either of which is
 * enough. The extension is looked up in a set first, and the file's bytes are examined only when
 * that finds nothing. The two lists complement each other: a new kind of program may need an entry
 * in both.
 */
#include "mail/attachments/executable_file.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>

namespace fenro {
namespace {

// Extensions of programs, scripts, installers and launchers on Linux,
// Windows and macOS, and of the shortcuts that point at them.
const QSet<QString> executableExtensions{
    "appimage", "apk",     "app",    "bash",     "bat",        "bin",    "cmd", "com", "command", "cpl",    "csh",
    "deb",      "desktop", "dll",    "elf",      "exe",        "gadget", "hta", "inf", "jar",     "jnlp",   "js",
    "jse",      "ksh",     "lnk",    "mjs",      "msc",        "msi",    "msp", "out", "php",     "pif",    "pl",
    "ps1",      "psm1",    "py",     "pyc",      "pyw",        "rb",     "reg", "rpm", "run",     "scf",    "scr",
    "sh",       "so",      "url",    "vb",       "vbe",        "vbs",    "ws",  "wsf", "wsh",     "x86_64", "xbap",
    "zsh",      "fish",    "action", "workflow", "flatpakref", "snap",
};

// Content types the desktop runs, or hands to an interpreter, on opening.
const char* const executableTypes[] = {
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-pie-executable",
    "application/x-core",
    "application/x-msdownload",
    "application/x-ms-dos-executable",
    "application/x-dosexec",
    "application/x-msi",
    "application/x-ms-shortcut",
    "application/x-shellscript",
    "application/x-desktop",
    "application/java-archive",
    "application/x-java-archive",
    "application/x-java-jnlp-file",
    "application/x-perl",
    "text/x-python",
    "text/x-python3",
    "application/x-ruby",
    "application/x-php",
    "application/javascript",
    "application/x-deb",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
    "application/vnd.android.package-archive",
    "application/x-appimage",
    "application/vnd.appimage",
    "application/x-executable-script",
};

// Catches a program under a harmless name, such as a shell script saved as "photo.jpg".
bool hasExecutableContent(const QString& path)
{
    // MatchContent leaves the file name out of the decision; the default mode would let the
    // extension influence the type.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    // inherits accepts the type itself as well as its descendants in the MIME database, so a more
    // specific type derived from a listed one also counts.
    return std::any_of(std::begin(executableTypes), std::end(executableTypes),
                       [&](const char* executable) { return type.inherits(QString::fromLatin1(executable)); });
}

}  // namespace

bool isExecutableFile(const QString& path)
{
    // suffix gives the text after the last dot, without the dot: "report.pdf.EXE" yields "EXE",
    // lowered to "exe" because the set holds lower-case entries.
    return executableExtensions.contains(QFileInfo(path).suffix().toLower()) || hasExecutableContent(path);
}

}  // namespace fenro
