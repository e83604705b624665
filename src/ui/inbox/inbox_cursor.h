#pragma once

#include <QString>
#include <QStringList>

namespace fenro {

// The keyboard's place in a list of conversations: the current one, which
// keys and clicks move, and the ones checked for a bulk action. It follows
// the list as it changes: when the current conversation leaves, the next one
// still listed becomes current (the one above, at the end of the list).
class InboxCursor {
public:
    // The list now shows `keys`, in order.
    void follow(const QStringList& keys);

    QString current() const { return current_; }
    // Checked keys in list order.
    QStringList checked() const;
    bool isChecked(const QString& key) const { return checked_.contains(key); }
    // What an action applies to: the checked keys, else the current one, else nothing.
    QStringList targets() const;

    void setCurrent(const QString& key);
    // Moves `by` rows (negative: upwards), staying inside the list; with no
    // current conversation the first one becomes current.
    void move(int by);
    // Checks the current conversation, moves, and checks the new current one.
    void extend(int by);
    void toggleChecked();
    // Checks every conversation from the current one to `key` and makes `key` current.
    void checkThrough(const QString& key);
    void clearChecked();

private:
    // Who takes the place of the current key, gone from the list that was `before`.
    QString successor(const QStringList& before) const;

    QStringList keys_;
    QString current_;
    QStringList checked_;
};

}  // namespace fenro
