/*
 * Drives the inbox view model as the page would, by keys, swipes, menu choices and search text,
 * and checks both the rows it shows and the mail state behind them. Mail is put in place first and
 * attach then hands over the services. Actions start work that is completed in drainEvents, so
 * stored results are checked after it, and checks placed before it test what must change at once.
 * In the list without a search a day separator takes row 0, so the first message is row 1.
 */
#include "ui/accounts/imap_setup_view_model.h"
#include "ui/inbox/inbox_view_model.h"
#include "support/qt_printers.h"
#include "unit/inbox/inbox_fixture.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::drainEvents;
using test::runTask;

// The fixture is a base class, so it is built before the inbox member and destroyed after it; the
// services outlive the view model that uses them. Protected inheritance still lets the test bodies
// reach its members.
class InboxViewModelTest : public testing::Test, protected test::InboxFixture {
protected:
    // Call it once the test's mail and accounts are in place: the checks that follow rely on the
    // list loaded in this drain.
    void attach()
    {
        inbox.setServices(services());
        drainEvents();
    }

    // Goes through QVariant, so a role without a value also reads as an empty string.
    QString rowText(int row, InboxListModel::Role role)
    {
        return inbox.model()->data(inbox.model()->index(row), role).toString();
    }

    QStringList rowKinds()
    {
        QStringList kinds;
        for (int row = 0; row < inbox.model()->rowCount(); ++row)
            kinds << rowText(row, InboxListModel::KindRole);
        return kinds;
    }

    InboxViewModel inbox;
};

TEST_F(InboxViewModelTest, RestoresOnAttachAndListsConversationsUnderDaySeparators)
{
    // The second argument is an offset in minutes from the fixture's 9:00: -24 * 60 is 9:00
    // yesterday and -22 * 60 is 11:00 yesterday. The three messages share a thread and a day, with
    // the oldest one unread.
    StoredMessage older = message("1", -24 * 60);
    older.threadId = "t";
    older.isRead = false;
    StoredMessage newer = message("2", -23 * 60);
    newer.threadId = "t";
    newer.isRead = true;
    StoredMessage third = message("3", -22 * 60);
    third.threadId = "t";
    third.isRead = true;
    put(older);
    put(newer);
    put(third);
    put(message("4", 0));
    // The account is written to the store alone, so the connected check after attach shows that
    // attaching restores it from there.
    runTask(store->registerAccount(me, vocabulary::providerType::imapSmtp));

    attach();

    ASSERT_TRUE(inbox.connected());
    // Four messages make two message rows, because the thread "t" folds into one, and each row has
    // its own day above it.
    EXPECT_EQ(rowKinds(), QStringList({"day", "message", "day", "message"}));
    EXPECT_EQ(rowText(0, InboxListModel::LabelRole), "TODAY");
    EXPECT_EQ(rowText(2, InboxListModel::LabelRole), "YESTERDAY");
    // The conversation of three with one unread: newest shown, counted, unread.
    EXPECT_EQ(rowText(3, InboxListModel::KeyRole), "me@x.test/3");
    EXPECT_EQ(inbox.model()->data(inbox.model()->index(3), InboxListModel::CountRole).toInt(), 3);
    EXPECT_TRUE(inbox.model()->data(inbox.model()->index(3), InboxListModel::UnreadRole).toBool());
    EXPECT_EQ(rowText(1, InboxListModel::DateRole), "9:00");
    EXPECT_EQ(inbox.compactTitle(), "me@x.test");
    EXPECT_EQ(inbox.listMode(), "list");
}

TEST_F(InboxViewModelTest, RowTextsFallBackForMissingSubjectAndName)
{
    StoredMessage bare = message("1");
    bare.subject.reset();
    bare.preview = "";
    bare.fromDisplay.reset();
    put(bare);
    restoreWith({me});
    attach();

    EXPECT_EQ(rowText(1, InboxListModel::SubjectRole), "(no subject)");
    EXPECT_EQ(rowText(1, InboxListModel::SenderRole), "friend@z.test");
    EXPECT_EQ(rowText(1, InboxListModel::PreviewRole), "");
}

