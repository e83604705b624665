#include "features/mail/presentation/search_view_model.h"

#include "app/app_scope.h"
#include "main/app_container.h"

#include <QPointer>

namespace fenro {

SearchViewModel::SearchViewModel(QObject* parent) : ScopedViewModel(parent) {}

void SearchViewModel::bindScope(AppScope& scope)
{
    setSearch(controllerSearch(scope.container().mailController()));
}

void SearchViewModel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    emit textChanged();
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
    QPointer<SearchViewModel> self(this);
    const SearchFunction search = search_;
    try {
        auto found = co_await search(text);
        if (!self || asked != generation_)
            co_return;
        const bool none = found.empty();
        results_.setMessages(std::move(found));
        setStatus(none ? QStringLiteral("empty") : QStringLiteral("results"));
    } catch (const std::exception& failure) {
        if (!self || asked != generation_)
            co_return;
        error_ = QStringLiteral("Could not search: ") + QString::fromUtf8(failure.what());
        setStatus(QStringLiteral("empty"));
    }
}

void SearchViewModel::setStatus(const QString& status)
{
    status_ = status;
    emit statusChanged();
}

}  // namespace fenro
