/*
 * Drives ConversationViewModel and QuickReplyViewModel with the store, provider and launcher of
 * InboxFixture. A test stores its messages first, then hands the view model its services and a
 * message; loading and sending go on as events, so drainEvents has to run before their results are
 * checked. holdNext keeps a provider call unanswered until releaseHeld, which lets a test act
 * while something is still under way. Outcomes are read from the sections model, the opened files,
 * the sent mail and the notices.
 */
#include "ui/reader/conversation_view_model.h"
#include "ui/reader/quick_reply_view_model.h"
#include "support/checked_model.h"
#include "support/qt_printers.h"
#include "unit/inbox/inbox_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::drainEvents;
using test::runTask;

class ConversationViewModelTest : public testing::Test, protected test::InboxFixture {
protected:
    // Each member gets the same thread id, so the messages one test stores this way form one
    // conversation; a larger minutes makes a newer message.
    StoredMessage inThread(const QString& remoteId, int minutes)
    {
        StoredMessage member = message(remoteId, minutes);
        member.threadId = "t";
        return put(member);
    }

    // Services go in before the message, so that they are there when loading starts, and the
    // thread must be stored beforehand. A provider call on hold is still unanswered when this
    // returns.
    void open(const StoredMessage& shown)
    {
        view.setServices(services());
        view.setMessage(QVariant::fromValue(shown));
        drainEvents();
    }

    QVariant section(int row, ThreadSectionModel::Role role)
    {
        return view.sections()->data(view.sections()->index(row), role);
    }

    ConversationViewModel view;
};

TEST_F(ConversationViewModelTest, AMessageInTheTrashIsMarkedSoInItsConversation)
{
    restoreWith({me});
    inThread("1", 0);
    inThread("2", 5);
    const StoredMessage newest = inThread("3", 10);
    runTask(store->setFolder(me, "2", vocabulary::folder::trash));

    open(newest);

    // The trashed message still counts and keeps its place in the middle; only its mark differs.
    ASSERT_EQ(view.sections()->rowCount(), 3);
    EXPECT_FALSE(section(0, ThreadSectionModel::InTrashRole).toBool());
    EXPECT_TRUE(section(1, ThreadSectionModel::InTrashRole).toBool());
    EXPECT_FALSE(section(2, ThreadSectionModel::InTrashRole).toBool());
}

TEST_F(ConversationViewModelTest, ThreeMessagesShowSectionsWithOnlyTheNewestExpandedAndAllRead)
{
    restoreWith({me});
    inThread("1", 0);
    inThread("2", 5);
    const StoredMessage newest = inThread("3", 10);
    // This is the only body stored. The other sections have to do without one, which the preview
    // checks below rely on.
    runTask(store->saveBody(me, "3", QString("newest text"), std::nullopt));

    // As the inbox opens a conversation: by its newest message.
    open(newest);

    ASSERT_FALSE(view.loading());
    EXPECT_FALSE(view.single());
    EXPECT_EQ(view.countText(), "3 messages");
    EXPECT_EQ(view.heading(), "Subject 3");
    EXPECT_EQ(view.sections()->rowCount(), 3);
    EXPECT_FALSE(section(0, ThreadSectionModel::ExpandedRole).toBool());
    EXPECT_FALSE(section(1, ThreadSectionModel::ExpandedRole).toBool());
    EXPECT_TRUE(section(2, ThreadSectionModel::ExpandedRole).toBool());
    EXPECT_EQ(section(2, ThreadSectionModel::BodyTextRole).toString(), "newest text");
    // Only the newest body was asked for, yet opening the conversation read all of it.
    for (const char* id : {"1", "2", "3"})
        EXPECT_TRUE(locate(id)->message.isRead) << id;

    view.toggle(0);
    drainEvents();
    EXPECT_TRUE(section(0, ThreadSectionModel::ExpandedRole).toBool());
    // Offline: the body falls back to the preview.
    EXPECT_EQ(section(0, ThreadSectionModel::BodyTextRole).toString(), "Preview of 1");
    // No events are drained here: closing works at once, and the text already loaded stays in the
    // section.
    view.toggle(0);
    EXPECT_FALSE(section(0, ThreadSectionModel::ExpandedRole).toBool());
    EXPECT_EQ(section(0, ThreadSectionModel::BodyTextRole).toString(), "Preview of 1");
}

