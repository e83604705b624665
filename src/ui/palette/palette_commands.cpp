/*
 * Builds the palette's fixed list of commands and picks from it the ones that fit a typed text.
 * matchingCommands() asks paletteCommands() for a new list, scores each label with fuzzyScore(),
 * sorts by score and moves the best into its answer. Nothing is kept between calls, so the texts
 * are translated anew each time. Scoring works on the translated label, which means that the
 * matches depend on the language in use.
 */
#include "ui/palette/palette_commands.h"

#include <QCoreApplication>

#include <algorithm>

namespace fenro {
namespace {

// Looks the text up in the "PaletteCommands" context, the same one the QT_TRANSLATE_NOOP marks
// below name; a label marked under another context would not find its translation.
QString tr(const char* text)
{
    return QCoreApplication::translate("PaletteCommands", text);
}

PaletteCommand action(InboxAction what, const char* label)
{
    return {.kind = PaletteCommandKind::inboxAction,
            .action = what,
            .section = tr("Conversation"),
            .label = tr(label),
            .keys = shortcutCaps(what)};
}

// The location is read as Latin-1, so characters outside it would be garbled; without `keys` the
// command carries no shortcut caps.
PaletteCommand goTo(const char* location, const char* label, QStringList keys = {})
{
    return {.kind = PaletteCommandKind::goTo,
            .argument = QString::fromLatin1(location),
            .section = tr("Go to"),
            .label = tr(label),
            .keys = std::move(keys)};
}

PaletteCommand theme(const char* mode, const char* label)
{
    return {.kind = PaletteCommandKind::theme, .argument = QString::fromLatin1(mode), .section = tr("Theme"), .label = tr(label)};
}

bool wordStart(const QString& label, qsizetype at)
{
    return at == 0 || !label.at(at - 1).isLetterOrNumber();
}

}  // namespace

std::vector<PaletteCommand> paletteCommands()
{
    // The order counts: commands with equal scores are offered in the order they stand here,
    // because the sort by score is stable.
    return {
        action(InboxAction::reply, QT_TRANSLATE_NOOP("PaletteCommands", "Reply")),
        action(InboxAction::replyAll, QT_TRANSLATE_NOOP("PaletteCommands", "Reply all")),
        action(InboxAction::forward, QT_TRANSLATE_NOOP("PaletteCommands", "Forward")),
        action(InboxAction::archive, QT_TRANSLATE_NOOP("PaletteCommands", "Archive")),
        action(InboxAction::trash, QT_TRANSLATE_NOOP("PaletteCommands", "Move to trash")),
        action(InboxAction::toggleStar, QT_TRANSLATE_NOOP("PaletteCommands", "Star or unstar")),
        action(InboxAction::reportSpam, QT_TRANSLATE_NOOP("PaletteCommands", "Report spam")),
        action(InboxAction::markRead, QT_TRANSLATE_NOOP("PaletteCommands", "Mark as read")),
        action(InboxAction::markUnread, QT_TRANSLATE_NOOP("PaletteCommands", "Mark as unread")),
        action(InboxAction::snooze, QT_TRANSLATE_NOOP("PaletteCommands", "Snooze until…")),
        action(InboxAction::undo, QT_TRANSLATE_NOOP("PaletteCommands", "Undo")),
        action(InboxAction::showShortcuts, QT_TRANSLATE_NOOP("PaletteCommands", "Keyboard shortcuts")),
        {.kind = PaletteCommandKind::compose,
         .section = tr("Mail"),
         .label = tr(QT_TRANSLATE_NOOP("PaletteCommands", "Compose")),
         .keys = {QStringLiteral("C")}},
        {.kind = PaletteCommandKind::syncNow, .section = tr("Mail"), .label = tr(QT_TRANSLATE_NOOP("PaletteCommands", "Sync now"))},
        goTo("/inbox", QT_TRANSLATE_NOOP("PaletteCommands", "Go to Inbox"), {QStringLiteral("G"), QStringLiteral("I")}),
        goTo("/starred", QT_TRANSLATE_NOOP("PaletteCommands", "Go to Starred"), {QStringLiteral("G"), QStringLiteral("S")}),
        goTo("/sent", QT_TRANSLATE_NOOP("PaletteCommands", "Go to Sent"), {QStringLiteral("G"), QStringLiteral("T")}),
        goTo("/drafts", QT_TRANSLATE_NOOP("PaletteCommands", "Go to Drafts"), {QStringLiteral("G"), QStringLiteral("D")}),
        goTo("/archive", QT_TRANSLATE_NOOP("PaletteCommands", "Go to Archive"), {QStringLiteral("G"), QStringLiteral("A")}),
        goTo("/snoozed", QT_TRANSLATE_NOOP("PaletteCommands", "Go to Snoozed")),
        goTo("/trash", QT_TRANSLATE_NOOP("PaletteCommands", "Go to Trash")),
        goTo("/screening", QT_TRANSLATE_NOOP("PaletteCommands", "Go to Screening")),
        goTo("/settings", QT_TRANSLATE_NOOP("PaletteCommands", "Settings")),
        theme("light", QT_TRANSLATE_NOOP("PaletteCommands", "Light theme")),
        theme("dark", QT_TRANSLATE_NOOP("PaletteCommands", "Dark theme")),
        theme("system", QT_TRANSLATE_NOOP("PaletteCommands", "Theme of the system")),
    };
}

std::optional<int> fuzzyScore(const QString& query, const QString& label)
{
    int score = 0;
    qsizetype at = 0;
    // -2, not -1, so that a match at 0 does not count as continuing a run.
    qsizetype previous = -2;
    for (const QChar wanted : query) {
        if (wanted.isSpace())
            continue;
        // Takes the first occurrence from left to right and never goes back for a better one: "re"
        // scores 9 + 5 = 14 in "Reply", but 1 + 1 = 2 in "Mark as read", where the r of "Mark" is
        // taken.
        while (at < label.size() && label.at(at).toCaseFolded() != wanted.toCaseFolded())
            ++at;
        if (at == label.size())
            return std::nullopt;
        score += 1 + (wordStart(label, at) ? 8 : 0) + (at == previous + 1 ? 4 : 0);
        previous = at++;
    }
    return score;
}

std::vector<PaletteCommand> matchingCommands(const QString& query, int limit)
{
    const QString wanted = query.trimmed();
    // Needed because fuzzyScore() skips blanks and would give an empty text 0, which counts as a
    // match for every command.
    if (wanted.isEmpty())
        return {};
    std::vector<std::pair<int, PaletteCommand>> scored;
    for (PaletteCommand& command : paletteCommands()) {
        if (const auto score = fuzzyScore(wanted, command.label))
            scored.emplace_back(*score, std::move(command));
    }
    std::ranges::stable_sort(scored, std::ranges::greater{}, &std::pair<int, PaletteCommand>::first);
    std::vector<PaletteCommand> best;
    for (auto& [score, command] : scored) {
        // Tested before adding, so a limit of 0 gives an empty list.
        if (static_cast<int>(best.size()) == limit)
            break;
        best.push_back(std::move(command));
    }
    return best;
}

}  // namespace fenro
