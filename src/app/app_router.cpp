/*
 * Keeps the app's current location as an index into one fixed table of paths, titles and QML
 * pages. Navigation goes through go(), which matches a path against that table and signals a
 * change of location. The constructor takes the same path through go() for the starting route.
 */
#include "app/app_router.h"

#include <QVariantMap>

namespace fenro {
namespace {

const QString defaultPlatformRoute = QStringLiteral("/");
const QString inboxRoute = QStringLiteral("/inbox");

QUrl pageUrl(const char* file)
{
    return QUrl(QStringLiteral("qrc:/Fenro/qml/app/") + QLatin1String(file));
}

}  // namespace

// Built on the first call and never changed after, so references into it and the positions held in
// index_ stay valid.
const std::vector<AppRoute>& AppRouter::table()
{
    static const std::vector<AppRoute> routes{
        {QStringLiteral("/inbox"), QStringLiteral("Inbox"), QUrl(QStringLiteral("qrc:/Fenro/qml/inbox/InboxScreen.qml"))},
        {QStringLiteral("/screening"), QStringLiteral("Screening"), pageUrl("EmptyPage.qml")},
        {QStringLiteral("/drafts"), QStringLiteral("Drafts"), QUrl(QStringLiteral("qrc:/Fenro/qml/composer/DraftsScreen.qml"))},
        {QStringLiteral("/starred"), QStringLiteral("Starred"), pageUrl("EmptyPage.qml")},
        {QStringLiteral("/snoozed"), QStringLiteral("Snoozed"), pageUrl("EmptyPage.qml")},
        {QStringLiteral("/sent"), QStringLiteral("Sent"), pageUrl("EmptyPage.qml")},
        {QStringLiteral("/archive"), QStringLiteral("Archive"), pageUrl("EmptyPage.qml")},
        {QStringLiteral("/trash"), QStringLiteral("Trash"), pageUrl("EmptyPage.qml")},
        {QStringLiteral("/settings"), QStringLiteral("Settings"), pageUrl("EmptyPage.qml")},
    };
    return routes;
}

AppRouter::AppRouter(const QString& initialRoute, QObject* parent) : QObject(parent)
{
    // "/" has no table entry, so it is mapped to "/inbox" first; any other unlisted route leaves
    // index_ at its initial value.
    go(initialRoute == defaultPlatformRoute ? inboxRoute : initialRoute);
}

QVariantList AppRouter::routes() const
{
    QVariantList list;
    for (const AppRoute& route : table())
        list.append(QVariantMap{{QStringLiteral("path"), route.path}, {QStringLiteral("title"), route.title}});
    return list;
}

// Paths must match exactly: "/inbox/" returns false and the location stays.
bool AppRouter::go(const QString& path)
{
    const auto& routes = table();
    for (std::size_t i = 0; i < routes.size(); ++i) {
        if (routes[i].path != path)
            continue;
        // Going to the current route still returns true, but emits nothing.
        if (i != index_) {
            index_ = i;
            emit locationChanged();
        }
        return true;
    }
    return false;
}

}  // namespace fenro