TEST_F(InboxViewModelTest, CountsTheDraftsWhenTheyChangeNotOnEveryChangeOfTheList)
{
    put(message("1"));
    restoreWith({me});
    attach();
    ASSERT_EQ(inbox.draftCount(), 0);
    // Makes drafts that differ by id alone, so the two saves below add two drafts and do not
    // overwrite each other.
    const auto draft = [this](const QString& id) {
        return LocalDraft{.id = id, .accountId = me, .status = vocabulary::draftStatus::draft, .updatedAt = clock->now()};
    };

    // Stored behind the controller's back: a star changes the list, and the
    // drafts are not read for it.
    runTask(store->saveDraft(draft(QStringLiteral("d-1"))));
    runTask(controller->toggleStar(locate("1")->message));
    drainEvents();
    EXPECT_TRUE(locate("1")->message.isStarred);
    EXPECT_EQ(inbox.draftCount(), 0);

    runTask(controller->saveEditorDraft(draft(QStringLiteral("d-2"))));
    drainEvents();
    // The count is read from the store again, not raised by one: it now includes "d-1", which went
    // unnoticed before.
    EXPECT_EQ(inbox.draftCount(), 2);
}

TEST_F(InboxViewModelTest, ArchiveKeyClearsTheSelectionFirstAndUndoBringsTheMessageBack)
{
    put(message("1"));
    put(message("2", 5));
    restoreWith({me});
    attach();
    inbox.select("me@x.test/1");
    ASSERT_TRUE(inbox.hasSelection());
    // Message "2" is five minutes newer and takes row 1, so the selected message "1" is in row 2.
    ASSERT_TRUE(inbox.model()->data(inbox.model()->index(2), InboxListModel::SelectedRole).toBool());

    ASSERT_TRUE(inbox.handleKey(Qt::Key_E, Qt::NoModifier, "e", false));
    // The reader returns to the greeting before the archive completes.
    EXPECT_FALSE(inbox.hasSelection());
    drainEvents();
    EXPECT_EQ(locate("1")->folder, vocabulary::folder::archive);
    EXPECT_EQ(listedIds(), std::vector<QString>{"2"});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "Archived.");
    EXPECT_EQ(notices[0].actionLabel, "Undo");

    // Undo starts work of its own, so it needs its own drain before the folder is checked.
    notices[0].action();
    drainEvents();
    EXPECT_EQ(locate("1")->folder, vocabulary::folder::inbox);
    EXPECT_EQ(listedIds(), std::vector<QString>({"2", "1"}));
}

TEST_F(InboxViewModelTest, MessageKeysDoNothingWithoutASelectionOrWhileTyping)
{
    put(message("1"));
    restoreWith({me});
    attach();
    // False means that the key was not used: with no current or selected conversation there is
    // nothing to archive.
    EXPECT_FALSE(inbox.handleKey(Qt::Key_E, Qt::NoModifier, "e", false));
    inbox.select("me@x.test/1");
    // The last argument says that the user is typing in the search field, where Delete belongs to
    // the text. The same press with false moves the message to the trash below.
    EXPECT_FALSE(inbox.handleKey(Qt::Key_Delete, Qt::NoModifier, "", true));
    drainEvents();
    EXPECT_EQ(locate("1")->folder, vocabulary::folder::inbox);

    ASSERT_TRUE(inbox.handleKey(Qt::Key_Delete, Qt::NoModifier, "", false));
    drainEvents();
    EXPECT_EQ(locate("1")->folder, vocabulary::folder::trash);
}

