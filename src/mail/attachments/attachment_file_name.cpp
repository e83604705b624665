#include "mail/attachments/attachment_file_name.h"

#include "parsers/display_text.h"

#include <QCryptographicHash>
#include <QDir>

namespace fenro {
namespace {

bool isInvisibleOrControl(char32_t character)
{
    const QChar::Category category = QChar::category(character);
    return isHiddenFormatCharacter(character) || category == QChar::Other_Control
           || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

// Where the extension starts (at its dot), or the end when there is none. An
// extension is short; a dot far from the end is part of the stem.
qsizetype extensionStart(const QString& name)
{
    constexpr qsizetype longestExtension = 16;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || name.size() - dot > longestExtension)
        return name.size();
    return dot;
}

// The longest start of `text` that fits in `bytes` of UTF-8, never splitting
// a character.
QString utf8Prefix(const QString& text, qsizetype bytes)
{
    QString kept;
    qsizetype used = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        used += character.toUtf8().size();
        if (used > bytes)
            break;
        kept += character;
        i += length;
    }
    return kept;
}

// `stem` + `suffix` + the extension of `name`, the stem cut so the whole
// fits in `maxFileNameBytes`.
QString fittedName(const QString& name, const QString& suffix)
{
    const qsizetype split = extensionStart(name);
    const QString extension = name.mid(split);
    const qsizetype room = maxFileNameBytes - suffix.toUtf8().size() - extension.toUtf8().size();
    return utf8Prefix(name.left(split), room) + suffix + extension;
}

}  // namespace

QString readableAttachmentName(const QString& filename)
{
    QString readable;
    readable.reserve(filename.size());
    const QList<uint> characters = filename.toUcs4();
    for (const uint character : characters) {
        if (!isInvisibleOrControl(character))
            readable += QString::fromUcs4(reinterpret_cast<const char32_t*>(&character), 1);
    }
    return readable.trimmed();
}

QString safeAttachmentName(const QString& filename)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    const QChar replacement = QLatin1Char('_');
    QString name = readableAttachmentName(filename);
    for (QChar& character : name) {
        if (forbidden.contains(character))
            character = replacement;
    }
    name.replace(QStringLiteral(".."), QString(replacement));
    if (name.isEmpty() || name == QStringLiteral("."))
        return QString(replacement);
    return fittedName(name, {});
}

QString numberedFileName(const QString& name, int n)
{
    return fittedName(name, QStringLiteral(" (%1)").arg(n));
}

QString accountAttachmentFolder(const QString& attachmentsRoot, const QString& accountId)
{
    const QByteArray hash = QCryptographicHash::hash(accountId.toUtf8(), QCryptographicHash::Sha256);
    return QDir(attachmentsRoot).filePath(QString::fromLatin1(hash.toHex()));
}

}  // namespace fenro
