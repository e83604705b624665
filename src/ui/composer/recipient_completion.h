#pragma once

#include "store/records/correspondent.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace fenro {

// The people offered while a recipient field is typed in: those of every
// account's mail whose address or name holds the entry being written (the
// text after the field's last separator), best first.
class RecipientCompletion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each composer sheet has one")
    // "Name <address>" for each person offered.
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged)
    // The field ("to", "cc" or "bcc") the suggestions are for.
    Q_PROPERTY(QString field READ field NOTIFY suggestionsChanged)

public:
    using Lookup = std::function<QCoro::Task<std::vector<Correspondent>>(QString text)>;
    static constexpr int mostOffered = 6;

    explicit RecipientCompletion(Lookup lookup, QObject* parent = nullptr);

    QStringList suggestions() const;
    QString field() const { return field_; }
    const std::vector<Correspondent>& offered() const { return offered_; }

    // Looks up the entry being written at the end of `text`; an answer to an
    // older call that comes late is dropped.
    QCoro::Task<> lookUp(QString field, QString text);

    Q_INVOKABLE void suggest(const QString& field, const QString& text);
    // `text` with its last entry replaced by the person offered at `index`,
    // followed by a separator to write the next one.
    Q_INVOKABLE QString completed(const QString& text, int index) const;
    Q_INVOKABLE void clear();

signals:
    void suggestionsChanged();

private:
    Lookup lookup_;
    QString field_;
    std::vector<Correspondent> offered_;
    int asked_ = 0;
};

}  // namespace fenro
