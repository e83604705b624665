#pragma once

#include <QCoro/QCoroTask>

namespace fenro {

// Prepares desktop notifications for new mail. Never fails: a failure only
// leaves notifications switched off.
QCoro::Task<> initNotifications();

}  // namespace fenro
