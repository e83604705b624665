#pragma once

#include "features/mail/presentation/message_list_model.h"
#include "features/mail/presentation/search_function.h"

#include "app/scoped_view_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// The full-page search of the compact inbox. Every change of the text starts
// a new search with the text as typed, unless it is blank; only the answer
// to the latest search is shown.
class SearchViewModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // "idle" (nothing asked), "searching", "empty" or "results".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(fenro::MessageListModel* results READ results CONSTANT)
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)

public:
    explicit SearchViewModel(QObject* parent = nullptr);

    void setSearch(SearchFunction search) { search_ = std::move(search); }

    QString text() const { return text_; }
    void setText(const QString& text);
    QString status() const { return status_; }
    MessageListModel* results() { return &results_; }
    QString error() const { return error_; }

protected:
    // Searches through the application's mail controller.
    void bindScope(AppScope& scope) override;

signals:
    void textChanged();
    void statusChanged();

private:
    QCoro::Task<> run(QString text, quint64 asked);
    void setStatus(const QString& status);

    SearchFunction search_;
    QString text_;
    QString status_ = QStringLiteral("idle");
    QString error_;
    MessageListModel results_;
    quint64 generation_ = 0;
};

}  // namespace fenro
