// What archiving one row of a 100,000-message inbox costs on the UI thread.
// Two measures, each for the list model as it is ("splice": the rows that
// changed are removed and inserted) and for the full reset the list used to
// make on every change ("reset"):
//   Update: the list model takes the regrouped conversations, with a
//           ListView attached, so the view's own answer to the model's
//           signals is counted (a reset drops and rebuilds its delegates).
//   Frame:  the same, and the next frame laid out and drawn.
// Regrouping the messages into conversations happens before each timed step
// and is not counted: it is the same for both.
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
using fenro::ThreadSummary;

const QDateTime now(QDate(2026, 3, 14), QTime(12, 0));

// 100,000 messages, or FENRO_BENCH_MESSAGES for a quick run.
int inboxSize()
{
    bool given = false;
    const int size = qEnvironmentVariableIntValue("FENRO_BENCH_MESSAGES", &given);
    return given && size > 0 ? size : 100000;
}

std::vector<StoredMessage> inbox()
{
    const int size = inboxSize();
    std::vector<StoredMessage> messages;
    messages.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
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

    void showThreads(std::vector<ThreadSummary> threads, const QDateTime& at)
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
    reuseItems: true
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

// A model of the given kind holding the inbox, shown by a ListView on an
// offscreen window.
template <typename Model>
class ShownInbox {
public:
    ShownInbox() : messages_(inbox())
    {
        model_.showThreads(fenro::groupIntoThreads(messages_), now);
        view_.rootContext()->setContextProperty(QStringLiteral("rows"), &model_);
        QQmlComponent component(view_.engine());
        component.setData(listQml, QUrl());
        list_.reset(component.create(view_.rootContext()));
        if (!list_) {
            error_ = component.errorString().toStdString();
            return;
        }
        qobject_cast<QQuickItem*>(list_.get())->setParentItem(view_.contentItem());
        view_.resize(400, 800);
        view_.show();
        view_.grabWindow();
    }

    const std::string& error() const { return error_; }
    int rows() const { return model_.rowCount(); }

    // The conversations after archiving the newest message, as the E key
    // does on the newest conversation.
    std::vector<ThreadSummary> archiveNewest()
    {
        messages_.erase(messages_.begin());
        return fenro::groupIntoThreads(messages_);
    }

    void show(std::vector<ThreadSummary> threads) { model_.showThreads(std::move(threads), now); }
    void drawFrame() { view_.grabWindow(); }

private:
    std::vector<StoredMessage> messages_;
    Model model_;
    QQuickView view_;
    std::unique_ptr<QObject> list_;
    std::string error_;
};

// Times the list taking the regrouped conversations; with `timeFrame` the
// next frame laid out and drawn counts too. Regrouping is never timed, and
// without `timeFrame` the frame is still drawn, as a user's view would be.
template <typename Model, bool timeFrame>
void archiveOneRow(benchmark::State& state)
{
    ShownInbox<Model> shown;
    if (!shown.error().empty()) {
        state.SkipWithError(shown.error().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ThreadSummary> threads = shown.archiveNewest();
        state.ResumeTiming();
        shown.show(std::move(threads));
        if (!timeFrame)
            state.PauseTiming();
        shown.drawFrame();
        if (!timeFrame)
            state.ResumeTiming();
    }
    state.counters["rows"] = shown.rows();
}

BENCHMARK_TEMPLATE(archiveOneRow, InboxListModel, false)->Name("ArchiveOneRow/update/splice")->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_TEMPLATE(archiveOneRow, ResettingInbox, false)->Name("ArchiveOneRow/update/reset")->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_TEMPLATE(archiveOneRow, InboxListModel, true)->Name("ArchiveOneRow/frame/splice")->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_TEMPLATE(archiveOneRow, ResettingInbox, true)->Name("ArchiveOneRow/frame/reset")->Unit(benchmark::kMillisecond)->Iterations(30);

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
