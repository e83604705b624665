/*
 * Drives the drafts list through a mail fixture: a test saves drafts into the store, has the list
 * load them, and reads the rows back through the model's roles. The fixture class holds the mail
 * side, the list and a record of what was opened, while a model checker watches the list and must
 * have nothing to report when a test ends. Accounts are restored before drafts are saved for them,
 * and a load or the closing of an opened draft brings the saved ones into view.
 */
#include "ui/composer/drafts_list_model.h"
#include "support/checked_model.h"
#include "support/run_task.h"
#include "unit/mail/mail_controller_fixture.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

// Blank lines are skipped and the chosen line is trimmed, so "\n\n  \n  Second try\nmore" gives
// "Second try". The dot stands only between two parts that both exist.
TEST(DraftRowSubtitleTest, JoinsTheRecipientsAndTheFirstLineWithText)
{
    struct Case {
        std::vector<QString> to;
        QString body;
        QString subtitle;
    };
    const Case cases[] = {
        {{"ann@z.test", "bo@z.test"}, "Hi\nthere", "To ann@z.test, bo@z.test · Hi"},
        {{}, "\n\n  \n  Second try\nmore", "Second try"},
        {{"ann@z.test"}, " \n ", "To ann@z.test"},
        {{}, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(draftRowSubtitle(LocalDraft{.to = c.to, .body = c.body}), c.subtitle) << c.body.toStdString();
}

// Member order matters: the list's callbacks use the members above it and the checker points at
// the list, so destruction in reverse order takes the checker first and the mail fixture last.
class DraftsListModelTest : public testing::Test {
protected:
    test::MailControllerFixture mail;
    std::vector<QString> opened;
    // Empty until a row has been opened; calling it before that would throw
    // std::bad_function_call.
    std::function<void()> closeOpened;
    DraftsListModel drafts{DraftsListModel::Services{
        .mail = [this] { return mail.controller; },
        .openDraft =
            [this](LocalDraft draft, std::function<void()> closed) {
                opened.push_back(draft.id);
                closeOpened = std::move(closed);
            },
    }};
    // Every change below also passes the model tester.
    const test::CheckedModel checked{&drafts};

    void TearDown() override
    {
        EXPECT_TRUE(test::CheckedModel::reports().isEmpty()) << test::CheckedModel::reports().join('\n').toStdString();
    }

    // Runs the store's task to its end, so the draft is stored on return. The id "d-none" selects
    // a draft without a subject. A larger minutesAgo means an older draft: 30 puts it 1800 seconds
    // before the fixture's clock.
    void save(const QString& id, const QString& accountId, const QString& status, int minutesAgo)
    {
        runTask(mail.store->saveDraft(LocalDraft{
            .id = id,
            .accountId = accountId,
            .subject = id == "d-none" ? std::nullopt : std::optional<QString>(QStringLiteral("Subject ") + id),
            .status = status,
            .updatedAt = mail.clock->now().addSecs(-60 * minutesAgo),
        }));
    }

    // Values are compared as text, so a boolean role reads "true" or "false".
    QStringList column(int role) const
    {
        QStringList values;
        for (int row = 0; row < drafts.rowCount(); ++row)
            values << drafts.data(drafts.index(row), role).toString();
        return values;
    }
};

TEST_F(DraftsListModelTest, ListsTheOutboxFirstThenTheDraftsOfEveryAccountNewestFirst)
{
    mail.restoreWith({mail.me, mail.other});
    // The outbox group outranks age: d-none, 10 minutes old, still comes below o-1, which is 20
    // minutes old.
    save("d-old", mail.me, vocabulary::draftStatus::draft, 30);
    save("d-none", mail.other, vocabulary::draftStatus::draft, 10);
    save("o-1", mail.me, vocabulary::draftStatus::outbox, 20);
    save("o-2", mail.other, vocabulary::draftStatus::outbox, 5);

    runTask(drafts.load());

    EXPECT_EQ(column(DraftsListModel::TitleRole),
              (QStringList{"Subject o-2", "Subject o-1", "(no subject)", "Subject d-old"}));
    EXPECT_EQ(column(DraftsListModel::SectionRole),
              (QStringList{"Outbox, sends automatically", "Outbox, sends automatically", "Drafts", "Drafts"}));
    EXPECT_EQ(column(DraftsListModel::OutboxRole), (QStringList{"true", "true", "false", "false"}));
    EXPECT_FALSE(drafts.loading());
}

TEST_F(DraftsListModelTest, DeletingTheLastEntryEmptiesTheList)
{
    mail.restoreWith({mail.me});
    save("d-1", mail.me, vocabulary::draftStatus::draft, 1);
    runTask(drafts.load());
    ASSERT_EQ(drafts.rowCount(), 1);
    // The store is asked as well, since an empty list alone would not prove that the draft was
    // deleted.
    runTask(drafts.deleteDraft(0));
    EXPECT_EQ(drafts.rowCount(), 0);
    EXPECT_TRUE(runTask(mail.store->draftsFor(mail.me)).empty());
}

TEST_F(DraftsListModelTest, AFailedDeleteLeavesTheListAndAFailedLoadShowsItEmpty)
{
    mail.restoreWith({mail.me});
    save("d-1", mail.me, vocabulary::draftStatus::draft, 1);
    runTask(drafts.load());
    // A name in this set makes that store operation fail. The row may go only once the store has
    // deleted the draft, so it has to stay here.
    mail.controllerStore->failing.insert(QStringLiteral("deleteDraft"));
    runTask(drafts.deleteDraft(0));
    EXPECT_EQ(drafts.rowCount(), 1);

    mail.controllerStore->failing.insert(QStringLiteral("draftsFor"));
    runTask(drafts.load());
    EXPECT_EQ(drafts.rowCount(), 0);
}

TEST_F(DraftsListModelTest, OpeningARowReloadsOnceTheComposerCloses)
{
    mail.restoreWith({mail.me});
    save("d-1", mail.me, vocabulary::draftStatus::draft, 1);
    runTask(drafts.load());
    drafts.openDraft(0);
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("d-1")});

    // Saved after the load, so the second row can come only from the reload that closing starts.
    // That reload runs through the event loop, which has to be drained before counting.
    save("d-2", mail.me, vocabulary::draftStatus::draft, 0);
    closeOpened();
    test::drainEvents();
    EXPECT_EQ(drafts.rowCount(), 2);
}

}  // namespace
}  // namespace fenro
