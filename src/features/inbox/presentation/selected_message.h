#pragma once

#include "features/mail/domain/stored_message.h"

#include <QObject>

#include <optional>

namespace fenro {

// The message shown in the desktop reader pane; none at start. It outlives
// the inbox page and is cleared only by the actions that say so.
class SelectedMessage final : public QObject {
    Q_OBJECT

public:
    const std::optional<StoredMessage>& message() const { return message_; }
    void select(StoredMessage message);
    void clear();
    // Clears the selection when it shows `message`.
    void clearIfShowing(const StoredMessage& message);

signals:
    void changed();

private:
    std::optional<StoredMessage> message_;
};

// The text typed into the inbox search field; "" at start.
class SearchQuery final : public QObject {
    Q_OBJECT

public:
    const QString& text() const { return text_; }
    void set(const QString& text);

signals:
    void changed();

private:
    QString text_;
};

}  // namespace fenro
