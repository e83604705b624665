#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace fenro {

// One running application per profile. The first process of a profile owns a
// well-known name on the session bus derived from the profile's folder; a
// later process of the same profile hands its mailto: link (or nothing) to
// that owner and ends, and the owner announces it as `activated`.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.fenro.Fenro.Instance")

public:
    SingleInstance(QDBusConnection bus, const QString& profileFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The bus name of the profile kept in `profileFolder` (an absolute path).
    static QString busNameFor(const QString& profileFolder);

    // Takes the profile's name; false when another process already owns it.
    // Raises when the name can neither be owned nor is owned by another.
    bool claim();
    // Hands `link` to the owner of the profile's name; raises when the owner
    // does not take it.
    void handOver(const QString& link) const;

public slots:
    // Called over the bus by a later process of the same profile.
    Q_SCRIPTABLE void Activate(const QString& link);

signals:
    // Another launch of this profile asked to be shown, with its link if any.
    void activated(const QString& link);

private:
    QDBusConnection bus_;
    QString name_;
    bool owner_ = false;
};

}  // namespace fenro
