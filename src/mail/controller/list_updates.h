#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace fenro {

// What a collaborator of the mail controller may do to the message list the
// controller publishes.
struct ListUpdates {
    // Reads the list again from the store and publishes it.
    std::function<QCoro::Task<>()> reload;
    // Publishes the list without the account's message at once, without
    // reading the store.
    std::function<void(QString accountId, QString remoteId)> hide;
};

}  // namespace fenro
