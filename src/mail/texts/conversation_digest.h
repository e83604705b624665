#pragma once

#include "store/records/stored_message.h"

#include <QString>

#include <vector>

namespace fenro {

// One message of a conversation with the text its reader sees.
struct DigestMessage {
    StoredMessage message{};
    QString text{};
};

// A message's own words: without the quoted history an answer carries below
// (lines quoted with ">", and everything from an "On …, … wrote:" line or a
// forwarded or original message's marker on) and without its signature
// (from a "-- " line on).
QString ownWords(const QString& text);

// The text of a conversation as the writing assistance reads it: each
// message's sender, date and own words, oldest first, and never more than
// `limit` characters: the oldest messages are left out first, and a message
// longer than the whole limit is cut.
QString conversationDigest(const std::vector<DigestMessage>& messages, qsizetype limit);

// What names a conversation's summary: its first message's key and the
// number and newest of its messages, so that a summary is made again once
// the conversation grows.
QString conversationFingerprint(const std::vector<StoredMessage>& thread);

}  // namespace fenro
