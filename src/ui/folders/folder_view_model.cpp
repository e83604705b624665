/*
 * Turns one of four fixed locations into a page of one mail folder, and puts wake or restore
 * behind its row button. The location picks a row of a static table, and that row then drives the
 * query, the empty text and the button. The base class asks the query again on every mail state
 * change, so switching pages only has to replay the controller's present state.
 */
#include "ui/folders/folder_view_model.h"

#include "store/records/mail_vocabulary.h"
#include "mail/controller/mail_controller.h"

#include <array>

namespace fenro {
namespace {

const std::array<FolderPage, 4>& folderPages()
{
    namespace folder = vocabulary::folder;
    // The last two values are restorable and snoozed. Sent has neither, so its rows get no button;
    // Snoozed needs both, because snoozed is looked at only where restorable is set.
    static const std::array<FolderPage, 4> pages{{
        {QStringLiteral("/snoozed"), QStringLiteral("Snoozed"), folder::snoozed, true, true},
        {QStringLiteral("/sent"), QStringLiteral("Sent"), folder::sent, false, false},
        {QStringLiteral("/archive"), QStringLiteral("Archive"), folder::archive, true, false},
        {QStringLiteral("/trash"), QStringLiteral("Trash"), folder::trash, true, false},
    }};
    return pages;
}

}  // namespace

std::optional<FolderPage> FolderPage::forLocation(const QString& location)
{
    for (const FolderPage& page : folderPages()) {
        if (page.location == location)
            return page;
    }
    return std::nullopt;
}

FolderViewModel::FolderViewModel(QObject* parent) : MessageQueryViewModel(parent) {}

void FolderViewModel::setLocation(const QString& location)
{
    const auto page = FolderPage::forLocation(location);
    // Setting the same location twice neither signals nor queries again.
    if (!page || page->location == page_.location)
        return;
    page_ = *page;
    emit pageChanged();
    // Without a controller nothing is lost: setController replays the state once one arrives, and
    // the query then uses the page stored here.
    if (controller())
        mailStateChanged(controller()->state());
}

QString FolderViewModel::actionTooltip() const
{
    if (!page_.restorable)
        return {};
    return page_.snoozed ? QStringLiteral("Wake now") : QStringLiteral("Restore to inbox");
}

QString FolderViewModel::actionIcon() const
{
    if (!page_.restorable)
        return {};
    return page_.snoozed ? QStringLiteral("alarm_off") : QStringLiteral("unarchive");
}

void FolderViewModel::bringBack(const QString& key)
{
    // The key may name a row that a newer answer has already removed; the call then does nothing.
    const auto message = messages()->find(key);
    if (!message || !page_.restorable || !controller())
        return;
    if (page_.snoozed)
        work().run("wake", controller()->unsnooze(*message), onErrorLine(QStringLiteral("Could not wake: ")));
    else
        work().run("restore", controller()->restore(*message, page_.folder),
                   onErrorLine(QStringLiteral("Could not restore: ")));
}

QCoro::Task<std::vector<StoredMessage>> FolderViewModel::query(MailController& controller)
{
    return controller.folderFor(page_.folder);
}

void FolderViewModel::mailStateChanged(const MailState& state)
{
    // The folder is empty until setLocation has accepted a location, and state changes before that
    // must not start a query.
    if (!page_.folder.isEmpty())
        MessageQueryViewModel::mailStateChanged(state);
}

QString FolderViewModel::emptyListText() const
{
    return QStringLiteral("Nothing in ") + page_.title + QStringLiteral(" yet.");
}

}  // namespace fenro
