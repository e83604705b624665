#pragma once

#include "ui/search/search_function.h"
#include "ui/search/search_results_model.h"

#include "ui/app/scoped_view_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// The full-page search: every folder unless the query narrows it with in:.
// Every change of the text starts a new search, unless it is blank; only the
// answer to the latest search is shown. A text that cannot be read shows why.
// Scrolling to the end asks for the next page.
class SearchViewModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // "idle" (nothing asked), "searching", "empty", "results" or "invalid".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(fenro::SearchResultsModel* results READ results CONSTANT)
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
    // "3 results", or "50+ results" while more may follow.
    Q_PROPERTY(QString countText READ countText NOTIFY statusChanged)
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY statusChanged)

public:
    explicit SearchViewModel(QObject* parent = nullptr);

    void setSearch(SearchFunction search) { search_ = std::move(search); }
    void setOpen(OpenFound open) { open_ = std::move(open); }
    // The moment relative dates (newer_than:7d) count back from; now by default.
    void setNow(std::function<QDateTime()> now) { now_ = std::move(now); }

    QString text() const { return text_; }
    void setText(const QString& text);
    QString status() const { return status_; }
    SearchResultsModel* results() { return &results_; }
    QString error() const { return error_; }
    QString countText() const;
    bool canLoadMore() const;

    // Asks for one more page of results, when there may be more.
    Q_INVOKABLE void loadMore();
    // Opens the result at `row` in the reader, its matched terms marked.
    Q_INVOKABLE void open(int row);

protected:
    // Searches through the application's mail controller.
    void bindScope(AppScope& scope) override;

signals:
    void textChanged();
    void statusChanged();

private:
    // Starts a search; an answer for an older `asked` than the latest is dropped.
    void runSearch(quint64 asked);
    QCoro::Task<> run(MessageQuery query, int limit, quint64 asked);
    void setStatus(const QString& status);

    SearchFunction search_;
    OpenFound open_;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
    QString text_;
    QString status_ = QStringLiteral("idle");
    QString error_;
    SearchResultsModel results_;
    MessageQuery query_;
    int limit_ = searchPageSize;
    quint64 generation_ = 0;
};

}  // namespace fenro
