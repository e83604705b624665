#pragma once

#include "ui/inbox/inbox_services.h"

#include <QCoro/QCoroTask>

namespace fenro {

// Runs `task` without waiting for it; a failure becomes a floating notice
// with the failure's text.
void runShowingFailures(QCoro::Task<> task, const InboxServices& services);

}  // namespace fenro
