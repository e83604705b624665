/*
 * Reads back the mail the SMTP peer stored in its folder, picked by recipient or by text. Both
 * public functions pass a condition to sinkMessages(), which reads the folder anew on every call
 * and keeps no state, so a test waiting for mail can ask again.
 */
#include "support/smtp_sink.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>

namespace fenro::test {

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The peer writes <n>.eml and then <n>.json for each message; a message
// whose envelope is not written yet is passed over.
std::vector<SinkMessage> sinkMessages(const MailPeers& peers, const std::function<bool(const SinkMessage&)>& wanted)
{
    const QDir folder(peers.smtpFolder);
    std::vector<SinkMessage> found;
    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QJsonObject envelope = QJsonDocument::fromJson(contentOf(folder.filePath(name))).object();
        // An envelope that is still empty or half written does not parse, so it is skipped now and
        // can be found by a later call.
        if (envelope.isEmpty())
            continue;
        // chopped(5) removes ".json", so "12.json" leads to "12.eml", which the peer wrote before
        // the envelope.
        SinkMessage message{.raw = contentOf(folder.filePath(name.chopped(5) + QStringLiteral(".eml"))),
                            .from = envelope.value(QStringLiteral("from")).toString()};
        for (const QJsonValue& recipient : envelope.value(QStringLiteral("to")).toArray())
            message.to.push_back(recipient.toString());
        if (wanted(message))
            found.push_back(std::move(message));
    }
    return found;
}

}  // namespace

std::vector<SinkMessage> sinkMessagesTo(const MailPeers& peers, const QString& recipient)
{
    return sinkMessages(peers, [&](const SinkMessage& message) {
        return std::find(message.to.begin(), message.to.end(), recipient) != message.to.end();
    });
}

std::vector<SinkMessage> sinkMessagesWith(const MailPeers& peers, const QByteArray& text)
{
    // Compares raw bytes, so text inside an encoded header or body is not found by its decoded
    // form.
    return sinkMessages(peers, [&](const SinkMessage& message) { return message.raw.contains(text); });
}

}  // namespace fenro::test
