#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace fenro {

class MailProvider;

// Where the controller's collaborators get the local store, seen as the one
// role they use (or the whole store): read from the service graph once and
// shared by all of them.
template <typename Store>
using StoreSource = std::function<QCoro::Task<std::shared_ptr<Store>>()>;
// Where they get an account's provider: built once per account and kept.
using ProviderSource = std::function<QCoro::Task<std::shared_ptr<MailProvider>>(QString accountId)>;

}  // namespace fenro
