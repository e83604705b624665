// What archiving one row costs on the UI thread when the inbox holds 100,000
// messages. The app holds the pages of the inbox the user has scrolled
// through (50 messages a page), so the step is timed with 50, 1,000, 10,000
// and all 100,000 messages loaded. One timed step is what the UI thread does
// between the key press and the list showing the change: the loaded messages
// without the archived one, the inbox's part of them, the conversations
// regrouped, and the list model taking them, with a ListView attached so the
// view's own answer to the model's signals is counted. The "frame" variant
// adds laying out and drawing the next frame.
// Each is measured for the list model as it is ("splice": the rows that
// changed are removed and inserted) and for the full reset the list used to
// make on every change ("reset").
#include "ui/inbox/inbox_list_model.h"
#include "mail/conversations/mail_state.h"
#include "mail/conversations/thread_grouping.h"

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

std::vector<StoredMessage> inbox(int size)
{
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
            .sentAt = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() - 60 * i, Qt::UTC),
            .screeningState = QStringLiteral("accepted"),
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
    explicit ShownInbox(int loaded)
    {
        state_.messages = inbox(loaded);
        model_.showThreads(fenro::groupIntoThreads(state_.messages.all(), fenro::MailState::isInInbox), now);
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

    // Archives the newest message, as the E key does on the newest
    // conversation: the loaded messages without it, then the list.
    void archiveNewest()
    {
        const StoredMessage& archived = state_.messages.front();
        state_ = state_.copyWith({.messages = state_.messages.without(archived.accountId, archived.remoteId)});
        model_.showThreads(fenro::groupIntoThreads(state_.messages.all(), fenro::MailState::isInInbox), now);
    }

    void drawFrame() { view_.grabWindow(); }

private:
    fenro::MailState state_;
    Model model_;
    QQuickView view_;
    std::unique_ptr<QObject> list_;
    std::string error_;
};

// Times archiving one row; with `timeFrame` the next frame laid out and drawn
// counts too. Without it the frame is still drawn, untimed, as a user's view
// would be.
template <typename Model, bool timeFrame>
void archiveOneRow(benchmark::State& state)
{
    ShownInbox<Model> shown(static_cast<int>(state.range(0)));
    if (!shown.error().empty()) {
        state.SkipWithError(shown.error().c_str());
        return;
    }
    for (auto _ : state) {
        shown.archiveNewest();
        if (!timeFrame)
            state.PauseTiming();
        shown.drawFrame();
        if (!timeFrame)
            state.ResumeTiming();
    }
    state.counters["rows"] = shown.rows();
}

void loadedSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("loaded")->Arg(50)->Arg(1'000)->Arg(10'000)->Arg(100'000);
    benchmark->Unit(benchmark::kMillisecond)->Iterations(30);
}

BENCHMARK_TEMPLATE(archiveOneRow, InboxListModel, false)->Name("ArchiveOneRow/update/splice")->Apply(loadedSizes);
BENCHMARK_TEMPLATE(archiveOneRow, ResettingInbox, false)->Name("ArchiveOneRow/update/reset")->Apply(loadedSizes);
BENCHMARK_TEMPLATE(archiveOneRow, InboxListModel, true)->Name("ArchiveOneRow/frame/splice")->Apply(loadedSizes);
BENCHMARK_TEMPLATE(archiveOneRow, ResettingInbox, true)->Name("ArchiveOneRow/frame/reset")->Apply(loadedSizes);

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
