/*
 * Maps a file name to a media type by looking its extension up in a fixed table. The name alone
 * decides: no file is opened and no content is read.
 */
#include "mime/media_type.h"

#include <QHash>

namespace fenro {

namespace {

// The table is built on the first call and shared afterwards, so the returned reference stays
// valid until the program shuts down. C++ makes the initialisation of a local static thread-safe.
const QHash<QString, QString>& mediaTypesByExtension()
{
    // Keys must be in lower case and without the dot, because the lookup compares them exactly
    // with a lower-cased extension; a key such as "PDF" would never match. Variants of one format
    // each need their own entry, as "jpg" and "jpeg" do.
    static const QHash<QString, QString> types{
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
        {QStringLiteral("gz"), QStringLiteral("application/gzip")},
        {QStringLiteral("tar"), QStringLiteral("application/x-tar")},
        {QStringLiteral("7z"), QStringLiteral("application/x-7z-compressed")},
        {QStringLiteral("json"), QStringLiteral("application/json")},
        {QStringLiteral("xml"), QStringLiteral("application/xml")},
        {QStringLiteral("rtf"), QStringLiteral("application/rtf")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("ppt"), QStringLiteral("application/vnd.ms-powerpoint")},
        {QStringLiteral("pptx"), QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
        {QStringLiteral("odt"), QStringLiteral("application/vnd.oasis.opendocument.text")},
        {QStringLiteral("ods"), QStringLiteral("application/vnd.oasis.opendocument.spreadsheet")},
        {QStringLiteral("odp"), QStringLiteral("application/vnd.oasis.opendocument.presentation")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("md"), QStringLiteral("text/markdown")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("htm"), QStringLiteral("text/html")},
        {QStringLiteral("html"), QStringLiteral("text/html")},
        {QStringLiteral("ics"), QStringLiteral("text/calendar")},
        {QStringLiteral("eml"), QStringLiteral("message/rfc822")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},
        {QStringLiteral("tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
    };
    return types;
}

}  // namespace

QString mediaTypeForFileName(const QString& fileName)
{
    // Only the last dot counts: "backup.tar.gz" gives "gz" and so application/gzip, not the type
    // for "tar".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Without the test for a missing dot, mid(-1 + 1) would return the whole name, and a file
    // called just "zip" would pass for an archive. A name ending in a dot also gives an empty
    // extension.
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    // The empty extension is not a key, so it takes the same fallback as an unknown one.
    return mediaTypesByExtension().value(extension, QStringLiteral("application/octet-stream"));
}

}  // namespace fenro
