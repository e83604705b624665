#pragma once

#include "ui/lists/list_model.h"
#include "ui/lists/list_splice.h"
#include "ui/lists/role_table.h"

#include <functional>
#include <utility>
#include <vector>

namespace fenro {

// A list model over a vector of rows whose roles a RoleTable declares. Every
// change goes through `show` (one splice, the kept rows announcing their
// changed roles), `update` (one row in place) or `replaceAll` (a new list
// altogether: another conversation, say).
template <typename Row>
class RowListModel : public ListModel {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.parent().isValid() || index.row() >= size())
            return {};
        return roles_.value(rows_[static_cast<std::size_t>(index.row())], role);
    }

    QHash<int, QByteArray> roleNames() const override { return roles_.names(); }

    const std::vector<Row>& rows() const { return rows_; }
    bool contains(int row) const { return row >= 0 && row < size(); }
    const Row& at(int row) const { return rows_[static_cast<std::size_t>(row)]; }

protected:
    RowListModel(RoleTable<Row> roles, QObject* parent) : ListModel(parent), roles_(std::move(roles)) {}

    int size() const final { return static_cast<int>(rows_.size()); }

    // Moves to `rows` by one splice; `sameRow(old, new)` tells whether two
    // rows stand for the same thing.
    template <typename SameRow>
    void show(std::vector<Row> rows, SameRow sameRow)
    {
        const ListSplice splice = spliceBetween(rows_, rows, sameRow);
        std::vector<Row> kept;
        announceSplice(
            splice,
            [&] {
                rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(splice.first),
                            rows_.begin() + static_cast<std::ptrdiff_t>(splice.first + splice.removed));
            },
            [&] { kept = std::exchange(rows_, std::move(rows)); },
            [&](std::size_t keptIndex, std::size_t row) { return roles_.changed(kept[keptIndex], rows_[row]); });
    }

    // Changes the row at `row` and announces the roles that changed.
    void update(int row, const std::function<void(Row&)>& change)
    {
        if (!contains(row))
            return;
        Row& shown = rows_[static_cast<std::size_t>(row)];
        const Row before = shown;
        change(shown);
        const QList<int> roles = roles_.changed(before, shown);
        if (!roles.isEmpty())
            emit dataChanged(index(row), index(row), roles);
    }

    // Announces `roles` of the row at `row` as changed by something outside the rows (the selection).
    void announce(int row, const QList<int>& roles)
    {
        if (contains(row))
            emit dataChanged(index(row), index(row), roles);
    }

    void replaceAll(std::vector<Row> rows)
    {
        const bool countChanges = rows.size() != rows_.size();
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        if (countChanges)
            emit countChanged();
    }

    RoleTable<Row> roles_;

private:
    std::vector<Row> rows_;
};

}  // namespace fenro
