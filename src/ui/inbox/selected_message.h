#pragma once

#include "store/records/stored_message.h"

#include <QObject>

#include <optional>
#include <vector>

namespace fenro {

// The message shown in the desktop reader pane; none at start. It outlives
// the inbox page and is cleared only by the actions that say so.
class SelectedMessage final : public QObject {
    Q_OBJECT

public:
    const std::optional<StoredMessage>& message() const { return message_; }
    void select(StoredMessage message);
    // Selects `message` and asks for its reader: the narrow layout, which
    // shows no reader beside its list, opens a page for it. A message a
    // search found keeps the folded texts it was found by, for the reader
    // to mark.
    void selectToRead(StoredMessage message, std::vector<QString> matched = {});
    // The texts the selected message was found by; none unless a search opened it.
    const std::vector<QString>& matchedTexts() const { return matched_; }
    // Whether a reader was asked for since the last call; asking clears it.
    bool takeReadRequest();
    void clear();
    // Clears the selection when it shows `message`.
    void clearIfShowing(const StoredMessage& message);

signals:
    void changed();
    void readRequested();

private:
    void show(StoredMessage message, std::vector<QString> matched);

    std::optional<StoredMessage> message_;
    std::vector<QString> matched_;
    bool readRequested_ = false;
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
