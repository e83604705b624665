/*
 * Turns each Qt message into one line, echoes it to standard error if asked, and appends it to a
 * size-limited file. installLogFile fills the one shared state under its mutex and then registers
 * writeLine as Qt's message handler. writeLine takes the same mutex, so echo, rotation and append
 * of two threads do not mix.
 */
#include "core/logging/log_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>

namespace fenro {
namespace {

struct LogFile {
    QMutex mutex;
    QString path;
    LogEcho echo = LogEcho::standardError;
    qint64 maxBytes = 0;
    int keep = 0;
    QFile file;
};

LogFile& logFile()
{
    static LogFile instance;
    return instance;
}

char levelLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 'D';
    case QtInfoMsg:
        return 'I';
    case QtWarningMsg:
        return 'W';
    case QtCriticalMsg:
        return 'C';
    case QtFatalMsg:
        return 'F';
    }
    return '?';
}

// Opens the log for appending, readable by its owner only.
bool openPrivately(QFile& file)
{
    // The permissions count only when this open creates the file; an existing one keeps its own.
    return file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Moves fenro.log.N to N+1 (dropping the last) and starts a fresh file.
void rotate(LogFile& log)
{
    log.file.close();
    // QFile::rename does not overwrite, so the last file goes first and the loop runs downwards to
    // free each target name. With keep 3: .3 is removed, .2 becomes .3, .1 becomes .2, and
    // fenro.log becomes .1.
    QFile::remove(log.path + QStringLiteral(".%1").arg(log.keep));
    for (int index = log.keep - 1; index >= 1; --index)
        QFile::rename(log.path + QStringLiteral(".%1").arg(index), log.path + QStringLiteral(".%1").arg(index + 1));
    QFile::rename(log.path, log.path + QStringLiteral(".1"));
    openPrivately(log.file);
}

// Qt's own warnings that quote what they were given, a file's or a link's
// name, keep their words without it: the log holds no names of the
// person's files or mail.
QString withoutQuotedNames(const QString& message)
{
    static const QStringList quoting{QStringLiteral("Unable to detect a launcher for"),
                                     QStringLiteral("Unable to launch"), QStringLiteral("Failed to launch")};
    for (const QString& words : quoting) {
        if (message.startsWith(words))
            return words + QStringLiteral(" a link or file (its name left out)");
    }
    return message;
}

void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + levelLetter(type)
                            + ' ' + (context.category ? context.category : "default") + ": "
                            + withoutQuotedNames(message).toUtf8() + '\n';
    LogFile& log = logFile();
    QMutexLocker lock(&log.mutex);
    if (log.echo == LogEcho::standardError)
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    if (!log.file.isOpen())
        return;
    // Checked before writing: with a limit of 1048576, a file of 1048500 bytes and a line of 100,
    // the line opens the fresh file.
    if (log.file.size() + line.size() > log.maxBytes)
        rotate(log);
    log.file.write(line);
    // Flushed for each line because Qt ends the process after a fatal message, and buffered text
    // would be lost.
    log.file.flush();
}

}  // namespace

QString defaultLogFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = state.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state") : state;
    return base + QStringLiteral("/fenro");
}

bool installLogFile(const QString& folder, LogEcho echo, qint64 maxBytes, int keep)
{
    LogFile& log = logFile();
    {
        QMutexLocker lock(&log.mutex);
        log.path = folder + QStringLiteral("/fenro.log");
        log.echo = echo;
        log.maxBytes = maxBytes;
        log.keep = keep;
        // A file name may only be set while the file is closed, which matters when this is called
        // again.
        log.file.close();
        log.file.setFileName(log.path);
        if (QDir().mkpath(folder))
            openPrivately(log.file);
    }
    // Installed even when the file did not open, so that the echo still works.
    qInstallMessageHandler(writeLine);
    return log.file.isOpen();
}

}  // namespace fenro
