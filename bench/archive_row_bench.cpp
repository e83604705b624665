// What archiving one row of a 100,000-message inbox costs on the UI thread:
// the inbox regroups its conversations, the list model takes the new rows and
// a ListView on an offscreen window lays out and draws what changed. The
// "splice" variant is the list model as it is (one row removed); the "reset"
// variant wraps the same model in the full reset the list used to make on
// every change, so the two can be compared on the same machine.
#include "features/inbox/presentation/inbox_list_model.h"
#include "features/mail/domain/thread_grouping.h"

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using fenro::InboxListModel;
using fenro::StoredMessage;

constexpr int inboxSize = 100000;
const QDateTime now(QDate(2026, 3, 14), QTime(12, 0));

std::vector<StoredMessage> inbox()
{
    std::vector<StoredMessage> messages;
    messages.reserve(inboxSize);
    for (int i = 0; i < inboxSize; ++i) {
        messages.push_back(StoredMessage{
            .accountId = QStringLiteral("me@home.test"),
            .remoteId = QString::number(i),
            .threadId = QStringLiteral("thread-%1").arg(i / 3),
            .fromAddress = QStringLiteral("sender%1@example.test").arg(i % 500),
            .subject = QStringLiteral("Status update %1").arg(i / 3),
            .preview = QStringLiteral("Short preview of message %1").arg(i),
            .sentAt = now.addSecs(-60 * i),
        });
    }
    return messages;
}

// The list as it was: every change a reset of the whole model.
class ResettingInbox final : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return inner_.rowCount(parent); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return inner_.data(inner_.index(index.row()), role);
    }
    QHash<int, QByteArray> roleNames() const override { return inner_.roleNames(); }

    void showThreads(std::vector<fenro::ThreadSummary> threads, const QDateTime& at)
    {
        beginResetModel();
        inner_.showThreads(std::move(threads), at);
        endResetModel();
    }

private:
    InboxListModel inner_;
};

const char* const listQml = R"(
import QtQuick
ListView {
    width: 400; height: 800
    model: rows
    delegate: Column {
        required property string kind
        required property string subject
        required property string sender
        required property string preview
        width: ListView.view.width
        Text { text: kind === "day" ? "" : sender }
        Text { text: subject }
        Text { text: preview }
    }
}
)";

template <typename Model>
void archiveOneRow(benchmark::State& state)
{
    Model model;
    std::vector<StoredMessage> messages = inbox();
    model.showThreads(fenro::groupIntoThreads(messages), now);
    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("rows"), &model);
    QQmlComponent component(view.engine());
    component.setData(listQml, QUrl());
    std::unique_ptr<QObject> list(component.create(view.rootContext()));
    if (!list) {
        state.SkipWithError(component.errorString().toStdString().c_str());
        return;
    }
    qobject_cast<QQuickItem*>(list.get())->setParentItem(view.contentItem());
    view.resize(400, 800);
    view.show();
    QCoreApplication::processEvents();
    int archived = 0;
    for (auto _ : state) {
        // Archive the newest conversation's newest message, as the E key does.
        messages.erase(messages.begin());
        ++archived;
        model.showThreads(fenro::groupIntoThreads(messages), now);
        view.grabWindow();  // lays out and draws what changed
    }
    state.counters["rows"] = model.rowCount();
    state.counters["archived"] = archived;
}

BENCHMARK_TEMPLATE(archiveOneRow, InboxListModel)->Name("ArchiveOneRow/splice")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_TEMPLATE(archiveOneRow, ResettingInbox)->Name("ArchiveOneRow/reset")->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
