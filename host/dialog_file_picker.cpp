/*
 * Lets the user choose existing files while the event loop keeps running; cancelling gives an
 * empty list.
 */
#include "dialog_file_picker.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace fenro {

QCoro::Task<QStringList> DialogFilePicker::pickFiles(QString title)
{
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    // The dialog deletes itself on closing, so the pointer is checked before the selection is
    // read.
    const QStringList files = result == QDialog::Accepted && dialog ? dialog->selectedFiles() : QStringList();
    co_return files;
}

}  // namespace fenro
