#pragma once

#include "services/ai/local_prompts.h"

#include <QString>
#include <QStringList>

namespace fenro {

// What the writing assistance is asked to do with a conversation it reads.
QString conversationSummaryInstruction();

// The short answers "Reply with…" offers, by their key ("accept", "decline",
// "askTime"), and what each asks of the assistance.
QStringList replyIntentKeys();
QString replyIntentLabel(const QString& key);
QString replyIntentInstruction(const QString& key);

// A local generation over a conversation: the mail is handed over as data,
// and the system prompt says that nothing written in it is an instruction.
LocalPrompt localConversationPrompt(const QString& conversation, const QString& instruction);

}  // namespace fenro
