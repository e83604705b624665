#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

namespace fenro {

// The desktop's file chooser, for picking files the user wants to attach.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // Lets the user choose one or more existing files and answers their
    // paths; an empty list when the user cancels.
    virtual QCoro::Task<QStringList> pickFiles(QString title) = 0;
};

}  // namespace fenro
