#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace fenro {

// A command line of `fenro` that names an unknown option, misses an option's
// value or carries an argument that is not a mailto: link.
class HostUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One parsed invocation of `fenro`.
struct HostCommandLine {
    bool help = false;
    bool version = false;
    // Another profile's data folder; empty for the application's own.
    QString profile{};
    // The mailto: link to open in the composer; empty for none.
    QString link{};
};

// Parses the arguments after the program name; raises HostUsageError.
HostCommandLine parseHostCommandLine(const QStringList& arguments);

// The text printed for --help and after a usage error.
QString hostUsageText();

}  // namespace fenro
