/*
 * Drives the command palette: each text change matches commands at once and, when the text parses
 * to a query that is not blank, starts an asynchronous message search. Commands and found messages
 * share one selection index, commands first. Choosing an entry marks the palette closed, emits
 * closed and then runs the command or opens the message. A search answer is shown only if the
 * palette is still open with the same text.
 */
#include "ui/palette/command_palette_view_model.h"

#include "core/logging/log.h"
#include "ui/app/app_scope.h"
#include "ui/app/screen_services.h"
#include "ui/app/app_router.h"
#include "ui/app/theme_state.h"
#include "ui/composer/composer_launcher.h"
#include "mail/controller/mail_controller.h"

#include <algorithm>

namespace fenro {

CommandPaletteViewModel::CommandPaletteViewModel(QObject* parent) : ScopedViewModel(parent, logSearch) {}

void CommandPaletteViewModel::bindScope(AppScope& scope)
{
    scope_ = &scope;
    setSearch(controllerSearch(scope.services().mailController()));
    setOpen(readerOpen());
}

void CommandPaletteViewModel::reopen()
{
    isOpen_ = true;
    // Forgetting the text also makes an answer to a search from the previous opening fail the
    // check in run().
    lastText_.clear();
    commands_.clear();
    show({});
}

void CommandPaletteViewModel::setText(const QString& text)
{
    // Recorded before any early return, so that text with an error or a blank query also outdates
    // a search still under way.
    lastText_ = text;
    commands_ = matchingCommands(text, maxCommands);
    const ParsedSearch parsed = parseSearch(text, now_());
    if (!parsed.ok()) {
        // The matched commands stay on offer; only the message results give way to the error.
        show({}, {}, parsed.error);
        return;
    }
    if (isBlank(parsed.query)) {
        show({});
        return;
    }
    if (search_)
        // A failed search leaves the rows of the last one; the palette has no
        // room for an error and the next keystroke asks again.
        work().runQuietly("palette search", run(text, parsed.query));
}

QCoro::Task<> CommandPaletteViewModel::run(QString text, MessageQuery query)
{
    // A copy in the coroutine's frame, so replacing search_ during the wait cannot destroy the
    // function in use.
    const SearchFunction search = search_;
    std::vector<FoundMessage> found = co_await work().guard(search(query, maxResults));
    // Answers can arrive out of order: if the text has gone from "in" to "inv", a late answer for
    // "in" is dropped here.
    if (!isOpen_ || lastText_ != text)
        co_return;
    // The limit is enforced here too, whatever number of messages the search function returns.
    if (found.size() > static_cast<std::size_t>(maxResults))
        found.resize(maxResults);
    show(std::move(found), matchedTexts(query));
}

void CommandPaletteViewModel::show(std::vector<FoundMessage> found, std::vector<QString> matched, QString error)
{
    error_ = std::move(error);
    results_.setResults(std::move(found), std::move(matched));
    // New results put the selection back on the first entry, since the old index could point at
    // something else or past the end.
    selectedIndex_ = 0;
    emit selectionChanged();
}

bool CommandPaletteViewModel::moveSelection(int delta)
{
    if (!hasResults())
        return false;
    // The selection stops at both ends instead of wrapping: with 3 commands and 5 messages it
    // stays within 0 to 7.
    const int moved = std::clamp(selectedIndex_ + delta, 0, commandCount() + results_.rowCount() - 1);
    if (moved != selectedIndex_) {
        selectedIndex_ = moved;
        emit selectionChanged();
    }
    return true;
}

void CommandPaletteViewModel::openSelected()
{
    if (!hasResults())
        return;
    const int index = std::clamp(selectedIndex_, 0, commandCount() + results_.rowCount() - 1);
    // With 3 commands, index 2 runs the last command and index 4 opens message 1.
    if (index < commandCount())
        runCommand(index);
    else
        openAt(index - commandCount());
}

QVariantList CommandPaletteViewModel::commandList() const
{
    QVariantList list;
    for (const PaletteCommand& command : commands_) {
        list.append(QVariantMap{{QStringLiteral("section"), command.section},
                                {QStringLiteral("label"), command.label},
                                {QStringLiteral("keys"), command.keys}});
    }
    return list;
}

void CommandPaletteViewModel::runCommand(int index)
{
    if (!isOpen_ || index < 0 || index >= commandCount())
        return;
    // A copy, because a slot on closed may call reopen(), which clears commands_ before the
    // command runs.
    const PaletteCommand command = commands_[static_cast<std::size_t>(index)];
    // Cleared before the signal, so a slot that calls close() or chooses again finds the palette
    // closed and does nothing.
    isOpen_ = false;
    emit closed({});
    run(command);
}

void CommandPaletteViewModel::run(const PaletteCommand& command)
{
    switch (command.kind) {
    case PaletteCommandKind::inboxAction:
        // Inbox actions are left to whoever listens; the other kinds are carried out here.
        emit actionChosen(static_cast<int>(command.action));
        return;
    case PaletteCommandKind::goTo:
        if (scope_)
            scope_->router()->go(command.argument);
        return;
    case PaletteCommandKind::theme:
        if (scope_)
            scope_->theme()->setMode(command.argument);
        return;
    case PaletteCommandKind::syncNow:
        if (scope_)
            work().run("sync", scope_->services().mailController()->sync());
        return;
    case PaletteCommandKind::compose:
        if (ComposerLauncher* composer = ComposerLauncher::installed())
            composer->openNew();
        return;
    }
}

void CommandPaletteViewModel::openAt(int index)
{
    if (!isOpen_ || index < 0 || index >= results_.rowCount())
        return;
    // Copied so that the message survives a slot on closed that changes the results.
    const StoredMessage chosen = results_.messages()[static_cast<std::size_t>(index)];
    isOpen_ = false;
    // A chosen message is announced by its key, whereas commands and close() pass an empty value.
    emit closed(chosen.key());
    if (open_)
        open_(chosen, results_.matched());
}

void CommandPaletteViewModel::close()
{
    // Keeps closed from being emitted a second time for one opening.
    if (!isOpen_)
        return;
    isOpen_ = false;
    emit closed({});
}

}  // namespace fenro
