#pragma once

#include <QLoggingCategory>

// One logging category per area. Log lines name ids and counts, never a
// secret, an address or any text of a message. Standard Qt rules apply, so
// QT_LOGGING_RULES="fenro.imap.debug=true" turns on one area's detail.
Q_DECLARE_LOGGING_CATEGORY(logAccounts)  // fenro.accounts
Q_DECLARE_LOGGING_CATEGORY(logAi)        // fenro.ai
Q_DECLARE_LOGGING_CATEGORY(logGmail)     // fenro.gmail
Q_DECLARE_LOGGING_CATEGORY(logGraph)     // fenro.graph
Q_DECLARE_LOGGING_CATEGORY(logImap)      // fenro.imap
Q_DECLARE_LOGGING_CATEGORY(logInvites)   // fenro.invitations
Q_DECLARE_LOGGING_CATEGORY(logLists)     // fenro.lists
Q_DECLARE_LOGGING_CATEGORY(logNotify)    // fenro.notify
Q_DECLARE_LOGGING_CATEGORY(logOutbox)    // fenro.outbox
Q_DECLARE_LOGGING_CATEGORY(logPlatform)  // fenro.platform
Q_DECLARE_LOGGING_CATEGORY(logQueue)     // fenro.queue
Q_DECLARE_LOGGING_CATEGORY(logSearch)    // fenro.search
Q_DECLARE_LOGGING_CATEGORY(logStore)     // fenro.store
Q_DECLARE_LOGGING_CATEGORY(logSync)      // fenro.sync
Q_DECLARE_LOGGING_CATEGORY(logUi)        // fenro.ui
Q_DECLARE_LOGGING_CATEGORY(logVault)     // fenro.vault

#include <QString>

#include <exception>

namespace fenro {

// The type of the exception being handled, for a log line: it names no data
// the exception carries. Call it only inside a catch block.
QString currentFailureKind();
// The same for a failure held for later.
QString failureKindOf(std::exception_ptr failure);

}  // namespace fenro
