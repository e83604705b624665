#pragma once

#include <QString>

namespace fenro {

// The stable identity of a profile folder: a random id kept in the folder
// ("profile.id"), so that what the profile keeps outside it, in the desktop's
// credential store, is its own even when another profile holds the same
// accounts. Made on the profile's first start.
struct ProfileIdentity {
    QString id;
    // Whether the profile was started before it had an identity, and the
    // items it kept under the shared credential-store name are not yet
    // copied under its own.
    bool keyringMigrationPending = false;

    // The identity of `profileFolder`, created (with the folder) when it has
    // none. A folder that already holds a database gets a pending migration.
    // Raises a runtime_error when the folder cannot be written.
    static ProfileIdentity ofFolder(const QString& profileFolder);

    // Records in `profileFolder` that the migration has finished.
    static void finishKeyringMigration(const QString& profileFolder);
};

}  // namespace fenro
