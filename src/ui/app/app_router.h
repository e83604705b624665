#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace fenro {

// One location of the router and the page it shows.
struct AppRoute {
    QString path;
    QString title;
    QUrl page;
};

// The application's locations. Navigation replaces the current location; the
// platform's default route "/" opens the inbox.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The router is made by the application")
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QString title READ title NOTIFY locationChanged)
    Q_PROPERTY(QUrl page READ page NOTIFY locationChanged)
    Q_PROPERTY(QVariantList routes READ routes CONSTANT)

public:
    explicit AppRouter(const QString& initialRoute = QStringLiteral("/"), QObject* parent = nullptr);

    static const std::vector<AppRoute>& table();

    QString location() const { return current().path; }
    QString title() const { return current().title; }
    QUrl page() const { return current().page; }
    QVariantList routes() const;

    // Replaces the current location; an unknown path changes nothing and answers false.
    Q_INVOKABLE bool go(const QString& path);

signals:
    void locationChanged();

private:
    const AppRoute& current() const { return table()[index_]; }

    std::size_t index_ = 0;
};

}  // namespace fenro
