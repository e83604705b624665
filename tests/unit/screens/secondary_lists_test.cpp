/*
 * Checks the lists beside the inbox: date and row texts, the folder pages and the starred list.
 * The pure text functions are tested with tables. The page tests fill a store, restore the
 * controller with an account, hand the controller to a page and drain events so the list can load.
 * Later changes go through the controller or the page, and the events are drained again before the
 * list is read.
 */
#include "ui/folders/folder_view_model.h"
#include "ui/folders/message_list_model.h"
#include "ui/inbox/short_date.h"
#include "ui/folders/starred_view_model.h"
#include "unit/mail/mail_controller_fixture.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::drainEvents;
using test::runTask;

TEST(ShortDate, TodayShowsTheTimeOtherDaysTheMonthAndDay)
{
    // A fixed day, passed in as part of "now", keeps the results independent of the real clock.
    const QDate today(2026, 3, 14);
    struct Case {
        std::optional<QDateTime> date;
        QString expected;
    };
    // No date gives no text. Hours have no leading zero, so midnight is "0:00". The calendar day
    // decides, not the time elapsed: 23:59 on the 13th is about twelve hours before noon on the
    // 14th and still shows "Mar 13". The year is left out even for 2019.
    const std::vector<Case> cases{
        {std::nullopt, ""},
        {QDateTime(today, QTime(9, 5)), "9:05"},
        {QDateTime(today, QTime(17, 30)), "17:30"},
        {QDateTime(today, QTime(0, 0)), "0:00"},
        {QDateTime(QDate(2026, 3, 13), QTime(23, 59)), "Mar 13"},
        {QDateTime(QDate(2019, 12, 1), QTime(8, 0)), "Dec 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortDate(c.date, QDateTime(today, QTime(12, 0))), c.expected) << c.expected.toStdString();
}

TEST(MessageListModel, RowTextsFallBackWhenFieldsAreAbsent)
{
    struct Case {
        StoredMessage message;
        QString subject;
        QString subtitle;
    };
    // The address replaces a missing display name, and a missing subject gets a placeholder. The
    // separator appears only with a preview: an absent preview and an empty one both leave just
    // the sender.
    const std::vector<Case> cases{
        {{.fromAddress = "a@x.test", .fromDisplay = "Ann", .subject = "Hi", .preview = "Body"}, "Hi", "Ann · Body"},
        {{.fromAddress = "a@x.test", .preview = "Body"}, "(no subject)", "a@x.test · Body"},
        {{.fromAddress = "a@x.test", .fromDisplay = "Ann", .subject = "Hi"}, "Hi", "Ann"},
        {{.fromAddress = "a@x.test", .fromDisplay = "Ann", .subject = "Hi", .preview = ""}, "Hi", "Ann"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageListModel::subjectText(c.message), c.subject);
        EXPECT_EQ(MessageListModel::subtitleText(c.message), c.subtitle);
    }
}

TEST(FolderPage, EachLocationHasItsFolderAndButton)
{
    struct Case {
        QString location;
        QString title;
        QString folder;
        QString tooltip;
    };
    // An empty tooltip goes with a page whose rows have no button, which is the case for Sent.
    const std::vector<Case> cases{
        {"/snoozed", "Snoozed", "SNOOZED", "Wake now"},
        {"/sent", "Sent", "SENT", ""},
        {"/archive", "Archive", "ARCHIVE", "Restore to inbox"},
        {"/trash", "Trash", "TRASH", "Restore to inbox"},
    };
    for (const Case& c : cases) {
        FolderViewModel page;
        page.setLocation(c.location);
        EXPECT_EQ(page.title(), c.title);
        EXPECT_EQ(page.folder(), c.folder);
        EXPECT_EQ(page.actionTooltip(), c.tooltip);
    }
    // The inbox is not one of these pages, so the lookup yields nothing for it.
    EXPECT_FALSE(FolderPage::forLocation("/inbox"));
}

class SecondaryListsTest : public testing::Test {
protected:
    test::MailControllerFixture mail;

    // Reduces a list to its message ids in display order, so one comparison checks both content
    // and order.
    std::vector<QString> listed(MessageListModel* model)
    {
        std::vector<QString> ids;
        for (const auto& message : model->messages())
            ids.push_back(message.remoteId);
        return ids;
    }
};

TEST_F(SecondaryListsTest, AnEmptyFolderSaysSoOnlyOnceLoaded)
{
    mail.restoreWith({mail.me});
    FolderViewModel sent;
    sent.setLocation("/sent");
    // Before a controller is set the page can't know whether the folder is empty, so the text
    // stays blank and makes no claim.
    EXPECT_FALSE(sent.loaded());
    EXPECT_EQ(sent.emptyText(), "");

    sent.setController(mail.controller);
    drainEvents();
    EXPECT_TRUE(sent.loaded());
    EXPECT_EQ(sent.emptyText(), "Nothing in Sent yet.");
}

TEST_F(SecondaryListsTest, RestoreAndWakeBringMessagesBackAndLeaveTheList)
{
    mail.put(mail.message("a1"));
    mail.put(mail.message("s1", 1));
    mail.restoreWith({mail.me});
    // The messages are moved by the controller's own actions and not written straight into their
    // folders. The snooze ends a day after the fixture's clock, so it is not yet due when the page
    // loads.
    runTask(mail.controller->archive(mail.message("a1")));
    runTask(mail.controller->snooze(mail.message("s1", 1), mail.clock->now().addDays(1)));

    for (const auto& [location, remoteId] : {std::pair{"/archive", "a1"}, std::pair{"/snoozed", "s1"}}) {
        FolderViewModel page;
        page.setLocation(location);
        page.setController(mail.controller);
        drainEvents();
        ASSERT_EQ(listed(page.messages()), std::vector<QString>{remoteId}) << location;

        // One call serves both pages. It takes the message key, and in both cases the message ends
        // up in INBOX and leaves the list without the page being reloaded by the test.
        page.bringBack(mail.message(remoteId).key());
        drainEvents();
        EXPECT_EQ(mail.locate(remoteId)->folder, "INBOX") << location;
        EXPECT_TRUE(listed(page.messages()).empty()) << location;
        EXPECT_EQ(page.error(), "");
    }
}

TEST_F(SecondaryListsTest, SentRowsHaveNoButton)
{
    const auto message = mail.put(mail.message("x1"));
    // The folder is set in the store before the controller is restored, so the message is already
    // in Sent when the page loads.
    runTask(mail.store->setFolder(mail.me, "x1", vocabulary::folder::sent));
    mail.restoreWith({mail.me});
    FolderViewModel sent;
    sent.setLocation("/sent");
    sent.setController(mail.controller);
    drainEvents();
    ASSERT_EQ(listed(sent.messages()), std::vector<QString>{"x1"});
    // Called on a Sent row, bringBack must change nothing; the message would otherwise turn up in
    // the inbox.
    sent.bringBack(message.key());
    drainEvents();
    EXPECT_EQ(mail.locate("x1")->folder, "SENT");
}

TEST_F(SecondaryListsTest, UnstarringMakesTheMessageLeaveTheStarredList)
{
    auto first = mail.message("m1");
    first.isStarred = true;
    auto second = mail.message("m2", 5);
    second.isStarred = true;
    mail.put(first);
    mail.put(second);
    mail.restoreWith({mail.me});

    StarredViewModel starred;
    starred.setController(mail.controller);
    drainEvents();
    // The order is not the order of storing: m1 was put first but is listed second.
    ASSERT_EQ(listed(starred.messages()), (std::vector<QString>{"m2", "m1"}));

    // The copy passed in has isStarred set, so the toggle removes the star.
    runTask(mail.controller->toggleStar(second));
    drainEvents();
    EXPECT_EQ(listed(starred.messages()), std::vector<QString>{"m1"});

    runTask(mail.controller->toggleStar(first));
    drainEvents();
    // The text for an empty list appears once the last starred message has gone.
    EXPECT_EQ(starred.emptyText(), "Nothing starred yet. Right-click a message to star it.");
}

}  // namespace
}  // namespace fenro
