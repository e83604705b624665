/*
 * Checks the plain value types behind the mailbox on objects built in place, with no store, server
 * or event loop. Messages and per-account counts feed MailState, whose lists come from the loaded
 * messages while its totals come from the counts, so the two may disagree. The copyWith tests fix
 * which fields survive a copy and which are replaced. The rest covers the defaults and key of a
 * stored message and the text names of enum values.
 */
#include "store/records/local_draft.h"
#include "mail/conversations/mail_state.h"
#include "store/queue/pending_operation.h"
#include "store/records/sender_rule.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

StoredMessage message(QString id, QString state, bool read)
{
    return StoredMessage{.accountId = "a@x.test", .remoteId = id, .isRead = read, .screeningState = state};
}

TEST(MailState, DerivedListsFollowScreeningStateAndKeepOrder)
{
    const MailState state{.messages = {message("1", "pending", false), message("2", "accepted", false),
                                       message("3", "blocked", false), message("4", "accepted", true),
                                       message("5", "pending", true)}};
    // Reduces a list to its remote ids, so one comparison checks both membership and order.
    auto ids = [](const std::vector<StoredMessage>& list) {
        std::vector<QString> result;
        for (const auto& m : list)
            result.push_back(m.remoteId);
        return result;
    };
    EXPECT_EQ(ids(state.inbox()), (std::vector<QString>{"2", "4"}));
    EXPECT_EQ(ids(state.screening()), (std::vector<QString>{"1", "5"}));
    // This state lists no accounts, so holding messages isn't enough to count as connected.
    EXPECT_FALSE(state.connected());
}

TEST(MailState, CountsAddUpTheStoresCountsOfEveryAccountWhateverIsLoaded)
{
    MailboxCounts first{.accountId = "a@x.test", .inboxTotal = 900, .inboxUnread = 300, .screening = 4};
    first.add("Projects", "accepted", 10, 2);
    MailboxCounts second{.accountId = "b@x.test", .inboxTotal = 5, .inboxUnread = 1, .screening = 0};
    // Pending mail outside INBOX leaves second.screening at 0, so the screening sum below stays 4
    // + 0.
    second.add("Projects", "pending", 3, 3);
    const MailState state{.messages = {message("1", "accepted", false)}, .counts = {first, second}};

    EXPECT_EQ(state.unreadCount(), 301);
    EXPECT_EQ(state.screeningCount(), 4);
    // Folder totals ignore the screening state: 10 accepted + 3 pending = 13, and 2 + 3 = 5
    // unread.
    EXPECT_EQ(state.folderCount("Projects"), (FolderCount{.folder = "Projects", .total = 13, .unread = 5}));
    // A folder no account has counted still yields an entry with the name asked for, so callers
    // needn't handle a missing one.
    EXPECT_EQ(state.folderCount("TRASH"), (FolderCount{.folder = "TRASH"}));
    EXPECT_EQ(MailState{}.unreadCount(), 0);
}

TEST(MailboxCounts, TheInboxCountsAcceptedMailAndScreeningCountsWhatWaits)
{
    MailboxCounts counts{.accountId = "a@x.test"};
    counts.add("INBOX", "accepted", 7, 3);
    counts.add("INBOX", "pending", 2, 2);
    counts.add("INBOX", "blocked", 1, 1);
    counts.add("ARCHIVE", "accepted", 4, 0);
    EXPECT_EQ(counts.inboxTotal, 7);
    EXPECT_EQ(counts.inboxUnread, 3);
    EXPECT_EQ(counts.screening, 2);
    EXPECT_EQ(counts.screeningUnread, 2);
    // INBOX takes in accepted, pending and blocked mail: 7 + 2 + 1 = 10, unread 3 + 2 + 1 = 6.
    // ARCHIVE comes first although it was added last.
    EXPECT_EQ(counts.folders, (std::vector<FolderCount>{{.folder = "ARCHIVE", .total = 4, .unread = 0},
                                                        {.folder = "INBOX", .total = 10, .unread = 6}}));
}

