/*
 * Parses the typed text into a query, runs it as a coroutine and puts the hits into the results
 * model. Each changed text and each further page takes a new number from generation_, and an
 * answer or failure carrying an older number is dropped, so searches may overlap and finish in any
 * order. Until a search function is set, a readable text just ends as "idle".
 */
#include "ui/search/search_view_model.h"

#include "ui/app/app_scope.h"
#include "ui/app/screen_services.h"

namespace fenro {

SearchViewModel::SearchViewModel(QObject* parent) : ScopedViewModel(parent) {}

void SearchViewModel::bindScope(AppScope& scope)
{
    setSearch(controllerSearch(scope.services().mailController()));
    setOpen(readerOpen());
}

void SearchViewModel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    emit textChanged();
    // Raised before parsing, so even a blank or unreadable text makes the answers still under way
    // stale.
    const quint64 asked = ++generation_;
    error_.clear();
    const ParsedSearch parsed = parseSearch(text, now_());
    if (!parsed.ok()) {
        results_.setResults({}, {});
        error_ = parsed.error;
        setStatus(QStringLiteral("invalid"));
        return;
    }
    if (isBlank(parsed.query) || !search_) {
        results_.setResults({}, {});
        setStatus(QStringLiteral("idle"));
        return;
    }
    // The hits of the last query stay listed until this one's arrive, so
    // rows found by both keep their place (and a click on them) as the user
    // types.
    query_ = parsed.query;
    limit_ = searchPageSize;
    setStatus(QStringLiteral("searching"));
    runSearch(asked);
}

QString SearchViewModel::countText() const
{
    const int shown = results_.rowCount();
    if (canLoadMore())
        return QStringLiteral("%1+ results").arg(shown);
    return shown == 1 ? QStringLiteral("1 result") : QStringLiteral("%1 results").arg(shown);
}

// A full page may have more behind it; a short one is the whole answer.
bool SearchViewModel::canLoadMore() const
{
    return status_ == QStringLiteral("results") && results_.rowCount() >= limit_;
}

void SearchViewModel::loadMore()
{
    if (!canLoadMore())
        return;
    // The search is repeated from the start with a higher limit. With a page of 50 and 50 rows
    // shown, the limit becomes 100, so canLoadMore() is false and a second call does nothing until
    // the answer arrives.
    limit_ += searchPageSize;
    runSearch(++generation_);
}

void SearchViewModel::open(int row)
{
    if (row < 0 || row >= results_.rowCount() || !open_)
        return;
    // The marked terms come from the results, not from query_, which may already belong to a newer
    // text than the rows shown.
    open_(results_.messages()[static_cast<std::size_t>(row)], results_.matched());
}

void SearchViewModel::runSearch(quint64 asked)
{
    work().run("search", run(query_, limit_, asked), [this, asked](const QString& reason) {
        if (asked != generation_)
            return;
        results_.setResults({}, {});
        error_ = QStringLiteral("Could not search: ") + reason;
        setStatus(QStringLiteral("empty"));
    });
}

QCoro::Task<> SearchViewModel::run(MessageQuery query, int limit, quint64 asked)
{
    // The local copy keeps the function alive while its search is suspended, even if setSearch()
    // replaces the member.
    const SearchFunction search = search_;
    auto found = co_await work().guard(search(query, limit));
    if (asked != generation_)
        co_return;
    // Has to be read before the list is moved into the model.
    const bool none = found.empty();
    results_.setResults(std::move(found), matchedTexts(query));
    setStatus(none ? QStringLiteral("empty") : QStringLiteral("results"));
}

void SearchViewModel::setStatus(const QString& status)
{
    status_ = status;
    emit statusChanged();
}

}  // namespace fenro
