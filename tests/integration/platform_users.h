#pragma once

#include <QProcess>
#include <QString>
#include <QUuid>

#include <stdexcept>

namespace fenro::test {

// Adds a user with a fresh address to a fenro-platform database through
// `fenro-platform add-user` (password on standard input) and returns the address.
inline QString addPlatformUser(const QString& binary, const QString& database, const QString& password)
{
    const QString email = QUuid::createUuid().toString(QUuid::WithoutBraces).left(12) + "@example.test";
    QProcess addUser;
    addUser.start(binary, {"add-user", email, "--name", "Test User", "--db", database});
    addUser.write((password + "\n").toUtf8());
    addUser.closeWriteChannel();
    if (!addUser.waitForFinished(30000) || addUser.exitCode() != 0)
        throw std::runtime_error("add-user failed: " + addUser.readAllStandardError().toStdString());
    return email;
}

}  // namespace fenro::test
