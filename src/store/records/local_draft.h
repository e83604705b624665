#pragma once

#include "core/enum_names.h"
#include "store/records/mail_vocabulary.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

enum class DraftKind { fresh, reply, replyAll, forward };

inline constexpr EnumNameTable<DraftKind, 4> draftKindNames{{
    {DraftKind::fresh, "fresh"},
    {DraftKind::reply, "reply"},
    {DraftKind::replyAll, "replyAll"},
    {DraftKind::forward, "forward"},
}};

// An attachment handed to the draft composer: a bare file name and its bytes.
struct DraftAttachmentData {
    QString name{};
    QByteArray bytes{};

    bool operator==(const DraftAttachmentData&) const = default;
};

// A draft, or an outbox entry waiting for its send time.
struct LocalDraft {
    QString id{};
    QString accountId{};
    std::vector<QString> to{};
    std::vector<QString> cc{};
    std::vector<QString> bcc{};
    std::optional<QString> subject{};
    QString body{};
    QString status = vocabulary::draftStatus::draft;
    DraftKind kind = DraftKind::fresh;
    std::optional<QString> inReplyTo{};
    std::optional<QString> threadRemoteId{};
    std::optional<QString> rfcInReplyTo{};
    std::vector<QString> rfcReferences{};
    bool includeSignature = true;
    std::vector<QString> attachmentPaths{};
    std::optional<QString> forwardOf{};
    std::optional<QDateTime> sendAfter{};
    QDateTime updatedAt{};
    // Set, in the same write, before the entry is handed to the server: the
    // Message-ID it goes out with. An entry found with it after a restart may
    // already have gone out, and is checked against the sent mail first.
    std::optional<QString> sendingMessageId{};
    // Why the last send failed, as the person is shown it: on an outbox
    // entry that waits to be tried again, or on a draft the server refused
    // for good.
    std::optional<QString> sendFailure{};
    // How many sends of the outbox entry failed in a row, and when it is
    // tried next (none: at the next flush).
    int failedSends = 0;
    std::optional<QDateTime> retryAt{};

    // New status and change time; the send time stays as it was.
    LocalDraft copyWith(const QString& newStatus, const QDateTime& newUpdatedAt) const
    {
        LocalDraft copy = *this;
        copy.status = newStatus;
        copy.updatedAt = newUpdatedAt;
        return copy;
    }

    // New status, change time and send time; an empty `newSendAfter` clears it.
    LocalDraft copyWith(const QString& newStatus, const QDateTime& newUpdatedAt,
                        const std::optional<QDateTime>& newSendAfter) const
    {
        LocalDraft copy = copyWith(newStatus, newUpdatedAt);
        copy.sendAfter = newSendAfter;
        return copy;
    }

    bool operator==(const LocalDraft&) const = default;
};

}  // namespace fenro
