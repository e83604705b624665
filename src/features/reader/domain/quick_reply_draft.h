#pragma once

#include "features/composer/domain/reply_seed.h"
#include "features/mail/domain/local_draft.h"
#include "features/mail/domain/stored_message.h"

#include <QDateTime>
#include <QString>

namespace fenro {

// The draft a quick reply sends: the typed text above the seed's quote, from
// the account that received `message`, to the seed's recipients (the sender).
LocalDraft buildQuickReplyDraft(const QString& typedText, const StoredMessage& message, const ReplySeed& seed,
                                const QDateTime& now);

}  // namespace fenro
