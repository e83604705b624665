/*
 * Plays a splice to the attached views in a fixed order: removal, insertion, then the data changes
 * of kept rows. The callbacks alter the derived model's rows between the matching begin and end
 * calls, as Qt requires, so the row count fits each announcement.
 */
#include "ui/lists/list_model.h"

namespace fenro {

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : size();
}

void ListModel::announceSplice(const ListSplice& splice, const std::function<void()>& removeRows,
                               const std::function<void()>& replaceRows,
                               const std::function<QList<int>(std::size_t keptIndex, std::size_t row)>& changedRoles)
{
    const int first = static_cast<int>(splice.first);
    if (splice.removed > 0) {
        // Qt takes the last row inclusively: removing 3 rows at 2 announces 2 to 4.
        beginRemoveRows({}, first, first + static_cast<int>(splice.removed) - 1);
        removeRows();
        endRemoveRows();
    }
    if (splice.inserted > 0)
        beginInsertRows({}, first, first + static_cast<int>(splice.inserted) - 1);
    // Runs even when nothing is inserted, because kept rows may carry new contents.
    replaceRows();
    if (splice.inserted > 0)
        endInsertRows();
    // The kept rows are the first `first` ones, then the last `kept` ones.
    const std::size_t insertedEnd = splice.first + splice.inserted;
    for (std::size_t kept = 0; kept < splice.first + splice.kept; ++kept) {
        // With first 2, inserted 3 and kept 4, kept index 1 stays at row 1 and kept index 2 lands
        // on row 5.
        const std::size_t row = kept < splice.first ? kept : insertedEnd + (kept - splice.first);
        const QList<int> roles = changedRoles(kept, row);
        if (!roles.isEmpty())
            emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)), roles);
    }
    // Replacing one row by one leaves the count as it was, so QML is not told.
    if (splice.removed != splice.inserted)
        emit countChanged();
}

}  // namespace fenro
