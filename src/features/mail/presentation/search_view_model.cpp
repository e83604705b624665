/*
 * Turns typed text into result rows: setText clears the previous answer and starts run, which
 * awaits the search and publishes rows or an error. Both share a counter that ties each run to the
 * text it was asked for, so a late answer is dropped.
 */
#include "features/mail/presentation/search_view_model.h"

#include "core/logging/error_text.h"

#include "app/app_scope.h"
#include "app/screen_services.h"

#include <QPointer>

namespace fenro {

SearchViewModel::SearchViewModel(QObject* parent) : ScopedViewModel(parent) {}

void SearchViewModel::bindScope(AppScope& scope)
{
    setSearch(controllerSearch(scope.services().mailController()));
}

void SearchViewModel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    emit textChanged();
    // Counted before the blank check, so clearing the text also outdates a search still in flight.
    const quint64 asked = ++generation_;
    error_.clear();
    results_.setMessages({});
    if (text.trimmed().isEmpty() || !search_) {
        setStatus(QStringLiteral("idle"));
        return;
    }
    setStatus(QStringLiteral("searching"));
    run(text, asked);
}

QCoro::Task<> SearchViewModel::run(QString text, quint64 asked)
{
    // The view model may be destroyed during the await; self is then null and has to be tested
    // before any member is read.
    QPointer<SearchViewModel> self(this);
    const SearchFunction search = search_;
    try {
        auto found = co_await search(text);
        if (!self || asked != generation_)
            co_return;
        // Read before the move, which leaves the vector's content unspecified.
        const bool none = found.empty();
        results_.setMessages(std::move(found));
        setStatus(none ? QStringLiteral("empty") : QStringLiteral("results"));
    } catch (const std::exception& failure) {
        if (!self || asked != generation_)
            co_return;
        error_ = QStringLiteral("Could not search: ") + errorText(failure);
        setStatus(QStringLiteral("empty"));
    }
}

void SearchViewModel::setStatus(const QString& status)
{
    status_ = status;
    emit statusChanged();
}

}  // namespace fenro
