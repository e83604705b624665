#pragma once

#include "store/records/stored_message.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace fenro {

// One entry of a message row's context menu; a divider carries no value.
struct MenuEntry {
    QString value{};
    QString label{};
    QString icon{};
    QStringList keys{};
    bool divider = false;

    bool operator==(const MenuEntry&) const = default;
};

// The row menu of `message`, in display order.
std::vector<MenuEntry> messageMenuEntries(const StoredMessage& message);

// The entries as the context menu reads them: {value, label, icon, keys, divider}.
QVariantList menuEntryList(const std::vector<MenuEntry>& entries);

}  // namespace fenro