TEST_F(InboxViewModelTest, CheckedConversationsGoTogetherWithOneUndoAndTheNextBecomesCurrent)
{
    // The offset grows with the number, so "4" is the newest and the list runs from "4" down to
    // "1".
    for (int i = 1; i <= 4; ++i)
        put(message(QString::number(i), i));
    restoreWith({me});
    attach();
    ASSERT_EQ(listedIds(), std::vector<QString>({"4", "3", "2", "1"}));

    // j to the first, x, J to extend over the second: two checked, the second current.
    for (const char* text : {"j", "x", "J"})
        ASSERT_TRUE(inbox.handleKey(0, Qt::NoModifier, QString::fromLatin1(text), false)) << text;
    // The key code passed was 0, so the typed text alone chose the actions.
    EXPECT_EQ(inbox.checkedKeys(), QStringList({"me@x.test/4", "me@x.test/3"}));
    EXPECT_EQ(inbox.currentKey(), "me@x.test/3");

    ASSERT_TRUE(inbox.handleKey(Qt::Key_E, Qt::NoModifier, "e", false));
    drainEvents();
    EXPECT_EQ(listedIds(), std::vector<QString>({"2", "1"}));
    // The checks go with the rows that left; otherwise the next action would still aim at the
    // archived conversations.
    EXPECT_TRUE(inbox.checkedKeys().isEmpty());
    // The current row "3" and its checked neighbour "4" have left, and "2", the next one down,
    // takes the place.
    EXPECT_EQ(inbox.currentKey(), "me@x.test/2");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "2 conversations archived.");

    // The one notice stands for the whole group, so a single action brings both conversations
    // back. The current row stays on "2", which the keys below act on.
    notices[0].action();
    drainEvents();
    EXPECT_EQ(listedIds(), std::vector<QString>({"4", "3", "2", "1"}));

    // Shift+I and Shift+U set the read flag, s stars, # trashes the current one.
    ASSERT_TRUE(inbox.handleKey(Qt::Key_I, Qt::ShiftModifier, "I", false));
    drainEvents();
    EXPECT_TRUE(locate("2")->message.isRead);
    ASSERT_TRUE(inbox.handleKey(Qt::Key_U, Qt::ShiftModifier, "U", false));
    // Pressed without a drain after Shift+U: the two changes to one message follow each other
    // closely and neither may undo the other.
    ASSERT_TRUE(inbox.handleKey(Qt::Key_S, Qt::NoModifier, "s", false));
    drainEvents();
    EXPECT_FALSE(locate("2")->message.isRead);
    EXPECT_TRUE(locate("2")->message.isStarred);
    ASSERT_TRUE(inbox.handleKey(Qt::Key_NumberSign, Qt::ShiftModifier, "#", false));
    drainEvents();
    EXPECT_EQ(locate("2")->folder, vocabulary::folder::trash);
    EXPECT_EQ(inbox.currentKey(), "me@x.test/1");
}

TEST_F(InboxViewModelTest, GThenALetterAsksForThatPage)
{
    put(message("1"));
    restoreWith({me});
    attach();
    QStringList pages;
    QObject::connect(&inbox, &InboxViewModel::pageRequested, [&](const QString& page) { pages << page; });
    // Traced through: "g d" asks for Drafts, "g x" uses up the prefix without a page, "s" is a
    // plain key again, and "g a" asks for Archive.
    for (const char* text : {"g", "d", "g", "x", "s", "g", "a"})
        inbox.handleKey(0, Qt::NoModifier, QString::fromLatin1(text), false);
    // "g x" is nothing, so the "s" after it stars rather than going to Starred.
    EXPECT_EQ(pages, QStringList({"/drafts", "/archive"}));
}

TEST_F(InboxViewModelTest, SwipingTheSelectedMessageAwayClearsTheReaderAndOthersKeepIt)
{
    put(message("1"));
    put(message("2", 5));
    restoreWith({me});
    attach();
    inbox.select("me@x.test/1");

    // Swiping a row other than the selected one must not close the message being read.
    inbox.swipe("me@x.test/2", "delete");
    EXPECT_TRUE(inbox.hasSelection());
    inbox.swipe("me@x.test/1", "archive");
    // Checked before the drain: the selection has to go at once, not when the archive is done.
    EXPECT_FALSE(inbox.hasSelection());
    drainEvents();
    EXPECT_EQ(locate("1")->folder, vocabulary::folder::archive);
    EXPECT_EQ(locate("2")->folder, vocabulary::folder::trash);
}

