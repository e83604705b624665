#pragma once

#include "ui/search/search_function.h"
#include "ui/search/search_results_model.h"

#include "ui/app/scoped_view_model.h"
#include "ui/palette/palette_commands.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace fenro {

// The keyboard-first palette: as the user types it offers the commands whose
// names match (fuzzily, best first) above the best four messages of a search
// of every folder; one selection runs through both, Enter runs the command or
// opens the message. A text that cannot be read as a search shows why instead.
class CommandPaletteViewModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(fenro::SearchResultsModel* results READ results CONSTANT)
    Q_PROPERTY(QString error READ error NOTIFY selectionChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(bool hasResults READ hasResults NOTIFY selectionChanged)
    // The matching commands: [{section, label, keys}], above the messages.
    Q_PROPERTY(QVariantList commands READ commandList NOTIFY selectionChanged)
    Q_PROPERTY(int commandCount READ commandCount NOTIFY selectionChanged)

public:
    static constexpr int maxResults = 4;
    static constexpr int maxCommands = 5;

    explicit CommandPaletteViewModel(QObject* parent = nullptr);

    void setSearch(SearchFunction search) { search_ = std::move(search); }
    // Called with the chosen message after the palette has closed.
    void setOpen(OpenFound open) { open_ = std::move(open); }
    // The moment relative dates (newer_than:7d) count back from; now by default.
    void setNow(std::function<QDateTime()> now) { now_ = std::move(now); }

    SearchResultsModel* results() { return &results_; }
    QString error() const { return error_; }
    int selectedIndex() const { return selectedIndex_; }
    bool hasResults() const { return results_.rowCount() > 0 || !commands_.empty(); }
    QVariantList commandList() const;
    int commandCount() const { return static_cast<int>(commands_.size()); }

    // Opening the palette again starts afresh: no text, no results.
    Q_INVOKABLE void reopen();
    // Every change of the search field.
    Q_INVOKABLE void setText(const QString& text);
    // Moves the selection by `delta`, clamped to the results. Answers whether
    // the key was used: with no results it goes on to the field.
    Q_INVOKABLE bool moveSelection(int delta);
    // Enter: runs the selected command or opens the selected message; nothing without results.
    Q_INVOKABLE void openSelected();
    // Closes the palette and runs the matching command at `index`.
    Q_INVOKABLE void runCommand(int index);
    Q_INVOKABLE void openAt(int index);
    // Escape or a click outside: closes without opening; later answers are dropped.
    Q_INVOKABLE void close();

protected:
    // Searches through the application's mail controller.
    void bindScope(AppScope& scope) override;

signals:
    void selectionChanged();
    // The palette is to be closed; `key` names the opened message, if any.
    void closed(const QString& key);
    // A command for the screen's conversations was chosen (an InboxAction).
    void actionChosen(int action);

private:
    QCoro::Task<> run(QString text, MessageQuery query);
    void show(std::vector<FoundMessage> found, std::vector<QString> matched = {}, QString error = {});

    void run(const PaletteCommand& command);

    SearchFunction search_;
    AppScope* scope_ = nullptr;
    std::vector<PaletteCommand> commands_;
    OpenFound open_;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
    SearchResultsModel results_;
    QString error_;
    QString lastText_;
    int selectedIndex_ = 0;
    bool isOpen_ = true;
};

}  // namespace fenro
