#pragma once

#include "ui/folders/message_query_view_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace fenro {

// What one folder page shows and which button its rows carry.
struct FolderPage {
    QString location{};
    QString title{};
    QString folder{};
    // Rows carry a button that brings the message back.
    bool restorable = false;
    // That button wakes a snoozed message instead of restoring it.
    bool snoozed = false;

    static std::optional<FolderPage> forLocation(const QString& location);
};

// The Snoozed, Sent, Archive and Trash pages: the messages of one local
// folder, with a restore or wake button where the folder allows one.
class FolderViewModel : public MessageQueryViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY pageChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(QString folder READ folder NOTIFY pageChanged)
    Q_PROPERTY(bool restorable READ restorable NOTIFY pageChanged)
    Q_PROPERTY(QString actionTooltip READ actionTooltip NOTIFY pageChanged)
    Q_PROPERTY(QString actionIcon READ actionIcon NOTIFY pageChanged)

public:
    explicit FolderViewModel(QObject* parent = nullptr);

    QString location() const { return page_.location; }
    // An unknown location leaves the page as it was.
    void setLocation(const QString& location);
    QString title() const { return page_.title; }
    QString folder() const { return page_.folder; }
    bool restorable() const { return page_.restorable; }
    // "Wake now", "Restore to inbox", or "" when rows have no button.
    QString actionTooltip() const;
    // The icon of that button: "alarm_off" to wake, "unarchive" to restore.
    QString actionIcon() const;

    // The row button: wakes or restores the message.
    Q_INVOKABLE void bringBack(const QString& key);

signals:
    void pageChanged();

protected:
    QCoro::Task<std::vector<StoredMessage>> query(MailController& controller) override;
    QString emptyListText() const override;
    // Nothing is asked until the page knows its folder.
    void mailStateChanged(const MailState& state) override;

private:

    FolderPage page_;
};

}  // namespace fenro