TEST_F(InboxViewModelTest, MenuActionsReachTheControllerAndLeaveTheSelection)
{
    StoredMessage read = message("1");
    read.isRead = true;
    put(read);
    restoreWith({me});
    attach();
    inbox.select("me@x.test/1");
    const QVariantList entries = inbox.menuEntries("me@x.test/1");
    // Twelve entries with the two dividers counted, which puts the read entry at index 7.
    ASSERT_EQ(entries.size(), 12);
    EXPECT_EQ(entries[7].toMap()["label"], "Mark as unread");

    // The value "read" switches the flag rather than setting it: this message was read, so it
    // becomes unread.
    inbox.chooseMenuEntry("me@x.test/1", "read");
    drainEvents();
    EXPECT_FALSE(locate("1")->message.isRead);
    inbox.chooseMenuEntry("me@x.test/1", "star");
    drainEvents();
    EXPECT_TRUE(locate("1")->message.isStarred);
    // Changing flags leaves the message in the list, so unlike archiving it keeps the reader open.
    EXPECT_TRUE(inbox.hasSelection());
    // Archiving from the menu is archiving from the keys: the reader lets go
    // of the message and the notice offers Undo.
    inbox.chooseMenuEntry("me@x.test/1", "archive");
    drainEvents();
    EXPECT_EQ(locate("1")->folder, vocabulary::folder::archive);
    EXPECT_FALSE(inbox.hasSelection());
    ASSERT_FALSE(notices.empty());
    // The newest notice is the one from the archive; taking the last entry does not depend on how
    // many were shown before.
    EXPECT_EQ(notices.back().actionLabel, "Undo");
    notices.back().action();
    drainEvents();
    EXPECT_EQ(locate("1")->folder, vocabulary::folder::inbox);
    // A row that left the list is no longer acted on.
    inbox.chooseMenuEntry("me@x.test/9", "delete");
    drainEvents();
    EXPECT_FALSE(locate("9"));
}

TEST_F(InboxViewModelTest, AnswerOpensTheComposerWithTheSeedOfTheFullMessage)
{
    put(message("1"));
    restoreWith({me});
    // The provider's copy is filed under the same remote id as the stored row. It carries the
    // message id that the reply has to name, which is checked through rfcInReplyTo.
    provider()->messages["1"] = MailMessage{.remoteId = "1",
                                            .fromAddress = "friend@z.test",
                                            .subject = QString("Lunch"),
                                            .plainText = QString("Are you free?"),
                                            .rfcMessageId = QString("<m1@z.test>")};
    attach();

    inbox.chooseMenuEntry("me@x.test/1", "replyAll");
    drainEvents();
    // The fixture's openComposer callback filled this list; the size is checked first because the
    // lines below read its first entry.
    ASSERT_EQ(composed.size(), 1u);
    EXPECT_EQ(composed[0].kind, DraftKind::replyAll);
    EXPECT_EQ(composed[0].to, std::vector<QString>{"friend@z.test"});
    EXPECT_EQ(composed[0].rfcInReplyTo, QString("<m1@z.test>"));
}

TEST_F(InboxViewModelTest, SnoozeMovesTheMessageOutOfTheList)
{
    put(message("1"));
    restoreWith({me});
    attach();
    const QVariantMap options = inbox.snoozeOptions();
    ASSERT_EQ(options["fixed"].toList().size(), 3);
    // The fixture's day is March 14, 2026, so the calendar opens on March, the month of the first
    // day on offer.
    EXPECT_EQ(options["firstYear"].toInt(), 2026);
    EXPECT_EQ(options["firstMonth"].toInt(), 3);
    EXPECT_EQ(inbox.snoozeMonthTitle(2026, 3), "March 2026");

    // The calendar offers tomorrow to a year ahead; other days are refused.
    struct Day {
        int year, month, day;
    };
    // Today, the day after the last one offered, and a date that does not exist. Each is also
    // passed to snoozeOnDay, which has to refuse by itself and not rely on the calendar having
    // hidden the day.
    for (const Day refused : {Day{2026, 3, 14}, Day{2027, 3, 15}, Day{2026, 2, 30}}) {
        EXPECT_FALSE(inbox.snoozeDayOffered(refused.year, refused.month, refused.day)) << refused.day;
        inbox.snoozeOnDay("me@x.test/1", refused.year, refused.month, refused.day);
    }
    drainEvents();
    EXPECT_EQ(locate("1")->folder, vocabulary::folder::inbox);
    // Both ends of the range are on offer: tomorrow and the same date next year.
    EXPECT_TRUE(inbox.snoozeDayOffered(2026, 3, 15));
    EXPECT_TRUE(inbox.snoozeDayOffered(2027, 3, 14));
    inbox.snoozeOnDay("me@x.test/1", 2026, 3, 20);
    drainEvents();
    EXPECT_EQ(locate("1")->folder, vocabulary::folder::snoozed);
    // A picked day wakes the message at 8:00 in the morning: it is due at 8:00 exactly and not yet
    // at 7:59.
    const auto due = runTask(store->dueSnoozes(me, QDateTime(QDate(2026, 3, 20), QTime(8, 0))));
    EXPECT_EQ(due, std::vector<QString>{"1"});
    EXPECT_TRUE(runTask(store->dueSnoozes(me, QDateTime(QDate(2026, 3, 20), QTime(7, 59)))).empty());
    EXPECT_TRUE(listedIds().empty());
    // The snoozed message was the only one, so the page changes to its empty state.
    EXPECT_EQ(inbox.listMode(), "empty");
    EXPECT_EQ(inbox.emptyText(), "Inbox zero.");
}

