#pragma once

#include "ui/search/search_function.h"
#include "ui/search/search_results_model.h"

#include "ui/app/scoped_view_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace fenro {

// The keyboard-first quick search: searches every folder as the user types,
// keeps the best four answers, moves a selection through them and opens one.
// A text that cannot be read shows why instead.
class CommandPaletteViewModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(fenro::SearchResultsModel* results READ results CONSTANT)
    Q_PROPERTY(QString error READ error NOTIFY selectionChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(bool hasResults READ hasResults NOTIFY selectionChanged)

public:
    static constexpr int maxResults = 4;

    explicit CommandPaletteViewModel(QObject* parent = nullptr);

    void setSearch(SearchFunction search) { search_ = std::move(search); }
    // Called with the chosen message after the palette has closed.
    void setOpen(OpenFound open) { open_ = std::move(open); }
    // The moment relative dates (newer_than:7d) count back from; now by default.
    void setNow(std::function<QDateTime()> now) { now_ = std::move(now); }

    SearchResultsModel* results() { return &results_; }
    QString error() const { return error_; }
    int selectedIndex() const { return selectedIndex_; }
    bool hasResults() const { return results_.rowCount() > 0; }

    // Opening the palette again starts afresh: no text, no results.
    Q_INVOKABLE void reopen();
    // Every change of the search field.
    Q_INVOKABLE void setText(const QString& text);
    // Moves the selection by `delta`, clamped to the results. Answers whether
    // the key was used: with no results it goes on to the field.
    Q_INVOKABLE bool moveSelection(int delta);
    // Enter: opens the selected result; nothing without results.
    Q_INVOKABLE void openSelected();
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

private:
    QCoro::Task<> run(QString text, MessageQuery query);
    void show(std::vector<FoundMessage> found, std::vector<QString> matched = {}, QString error = {});

    SearchFunction search_;
    OpenFound open_;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
    SearchResultsModel results_;
    QString error_;
    QString lastText_;
    int selectedIndex_ = 0;
    bool isOpen_ = true;
};

}  // namespace fenro
