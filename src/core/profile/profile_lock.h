#pragma once

#include <QLockFile>
#include <QString>

#include <memory>
#include <stdexcept>

namespace fenro {

// Another process already works on the profile.
class ProfileBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one-writer guard of a profile folder, shared by the application and
// fenro-cli: whoever holds it alone syncs the profile and flushes its outbox.
// The lock is a file in the folder holding the owner's process id; a lock
// left by a process that died is taken over. Released when destroyed.
class ProfileLock {
public:
    // Takes the lock of `profileFolder`, creating the folder when missing.
    // Raises ProfileBusy when a live process holds it, and a runtime_error
    // when the folder cannot be written.
    static std::unique_ptr<ProfileLock> acquire(const QString& profileFolder);

    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

private:
    explicit ProfileLock(const QString& path);

    QLockFile file_;
};

// The profile folder `given` names, or the application's data folder when it
// is empty.
QString profileFolder(const QString& given);

}  // namespace fenro
