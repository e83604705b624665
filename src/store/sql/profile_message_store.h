#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace fenro {

class SecureStore;
class MessageStore;

// The store of the profile in `profileFolder` ("mail.db" there), keyed with
// the secure store's database key. Raises what reading the key raised; the
// file itself is only opened by the store's first operation.
QCoro::Task<std::shared_ptr<MessageStore>> openProfileMessageStore(SecureStore& secureStore, QString profileFolder);

}  // namespace fenro
