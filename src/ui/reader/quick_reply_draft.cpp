/*
 * Builds the complete draft for a quick reply from the typed text, the received message, the reply
 * seed and the time passed in, reading no state of its own.
 */
#include "ui/reader/quick_reply_draft.h"

namespace fenro {

LocalDraft buildQuickReplyDraft(const QString& typedText, const StoredMessage& message, const ReplySeed& seed,
                                const QDateTime& now)
{
    // The body is the trimmed text, one blank line, then the seed's body: " Thanks \n" above ">
    // Hi" becomes "Thanks\n\n> Hi". Only the typed part is trimmed.
    return LocalDraft{
        .id = QStringLiteral("qr-") + QString::number(now.toMSecsSinceEpoch() * 1000),
        .accountId = message.accountId,
        .to = seed.to,
        .cc = {},
        .bcc = {},
        .subject = seed.subject,
        .body = typedText.trimmed() + QStringLiteral("\n\n") + seed.body,
        .status = vocabulary::draftStatus::draft,
        .kind = DraftKind::reply,
        .inReplyTo = seed.inReplyTo,
        .threadRemoteId = seed.threadRemoteId,
        .rfcInReplyTo = seed.rfcInReplyTo,
        .rfcReferences = seed.rfcReferences,
        .includeSignature = true,
        .attachmentPaths = {},
        .forwardOf = std::nullopt,
        .sendAfter = std::nullopt,
        .updatedAt = now,
    };
}

}  // namespace fenro