TEST_F(ConversationViewModelTest, ASectionThatOpensNamesTheRolesItChangesAndPassesTheModelTester)
{
    restoreWith({me});
    inThread("1", 0);
    const StoredMessage newest = inThread("2", 5);
    // Wraps the model before open, so that loading is checked too, while the spy comes after it
    // and records only what toggle causes.
    const test::CheckedModel checked(view.sections());
    open(newest);
    QSignalSpy changed(view.sections(), &QAbstractItemModel::dataChanged);

    view.toggle(0);
    drainEvents();

    QList<int> roles;
    // The arguments of dataChanged are the first index, the last index and the roles. An empty
    // list of roles means in Qt that any role may have changed, which would make views refresh
    // everything.
    for (const QList<QVariant>& signal : changed) {
        EXPECT_EQ(signal[0].toModelIndex().row(), 0);
        EXPECT_FALSE(signal[2].value<QList<int>>().isEmpty()) << "a change names its roles";
        roles += signal[2].value<QList<int>>();
    }
    EXPECT_TRUE(roles.contains(ThreadSectionModel::ExpandedRole));
    EXPECT_TRUE(roles.contains(ThreadSectionModel::BodyTextRole));
    EXPECT_FALSE(roles.contains(ThreadSectionModel::SenderRole)) << "only what changed is named";
    EXPECT_TRUE(test::CheckedModel::reports().isEmpty()) << test::CheckedModel::reports().join('\n').toStdString();
}

TEST_F(ConversationViewModelTest, ReplyAnswersTheNewestMessageEvenFromAnOlderSelection)
{
    restoreWith({me});
    const StoredMessage first = inThread("1", 0);
    inThread("2", 5);
    // The conversation is opened from the older of the two, yet the reply must be tied to the
    // newer.
    open(first);

    view.answer("reply");
    drainEvents();
    ASSERT_EQ(composed.size(), 1u);
    EXPECT_EQ(composed[0].inReplyTo, QString("2"));
}

TEST_F(ConversationViewModelTest, AMessageWithoutThreadIsASingleReader)
{
    restoreWith({me});
    open(put(message("1")));
    EXPECT_TRUE(view.single());
    ASSERT_EQ(view.sections()->rowCount(), 1);
    EXPECT_TRUE(section(0, ThreadSectionModel::ExpandedRole).toBool());
}

TEST_F(ConversationViewModelTest, SelectingAnotherMessageDropsTheEarlierBody)
{
    restoreWith({me});
    const StoredMessage slow = put(message("1"));
    const StoredMessage other = put(message("2"));
    // Holds the answer for message 1 until message 2 is shown. When it then arrives late, it must
    // not end up in the new section.
    provider()->holdNext("fetchMessage");
    open(slow);
    view.setMessage(QVariant::fromValue(other));
    drainEvents();
    provider()->releaseHeld();
    drainEvents();
    ASSERT_EQ(view.sections()->rowCount(), 1);
    EXPECT_EQ(section(0, ThreadSectionModel::KeyRole).toString(), "me@x.test/2");
    EXPECT_EQ(section(0, ThreadSectionModel::BodyTextRole).toString(), "Preview of 2");
}

TEST_F(ConversationViewModelTest, AttachmentsOpenOnceThroughTheLauncherAndReportFailures)
{
    restoreWith({me});
    const StoredMessage shown = put(message("1"));
    runTask(store->saveAttachments(me, "1",
                                   {{.id = "a", .filename = "report.pdf", .size = 1536},
                                    {.id = "b", .filename = "empty.txt", .size = 0},
                                    {.id = "c", .filename = "gone.zip", .size = 1048576}}));
    // Only a and b get content; c has a record in the store but nothing at the provider, so its
    // download fails.
    provider()->attachments["1/a"] = "pdf bytes";
    provider()->attachments["1/b"] = "";
    open(shown);

    const QVariantList chips = section(0, ThreadSectionModel::AttachmentsRole).toList();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0].toMap()["size"], "2KB");
    EXPECT_EQ(chips[1].toMap()["size"], "");
    EXPECT_EQ(chips[2].toMap()["size"], "1.0MB");

    provider()->holdNext("downloadAttachment");
    view.openAttachment(0, "a");
    // The first download is still on hold, so this second request must not lead to another
    // opening; the launcher sees one file in the end.
    view.openAttachment(0, "a");
    EXPECT_TRUE(section(0, ThreadSectionModel::AttachmentsRole).toList()[0].toMap()["opening"].toBool());
    provider()->releaseHeld();
    drainEvents();
    ASSERT_EQ(launcher->opened.size(), 1);
    EXPECT_TRUE(launcher->opened[0].isLocalFile());
    EXPECT_TRUE(launcher->opened[0].toLocalFile().endsWith("/report.pdf"));
    EXPECT_FALSE(section(0, ThreadSectionModel::AttachmentsRole).toList()[0].toMap()["opening"].toBool());

    // The launcher now refuses: the file is saved all the same, and a notice says where.
    launcher->answer = false;
    view.openAttachment(0, "b");
    drainEvents();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].text.startsWith("Saved to /"));
    EXPECT_TRUE(notices[0].text.endsWith("/empty.txt"));

    view.openAttachment(0, "c");
    drainEvents();
    EXPECT_EQ(noticeTexts().last(), "Could not download gone.zip.");
}

