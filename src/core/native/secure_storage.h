#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace fenro {

// A failure of the operating system's credential store, with its own text.
class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operating system's protected key-value store for secrets. Reading a
// missing key yields none; removing a missing key is not an error. Every other
// failure is raised as SecureStorageError.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Writes the value, replacing any earlier one.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

}  // namespace fenro
