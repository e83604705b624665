#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// The registered accounts and what is kept per account: its provider type
// and its signature. Failures are raised to the caller.
class AccountStore {
public:
    virtual ~AccountStore() = default;

    virtual QCoro::Task<> registerAccount(QString accountId, QString providerType) = 0;
    // Registered accounts, in registration order.
    virtual QCoro::Task<std::vector<QString>> accountIds() = 0;
    virtual QCoro::Task<std::optional<QString>> providerTypeOf(QString accountId) = 0;
    // Notes when the account was connected on this device; an account keeps
    // the first moment noted. Mail that was in the mailbox by then is not
    // screened as new.
    virtual QCoro::Task<> markConnected(QString accountId, QDateTime at) = 0;
    // None for an account never noted as connected.
    virtual QCoro::Task<std::optional<QDateTime>> connectedAt(QString accountId) = 0;
    // Drops every message of the account.
    virtual QCoro::Task<> clearAccount(QString accountId) = 0;

    // Signatures; a missing or blank signature removes the stored one.
    virtual QCoro::Task<std::optional<QString>> signatureOf(QString accountId) = 0;
    virtual QCoro::Task<> setSignature(QString accountId, std::optional<QString> html) = 0;

    // Whether the account's sign-in was refused, so that nothing reaches its
    // server until the person signs in again. Kept across restarts; an
    // unknown account never needs one.
    virtual QCoro::Task<bool> signInNeeded(QString accountId) = 0;
    virtual QCoro::Task<> setSignInNeeded(QString accountId, bool needed) = 0;
};

}  // namespace fenro
