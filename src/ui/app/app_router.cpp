/*
 * Maps paths to screens through one fixed table and keeps the current location as an index into
 * it. go is the one place that moves the index and signals the change.
 */
#include "ui/app/app_router.h"

#include <QVariantMap>

namespace fenro {
namespace {

const QString defaultPlatformRoute = QStringLiteral("/");
const QString inboxRoute = QStringLiteral("/inbox");

QUrl screenUrl(const char* path)
{
    return QUrl(QStringLiteral("qrc:/Fenro/") + QLatin1String(path));
}

}  // namespace

const std::vector<AppRoute>& AppRouter::table()
{
    // Built once, on first use. The inbox must stay first, because index_ starts at 0 and that
    // entry is current until go finds another.
    static const std::vector<AppRoute> routes{
        {QStringLiteral("/inbox"), QStringLiteral("Inbox"), screenUrl("inbox/InboxScreen.qml")},
        {QStringLiteral("/screening"), QStringLiteral("Screening"), screenUrl("screening/ScreeningScreen.qml")},
        {QStringLiteral("/drafts"), QStringLiteral("Drafts"), screenUrl("composer/DraftsScreen.qml")},
        {QStringLiteral("/starred"), QStringLiteral("Starred"), screenUrl("folders/StarredScreen.qml")},
        {QStringLiteral("/snoozed"), QStringLiteral("Snoozed"), screenUrl("folders/FolderScreen.qml")},
        {QStringLiteral("/sent"), QStringLiteral("Sent"), screenUrl("folders/FolderScreen.qml")},
        {QStringLiteral("/archive"), QStringLiteral("Archive"), screenUrl("folders/FolderScreen.qml")},
        {QStringLiteral("/trash"), QStringLiteral("Trash"), screenUrl("folders/FolderScreen.qml")},
        {QStringLiteral("/settings"), QStringLiteral("Settings"), screenUrl("settings/SettingsScreen.qml")},
    };
    return routes;
}

AppRouter::AppRouter(const QString& initialRoute, QObject* parent) : QObject(parent)
{
    // The result is ignored: an unknown initial route leaves index_ at 0, so the application opens
    // on the inbox.
    go(initialRoute == defaultPlatformRoute ? inboxRoute : initialRoute);
}

QVariantList AppRouter::routes() const
{
    QVariantList list;
    for (const AppRoute& route : table())
        list.append(QVariantMap{{QStringLiteral("path"), route.path}, {QStringLiteral("title"), route.title}});
    return list;
}

bool AppRouter::go(const QString& path)
{
    const auto& routes = table();
    for (std::size_t i = 0; i < routes.size(); ++i) {
        if (routes[i].path != path)
            continue;
        // Going to the current location succeeds without a signal, so the page is not reloaded for
        // nothing.
        if (i != index_) {
            index_ = i;
            emit locationChanged();
        }
        return true;
    }
    return false;
}

}  // namespace fenro
