#pragma once

#include "ui/inbox/inbox_shortcuts.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace fenro {

// What a palette command does when chosen.
enum class PaletteCommandKind { inboxAction, goTo, theme, syncNow, compose };

// One command of the palette: its section, label and shortcut caps, and
// what it does (`argument`: the location or the theme mode).
struct PaletteCommand {
    PaletteCommandKind kind = PaletteCommandKind::inboxAction;
    InboxAction action = InboxAction::none;
    QString argument{};
    QString section{};
    QString label{};
    QStringList keys{};
};

// Every command the palette offers, by section.
std::vector<PaletteCommand> paletteCommands();

// How well `query` matches `label`, or none: every character of the query
// in order, case aside; a higher score for letters at word starts and in a
// run, so "arch" ranks "Archive" before "Mark as read".
std::optional<int> fuzzyScore(const QString& query, const QString& label);

// The commands that match `query` (trimmed; none for a blank query), best
// first and at most `limit`.
std::vector<PaletteCommand> matchingCommands(const QString& query, int limit);

}  // namespace fenro