// Programs and scripts, by name or by content, are saved but never handed to
// the desktop to open; documents are.
TEST_F(ConversationViewModelTest, ProgramsAndScriptsAreSavedButNotOpened)
{
    // A bad name or bad content is enough by itself. The jar's name holds a right-to-left override
    // that makes it read as though it ended in pdf, the third row is an ELF program named
    // report.pdf, and the fourth is a script by its leading #!. Extensions are compared without
    // case, as clean-up.SH shows. The last two rows use the same names with harmless content.
    const struct {
        const char* filename;
        QByteArray content;
        bool opens;
    } cases[] = {
        {"setup.exe", "MZ\x90\x00\x03", false},
        {"invoice\u202Efdp.jar", "PK\x03\x04", false},
        {"report.pdf", QByteArray("\x7f" "ELF\x02\x01\x01\x00", 8) + QByteArray(56, '\0'), false},
        {"notes.txt", "#!/bin/sh\nrm -rf ~\n", false},
        {"clean-up.SH", "echo hi\n", false},
        {"Start.desktop", "[Desktop Entry]\nExec=sh\n", false},
        {"report.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", true},
        {"notes.txt", "Dear all,\nsee you.\n", true},
    };
    restoreWith({me});
    const StoredMessage shown = put(message("1"));
    std::vector<MailAttachment> attachments;
    // The index serves as the attachment id, so each case can be opened by its number below.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QString id = QString::number(i);
        attachments.push_back({.id = id, .filename = QString::fromUtf8(cases[i].filename)});
        provider()->attachments["1/" + id] = cases[i].content;
    }
    runTask(store->saveAttachments(me, "1", attachments));
    open(shown);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Cleared for each case so that the count is its own; notices pile up instead, so the last
        // one is read.
        launcher->opened.clear();
        view.openAttachment(0, QString::number(i));
        drainEvents();
        EXPECT_EQ(launcher->opened.size(), cases[i].opens ? 1u : 0u) << cases[i].filename;
        if (!cases[i].opens) {
            EXPECT_TRUE(noticeTexts().last().endsWith("Programs and scripts from mail are not opened."))
                << cases[i].filename;
        }
    }
}

class QuickReplyTest : public testing::Test, protected test::InboxFixture {
protected:
    void SetUp() override
    {
        restoreWith({me});
        StoredMessage shown = message("1");
        // The hint in the empty field names the sender by this.
        shown.fromDisplay = "Friend";
        bar.setServices(services());
        bar.setMessage(QVariant::fromValue(put(shown)));
    }

    QuickReplyViewModel bar;
};

TEST_F(QuickReplyTest, BlankTextSendsNothingAndStaysInTheField)
{
    EXPECT_EQ(bar.hint(), "Reply to Friend…");
    bar.setText("  \n ");
    bar.send();
    drainEvents();
    EXPECT_FALSE(bar.sending());
    EXPECT_EQ(bar.text(), "  \n ");
    EXPECT_TRUE(provider()->sent.empty());
    EXPECT_TRUE(notices.empty());
}

TEST_F(QuickReplyTest, SendsOnceAtOnceAndEmptiesTheField)
{
    // Leaves the message's fetch unanswered so that the first reply is still under way when send
    // is called again.
    provider()->holdNext("fetchMessage");
    bar.setText("  Sounds good  ");
    bar.send();
    EXPECT_TRUE(bar.sending());
    // One reply at a time.
    bar.send();
    provider()->releaseHeld();
    drainEvents();
    ASSERT_EQ(provider()->sent.size(), 1u);
    EXPECT_EQ(bar.text(), "");
    EXPECT_FALSE(bar.sending());
    EXPECT_EQ(noticeTexts(), QStringList({"Reply sent."}));
}

TEST_F(QuickReplyTest, OfflineReplyWaitsInTheOutbox)
{
    provider()->failing.insert("send");
    bar.setText("Later then");
    bar.send();
    drainEvents();
    // The field may empty although sending failed, because the text is kept in the draft checked
    // below.
    EXPECT_EQ(bar.text(), "");
    EXPECT_EQ(noticeTexts(), QStringList({"No connection. Saved to Outbox; it will send automatically."}));
    const auto drafts = runTask(controller->allDrafts());
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].status, "outbox");
    EXPECT_TRUE(drafts[0].body.startsWith("Later then\n\n"));
    // No body is stored for this message, so the quote is made from its preview.
    EXPECT_TRUE(drafts[0].body.contains("> Preview of 1"));
    EXPECT_EQ(drafts[0].to, std::vector<QString>{"friend@z.test"});
}

}  // namespace
}  // namespace fenro
