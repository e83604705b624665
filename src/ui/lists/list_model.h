#pragma once

#include "ui/lists/list_splice.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace fenro {

// What every list model of the screens shares: a flat list whose count QML
// reads, which changes row by row. The rows and their roles live in
// RowListModel; this part holds what needs the meta-object.
class ListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const final;

signals:
    void countChanged();

protected:
    virtual int size() const = 0;

    // Tells the views that the rows go through `splice`. `replaceRows` puts
    // the new rows in place (between the insertion's begin and end);
    // `changedRoles(keptIndex, row)` names what changed in the kept row that
    // was the `keptIndex`-th kept one and is now at `row`. The removed rows
    // must be gone from the old list when `removeRows` returns.
    void announceSplice(const ListSplice& splice, const std::function<void()>& removeRows,
                        const std::function<void()>& replaceRows,
                        const std::function<QList<int>(std::size_t keptIndex, std::size_t row)>& changedRoles);
};

}  // namespace fenro
