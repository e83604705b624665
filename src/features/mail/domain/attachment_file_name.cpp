/*
 * Derives attachment file and folder names by string work alone, without looking at the disk.
 */
#include "features/mail/domain/attachment_file_name.h"

#include <QCryptographicHash>
#include <QDir>

namespace fenro {

QString safeAttachmentName(const QString& filename)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    const QChar replacement = QLatin1Char('_');
    QString name = filename;
    for (QChar& character : name) {
        if (forbidden.contains(character) || character == QChar(0))
            character = replacement;
    }
    // Pairs are replaced left to right without overlap, so "..." becomes "_.", and "../a", which
    // is ".._a" by now, becomes "__a".
    name.replace(QStringLiteral(".."), QString(replacement));
    if (name.isEmpty() || name == QStringLiteral("."))
        return QString(replacement);
    return name;
}

QString accountAttachmentFolder(const QString& attachmentsRoot, const QString& accountId)
{
    const QByteArray hash = QCryptographicHash::hash(accountId.toUtf8(), QCryptographicHash::Sha256);
    return QDir(attachmentsRoot).filePath(QString::fromLatin1(hash.toHex()));
}

}  // namespace fenro
