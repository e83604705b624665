/*
 * Walks a message's part tree depth first, building each part's number on the way down and handing
 * the leaves to the caller's function.
 */
#include "mime/mime_part_walk.h"

namespace fenro {

namespace {

// Real mail nests a few levels; hostile mail may nest thousands.
constexpr int maximumDepth = 64;

QString childNumber(const QString& parent, int index)
{
    // Numbers start at 1 while indexes start at 0: parent "1" with index 1 gives "1.2".
    const QString number = QString::number(index + 1);
    return parent.isEmpty() ? number : parent + QLatin1Char('.') + number;
}

void walk(GMimeObject* part, const QString& number, int depth,
          const std::function<void(GMimeObject*, const QString&)>& visit)
{
    // The root has depth 0, so parts at depth 64 are still visited; the limit bounds the
    // recursion.
    if (part == nullptr || depth > maximumDepth)
        return;
    if (!GMIME_IS_MULTIPART(part)) {
        // Only the root has an empty number.
        visit(part, number.isEmpty() ? QStringLiteral("1") : number);
        return;
    }
    GMimeMultipart* multipart = GMIME_MULTIPART(part);
    const int count = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < count; ++i)
        walk(g_mime_multipart_get_part(multipart, i), childNumber(number, i), depth + 1, visit);
}

}  // namespace

void forEachLeafPart(GMimeMessage* message, const std::function<void(GMimeObject*, const QString&)>& visit)
{
    if (message != nullptr)
        walk(g_mime_message_get_mime_part(message), QString(), 0, visit);
}

}  // namespace fenro
