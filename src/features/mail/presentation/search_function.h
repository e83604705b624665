#pragma once

#include "features/mail/domain/mailbox_store.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

namespace fenro {

class MailController;

// Searches the local mail of every account for the newest `limit` matches.
using SearchFunction = std::function<QCoro::Task<std::vector<FoundMessage>>(MessageQuery, int)>;

// The mail controller's search, holding the controller while it runs.
SearchFunction controllerSearch(std::shared_ptr<MailController> controller);

}  // namespace fenro
