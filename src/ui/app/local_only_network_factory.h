#pragma once

#include <QQmlNetworkAccessManagerFactory>

namespace fenro {

// Gives the QML engine a network access manager that loads nothing from a
// network: only the application's own `qrc:` resources and local files pass,
// every other request (an image named by rich text in a mail field, say)
// fails at once with "access denied" and never opens a connection.
class LocalOnlyNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override;
};

}  // namespace fenro
