#pragma once

#include "features/mail/domain/stored_message.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace fenro {

class MailController;

// Searches the local mail for a text.
using SearchFunction = std::function<QCoro::Task<std::vector<StoredMessage>>(QString)>;

// The mail controller's search, holding the controller while it runs.
SearchFunction controllerSearch(std::shared_ptr<MailController> controller);

}  // namespace fenro
