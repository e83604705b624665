#pragma once

#include "core/native/file_picker.h"

namespace fenro {

// The desktop's file chooser through Qt's file dialog (the portal or the
// platform theme's native dialog where there is one).
class DialogFilePicker final : public FilePicker {
public:
    QCoro::Task<QStringList> pickFiles(QString title) override;
};

}  // namespace fenro
