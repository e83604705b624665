#include "dialog_file_picker.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>

#include <memory>

namespace fenro {
namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

QCoro::Task<QStringList> DialogFilePicker::pickFiles(QString title)
{
    // Kept until the answer is read: a dialog that deleted itself on closing
    // would be gone before this coroutine resumed after `finished`, and the
    // resumption with it.
    const std::unique_ptr<QFileDialog, DeleteLater> dialog(new QFileDialog(nullptr, title));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QFileDialog::finished);
    co_return result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
}

}  // namespace fenro
