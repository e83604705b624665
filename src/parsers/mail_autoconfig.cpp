/*
 * Reads the mail servers from an autoconfig document with a streaming XML reader, descending from
 * the root to the provider to each server. Every helper starts on an element's start tag and
 * consumes it up to its end tag, so the caller's loop goes on with the next sibling. An XML error
 * ends all the loops, and parseMailAutoconfig checks for it once after them.
 */
#include "parsers/mail_autoconfig.h"

#include "parsers/format_exception.h"

#include <QXmlStreamReader>

namespace fenro {

namespace {

constexpr int entityExpansionLimit = 1024;
// Longer element texts are cut to this length after trimming.
constexpr qsizetype fieldLimit = 255;

// "993" gives 993; an empty text, "ssl" and "70000" all give 0.
int portNumber(const QString& text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

// The text of the element the reader is on, or empty when it holds other
// elements; the reader ends on its end tag.
QString elementText(QXmlStreamReader& reader)
{
    const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
    return text.left(fieldLimit);
}

AutoconfigServer readServer(QXmlStreamReader& reader)
{
    // The attributes belong to the current start tag, so they are read before the loop moves the
    // reader on.
    AutoconfigServer server{.type = reader.attributes().value(QLatin1String("type")).toString().trimmed()};
    while (reader.readNextStartElement()) {
        const auto name = reader.name();
        // When a child element is repeated, the last one wins.
        if (name == QLatin1String("hostname"))
            server.hostname = elementText(reader);
        else if (name == QLatin1String("port"))
            server.port = portNumber(elementText(reader));
        else if (name == QLatin1String("socketType"))
            server.socketType = elementText(reader);
        else if (name == QLatin1String("username"))
            server.username = elementText(reader);
        else
            reader.skipCurrentElement();
    }
    return server;
}

void readProvider(QXmlStreamReader& reader, MailAutoconfig& config)
{
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("incomingServer"))
            config.incoming.push_back(readServer(reader));
        else if (reader.name() == QLatin1String("outgoingServer"))
            config.outgoing.push_back(readServer(reader));
        else
            reader.skipCurrentElement();
    }
}

[[noreturn]] void malformed(const QXmlStreamReader& reader)
{
    throw FormatException(QStringLiteral("The autoconfig document is not valid: %1").arg(reader.errorString()));
}

}  // namespace

MailAutoconfig parseMailAutoconfig(const QByteArray& document)
{
    QXmlStreamReader reader(document);
    reader.setEntityExpansionLimit(entityExpansionLimit);
    // An empty document, or one that breaks before its root element, is also reported here.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("clientConfig"))
        throw FormatException(QStringLiteral("The autoconfig document has no <clientConfig>."));
    MailAutoconfig config;
    bool providerRead = false;
    while (reader.readNextStartElement()) {
        // Later providers are skipped but still parsed, so an XML error inside one fails the whole
        // document.
        if (reader.name() == QLatin1String("emailProvider") && !providerRead) {
            readProvider(reader, config);
            providerRead = true;
        } else {
            reader.skipCurrentElement();
        }
    }
    // The loop ends in the same way at the closing tag and at an error; without this check a
    // truncated document would pass as a shorter list of servers.
    if (reader.hasError())
        malformed(reader);
    return config;
}

}  // namespace fenro
