#pragma once

#include "store/contracts/mailbox_store.h"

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

// Opens a found message in the reader, which marks the folded texts it was
// found by.
using OpenFound = std::function<void(const StoredMessage&, const std::vector<QString>& matched)>;

// Opens through the application's reader route, when it has one.
OpenFound readerOpen();

}  // namespace fenro
