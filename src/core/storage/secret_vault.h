#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace fenro {

// Generic access to secrets by key, for the services that keep entries of
// their own (AI settings, the credential vault).
class SecretVault {
public:
    virtual ~SecretVault() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Deleting a missing key is not an error.
    virtual QCoro::Task<> deleteKey(QString key) = 0;
};

}  // namespace fenro