TEST_F(InboxViewModelTest, SearchShowsResultsOnlyForANonBlankQuery)
{
    put(message("1"));
    StoredMessage invoice = message("2", 5);
    invoice.subject = "Invoice March";
    put(invoice);
    restoreWith({me});
    attach();

    // A query of blanks counts as no search, so the separator and both messages stay.
    inbox.setSearchQuery("   ");
    drainEvents();
    EXPECT_EQ(rowKinds(), QStringList({"day", "message", "message"}));

    inbox.setSearchQuery("invoice");
    drainEvents();
    EXPECT_EQ(inbox.listMode(), "list");
    // Search results come without day separators, which is why the match is in row 0.
    EXPECT_EQ(rowKinds(), QStringList({"message"}));
    EXPECT_EQ(rowText(0, InboxListModel::KeyRole), "me@x.test/2");

    inbox.setSearchQuery("nothing-like-this");
    drainEvents();
    EXPECT_EQ(inbox.listMode(), "empty");
    // The empty text names the query here, where an empty inbox would say "Inbox zero."
    EXPECT_EQ(inbox.emptyText(), "Nothing matches \"nothing-like-this\".");
}

TEST_F(InboxViewModelTest, ConnectsAnImapAccountFromTheDialogsManualFields)
{
    attach();
    ImapSetupViewModel setup;
    // Built from the same fixture objects as the inbox, so an account connected through the dialog
    // shows up in the inbox without being passed on.
    setup.setServices(services());
    setup.setManual(true);
    // With no account yet the width of 1200 is not considered and the page asks to connect.
    EXPECT_EQ(inbox.layoutFor(1200, inbox.connected()), "connect");
    setup.connectAccount("  Ada@Example.TEST ", "secret ", " imap.example.test ", "", "");
    drainEvents();
    ASSERT_TRUE(inbox.connected());
    // The title has the address trimmed and in lower case, unlike the text that was typed.
    EXPECT_EQ(inbox.compactTitle(), "ada@example.test");
    EXPECT_EQ(inbox.layoutFor(720, inbox.connected()), "desktop");
    EXPECT_EQ(inbox.layoutFor(719, inbox.connected()), "compact");

    // Makes the next connection fail. Both view models must show the same message, and the account
    // connected before has to remain.
    accounts->connectFailure = "no route to host";
    setup.connectAccount("b@example.test", "x", "imap.example.test", "", "");
    drainEvents();
    EXPECT_EQ(inbox.error(), "Could not connect: no route to host");
    EXPECT_EQ(setup.stage(), "failed");
    EXPECT_EQ(setup.status(), "Could not connect: no route to host");
    EXPECT_EQ(inbox.compactTitle(), "ada@example.test");
}

TEST_F(InboxViewModelTest, CountsAndGreetingFollowTheMailState)
{
    StoredMessage waiting = message("1");
    waiting.screeningState = vocabulary::screening::pending;
    put(waiting);
    put(message("2"));
    restoreWith({me});
    attach();
    // The pending sender's message is counted for Screening and left out of the unread count, so
    // two messages give one of each.
    EXPECT_EQ(inbox.screeningCount(), 1);
    EXPECT_EQ(inbox.unreadCount(), 1);
    EXPECT_EQ(inbox.unreadTooltip(), "1 unread");
    EXPECT_EQ(inbox.greeting(), "Good morning, Me");
    EXPECT_EQ(inbox.greetingSubline(), "Inbox zero isn't far away.");

    inbox.markAllRead();
    drainEvents();
    // Marking as read clears the unread count but leaves the message listed; it takes the archive
    // below to empty the inbox.
    EXPECT_EQ(inbox.unreadHeader(), "all read");
    inbox.archive("me@x.test/2");
    drainEvents();
    // The message in Screening does not keep the list from being empty, but the text still points
    // to it.
    EXPECT_EQ(inbox.emptyText(), "Inbox zero. 1 sender waiting in Screening.");
}

}  // namespace
}  // namespace fenro
