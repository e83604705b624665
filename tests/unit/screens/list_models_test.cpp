/*
 * Runs the inbox, folder, screening and search models through the same sequence of list changes
 * and checks which signals reach the views. ModelCase hides how a model is filled, and Step says
 * how the list changes and which kinds of signal must follow. The parameterized test shows the
 * complete new list after each step and leaves the model to work out the difference. Two further
 * tests cover the inbox alone: labels that age with the day, and the request for older pages.
 */
#include "ui/inbox/inbox_list_model.h"
#include "mail/conversations/thread_grouping.h"
#include "ui/folders/message_list_model.h"
#include "ui/screening/screening_card_model.h"
#include "ui/search/search_results_model.h"
#include "support/checked_model.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace fenro {
namespace {

using test::CheckedModel;

const QDateTime noon(QDate(2026, 3, 14), QTime(12, 0));

// Ages count back from noon, so mail("c", 30) was sent at 06:00 on 13 March.
StoredMessage mail(const QString& remoteId, int hoursAgo)
{
    return StoredMessage{
        .accountId = QStringLiteral("me@x.test"),
        .remoteId = remoteId,
        .fromAddress = QStringLiteral("ann@z.test"),
        .subject = QStringLiteral("Note ") + remoteId,
        .sentAt = noon.addSecs(-3600 * hoursAgo),
    };
}

// One list model under test: how it shows a list of messages as of a moment.
struct ModelCase {
    const char* name;
    std::function<std::unique_ptr<QAbstractItemModel>()> make;
    std::function<void(QAbstractItemModel&, const std::vector<StoredMessage>&, const QDateTime&)> show;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the
// parameter's raw bytes, so it has to stay in the namespace of ModelCase.
void PrintTo(const ModelCase& modelCase, std::ostream* out)
{
    *out << modelCase.name;
}

const std::vector<ModelCase>& modelCases()
{
    static const std::vector<ModelCase> cases{
        {"inbox", [] { return std::make_unique<InboxListModel>(); },
         [](QAbstractItemModel& model, const std::vector<StoredMessage>& messages, const QDateTime& now) {
             auto& inbox = static_cast<InboxListModel&>(model);
             inbox.showThreads(groupIntoThreads(messages), now);
             // Lets canFetchMore answer true again, so the paging branch at the end of a step runs
             // for this case.
             inbox.setMoreAvailable(true);
         }},
        {"inboxSearch", [] { return std::make_unique<InboxListModel>(); },
         [](QAbstractItemModel& model, const std::vector<StoredMessage>& messages, const QDateTime& now) {
             static_cast<InboxListModel&>(model).showSearchResults(messages, now);
         }},
        {"folder", [] { return std::make_unique<MessageListModel>(); },
         [](QAbstractItemModel& model, const std::vector<StoredMessage>& messages, const QDateTime&) {
             static_cast<MessageListModel&>(model).setMessages(messages);
         }},
        {"screening", [] { return std::make_unique<ScreeningCardModel>(); },
         [](QAbstractItemModel& model, const std::vector<StoredMessage>& messages, const QDateTime&) {
             // Filled through the base class, so ScreeningCardModel has to stay derived from
             // MessageListModel for this cast to hold.
             static_cast<MessageListModel&>(model).setMessages(messages);
         }},
        {"searchResults", [] { return std::make_unique<SearchResultsModel>(); },
         [](QAbstractItemModel& model, const std::vector<StoredMessage>& messages, const QDateTime&) {
             std::vector<FoundMessage> found;
             for (const StoredMessage& message : messages)
                 found.push_back(FoundMessage{.message = message, .folder = QStringLiteral("INBOX")});
             static_cast<SearchResultsModel&>(model).setResults(std::move(found), {QStringLiteral("note")});
         }},
    };
    return cases;
}

// What happens to the list between two showings.
struct Step {
    const char* name;
    std::function<void(std::vector<StoredMessage>&, QDateTime&)> change;
    // Whether rows go and come; a reset is never expected.
    bool removes;
    bool inserts;
    // Whether kept rows change contents.
    bool changes;
};

class ListModelsTest : public testing::TestWithParam<ModelCase> {};

// Every list model passes the model tester through the changes a user sees,
// and each change reaches the views as the rows it touches, never as a reset.
TEST_P(ListModelsTest, ChangesRowByRowAndPassesTheModelTester)
{
    const ModelCase& under = GetParam();
    // The steps build on one another. From a, b, c, d, e, arrive makes new, a, b, c, d, e, so
    // archive removes b, star marks a and read marks new. The page step adds a message 216 hours
    // old behind e with its 200, which keeps the list newest first. The last step shows an
    // unchanged list and must cause no signal.
    const std::vector<Step> steps{
        {"arrive", [](auto& list, auto&) { list.insert(list.begin(), mail("new", 0)); }, false, true, false},
        {"archive", [](auto& list, auto&) { list.erase(list.begin() + 2); }, true, false, false},
        {"star", [](auto& list, auto&) { list[1].isStarred = true; }, false, false, true},
        {"read", [](auto& list, auto&) { list[0].isRead = true; }, false, false, true},
        {"page", [](auto& list, auto&) { list.push_back(mail("older", 24 * 9)); }, false, true, false},
        {"nothing", [](auto&, auto&) {}, false, false, false},
    };
    auto model = under.make();
    const CheckedModel checked(model.get());
    std::vector<StoredMessage> list{mail("a", 1), mail("b", 2), mail("c", 30), mail("d", 60), mail("e", 200)};
    QDateTime now = noon;
    // The first showing comes before the spies exist, so a reset is tolerated here and nowhere
    // later.
    under.show(*model, list, now);

    for (const Step& step : steps) {
        // Fresh spies in each round let the counts speak for that step alone.
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        step.change(list, now);
        under.show(*model, list, now);
        EXPECT_EQ(resets.count(), 0) << under.name << " " << step.name;
        EXPECT_EQ(removed.count() > 0, step.removes) << under.name << " " << step.name;
        EXPECT_EQ(inserted.count() > 0, step.inserts) << under.name << " " << step.name;
        EXPECT_EQ(changed.count() > 0, step.changes) << under.name << " " << step.name;
        // The third argument of dataChanged holds the roles. Qt reads an empty list as all roles,
        // which would make a view refresh everything in the row.
        for (const QList<QVariant>& signal : changed)
            EXPECT_FALSE(signal[2].value<QList<int>>().isEmpty()) << "a change names its roles: " << step.name;
        // A view at the end asks for more; a model that pages only asks its owner for it.
        if (model->canFetchMore({}))
            model->fetchMore({});
    }
    EXPECT_TRUE(CheckedModel::reports().isEmpty()) << CheckedModel::reports().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Models, ListModelsTest, testing::ValuesIn(modelCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InboxListModel, ADayChangeRelabelsTheSeparatorsAndDatesInPlace)
{
    InboxListModel model;
    const CheckedModel checked(&model);
    const auto threads = groupIntoThreads({mail("a", 1), mail("b", 30)});
    model.showThreads(threads, noon);
    ASSERT_EQ(model.data(model.index(0), InboxListModel::LabelRole).toString(), "TODAY");
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // The same threads are shown again with a later moment: a was sent at 11:00 on 14 March, so
    // seen from the 15th its label has to age although no message changed.
    model.showThreads(threads, noon.addDays(1));

    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model.data(model.index(0), InboxListModel::LabelRole).toString(), "YESTERDAY");
    // Labels and dates may be reported in separate signals, so the roles are gathered before they
    // are checked.
    QList<int> roles;
    for (const QList<QVariant>& signal : changed)
        roles += signal[2].value<QList<int>>();
    EXPECT_TRUE(roles.contains(InboxListModel::LabelRole));
    EXPECT_TRUE(roles.contains(InboxListModel::DateRole));
}

TEST(InboxListModel, AViewAsksForOlderMailOncePerPage)
{
    InboxListModel model;
    QSignalSpy asked(&model, &InboxListModel::moreRequested);
    EXPECT_FALSE(model.canFetchMore({}));
    model.setMoreAvailable(true);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    // Called without asking canFetchMore first, this second request has to be swallowed, because
    // the page already asked for has not come in.
    model.fetchMore({});
    EXPECT_EQ(asked.count(), 1);
    EXPECT_FALSE(model.canFetchMore({}));
    model.setMoreAvailable(true);  // the page came in
    EXPECT_TRUE(model.canFetchMore({}));
}

}  // namespace
}  // namespace fenro
