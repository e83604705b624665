/*
 * Supplies the starred query and the empty text; loading, dropping overtaken answers and row
 * actions all come from the base class.
 */
#include "ui/folders/starred_view_model.h"

#include "mail/controller/mail_controller.h"

namespace fenro {

StarredViewModel::StarredViewModel(QObject* parent) : MessageQueryViewModel(parent) {}

QCoro::Task<std::vector<StoredMessage>> StarredViewModel::query(MailController& controller)
{
    return controller.starredFor();
}

QString StarredViewModel::emptyListText() const
{
    return QStringLiteral("Nothing starred yet. Right-click a message to star it.");
}

}  // namespace fenro
