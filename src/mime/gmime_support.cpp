/*
 * Starts GMime once per process and extracts the bytes of a MIME part through an in-memory stream.
 */
#include "mime/gmime_support.h"

#include <mutex>

namespace fenro {

void ensureGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

namespace {

QByteArray streamBytes(GMimeStream* stream)
{
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    // Copied, since the array belongs to the stream and is freed with it.
    return QByteArray(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
}

}  // namespace

QByteArray decodedContent(GMimeObject* part)
{
    GObjectPtr<GMimeStream> sink(g_mime_stream_mem_new());
    // An attached message is not a GMimePart; it is written out whole, headers included.
    if (GMIME_IS_MESSAGE_PART(part)) {
        if (GMimeMessage* embedded = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part)))
            g_mime_object_write_to_stream(GMIME_OBJECT(embedded), nullptr, sink.get());
        return streamBytes(sink.get());
    }
    // Containers such as multiparts have no content of their own.
    if (!GMIME_IS_PART(part))
        return {};
    // Writing through the wrapper undoes the transfer encoding, such as base64.
    if (GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part)))
        g_mime_data_wrapper_write_to_stream(content, sink.get());
    return streamBytes(sink.get());
}

}  // namespace fenro
