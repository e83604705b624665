#pragma once

#include "core/enum_names.h"

#include <QString>
#include <QVariantMap>

namespace fenro {

// Provider operations that are queued locally and replayed against the server.
enum class OperationType { markRead, markUnread, archive, move, deleteMessage, star, unstar, markSpam };

inline constexpr EnumNameTable<OperationType, 8> operationTypeNames{{
    {OperationType::markRead, "markRead"},
    {OperationType::markUnread, "markUnread"},
    {OperationType::archive, "archive"},
    {OperationType::move, "move"},
    {OperationType::deleteMessage, "delete"},
    {OperationType::star, "star"},
    {OperationType::unstar, "unstar"},
    {OperationType::markSpam, "markSpam"},
}};

// One queued provider operation on the message `target` (its remote id) of
// the account `accountId`: remote ids repeat across accounts, so the pair
// names the message. `attempts` counts the failed replays.
struct PendingOperation {
    QString id{};
    QString accountId{};
    OperationType type = OperationType::markRead;
    QString target{};
    QVariantMap payload{};
    int attempts = 0;

    bool operator==(const PendingOperation&) const = default;
};

}  // namespace fenro
