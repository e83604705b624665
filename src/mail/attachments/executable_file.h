#pragma once

#include <QString>

namespace fenro {

// Whether the saved file at `path` is a program or a script the desktop
// might run when asked to open it: by its extension, or by its content
// (an executable or a script however it is named).
bool isExecutableFile(const QString& path);

}  // namespace fenro