TEST(MailState, CopyKeepsUnsetFieldsAndAlwaysReplacesTheError)
{
    const MailState failed{.hasMore = true, .accounts = {"a@x.test"}, .syncing = true,
                           .error = QString("Could not connect: refused"), .newArrivals = 3};

    // An error lasts for one copy only; a caller that wants to keep it has to pass it again, as
    // the next copy does.
    const MailState withMessages = failed.copyWith({.messages = std::vector{message("1", "accepted", false)}});
    EXPECT_FALSE(withMessages.error.has_value());
    EXPECT_EQ(withMessages.accounts, failed.accounts);
    EXPECT_TRUE(withMessages.hasMore);
    EXPECT_TRUE(withMessages.syncing);
    EXPECT_EQ(withMessages.newArrivals, 3);
    EXPECT_EQ(withMessages.messages.size(), 1u);

    // A given false is a change, not an unset field, so syncing goes from true to false here.
    const MailState stillFailing = failed.copyWith({.syncing = false, .error = QString("offline")});
    EXPECT_EQ(stillFailing.error, QString("offline"));
    EXPECT_FALSE(stillFailing.syncing);
    EXPECT_TRUE(stillFailing.connected());
}

TEST(LocalDraft, CopyReplacesStatusAndTimeAndOnlyAGivenSendTime)
{
    const QDateTime created(QDate(2026, 3, 14), QTime(9, 0));
    const QDateTime due = created.addSecs(10);
    const LocalDraft outbox{.id = "d1", .accountId = "a@x.test", .to = {"b@y.test"}, .subject = QString("Hi"),
                            .status = "outbox", .kind = DraftKind::reply, .sendAfter = due, .updatedAt = created};

    const LocalDraft kept = outbox.copyWith("outbox", created.addSecs(5));
    EXPECT_EQ(kept.sendAfter, due);
    EXPECT_EQ(kept.updatedAt, created.addSecs(5));

    // An explicit nullopt clears the send time, whereas leaving the argument out, as above, keeps
    // it. The two calls must stay distinguishable.
    const LocalDraft undone = outbox.copyWith("draft", created.addSecs(6), std::nullopt);
    EXPECT_FALSE(undone.sendAfter.has_value());
    EXPECT_EQ(undone.status, "draft");
    EXPECT_EQ(undone.to, outbox.to);
    EXPECT_EQ(undone.kind, DraftKind::reply);
    EXPECT_EQ(undone.subject, outbox.subject);
}

TEST(StoredMessage, UnwrittenScreeningStateIsPendingAndKeyJoinsAccountAndRemoteId)
{
    const StoredMessage fresh{.accountId = "a@x.test", .remoteId = "42"};
    EXPECT_EQ(fresh.screeningState, "pending");
    EXPECT_EQ(fresh.key(), "a@x.test/42");
}

TEST(EnumNames, NamesRoundTripAndUnknownNamesAreRejected)
{
    // The name table sets the text, not the enumerator's spelling: delete is a C++ keyword and
    // can't be an enumerator.
    EXPECT_EQ(enumName(operationTypeNames, OperationType::deleteMessage), "delete");
    EXPECT_EQ(enumFromName(operationTypeNames, "delete"), OperationType::deleteMessage);
    EXPECT_EQ(enumFromName(draftKindNames, "replyAll"), DraftKind::replyAll);
    EXPECT_EQ(enumFromName(senderActionNames, "muteNotifications"), SenderAction::muteNotifications);
    // Matching is case-sensitive, so "ReplyAll" doesn't find "replyAll".
    EXPECT_FALSE(enumFromName(draftKindNames, "ReplyAll").has_value());
    EXPECT_FALSE(enumFromName(ruleTypeNames, "").has_value());
}

}  // namespace
}  // namespace fenro
