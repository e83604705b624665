/*
 * Moves messages between the inbox and the snoozed folder, keeping the folder and the wake time as
 * two separate store writes. snooze only hides the one row, while unsnooze and wakeDue reload the
 * list because a message has to appear in it.
 */
#include "mail/controller/snoozes.h"

#include "store/records/mail_vocabulary.h"
#include "store/contracts/message_store.h"

namespace fenro {

Snoozes::Snoozes(StoreSource<MessageStore> store, std::shared_ptr<Clock> clock, ListUpdates list)
    : store_(std::move(store)), clock_(std::move(clock)), list_(std::move(list))
{
}

QCoro::Task<> Snoozes::snooze(StoredMessage message, QDateTime until)
{
    auto store = co_await store_();
    co_await store->setFolder(message.accountId, message.remoteId, vocabulary::folder::snoozed);
    co_await store->setSnooze(message.accountId, message.remoteId, until);
    // Reached only when both writes succeeded, so a failed snooze leaves the message in the list.
    list_.hide(message.accountId, message.remoteId);
}

QCoro::Task<> Snoozes::unsnooze(StoredMessage message)
{
    auto store = co_await store_();
    co_await store->setFolder(message.accountId, message.remoteId, vocabulary::folder::inbox);
    co_await store->clearSnooze(message.accountId, message.remoteId);
    co_await list_.reload();
}

QCoro::Task<> Snoozes::wakeDue(std::vector<QString> accountIds)
{
    auto store = co_await store_();
    bool woke = false;
    for (const QString& accountId : accountIds) {
        const auto due = co_await store->dueSnoozes(accountId, clock_->now());
        for (const QString& remoteId : due) {
            // The folder goes first: if this write fails, the snooze is still stored and the
            // message does not lose its wake time while hidden.
            co_await store->setFolder(accountId, remoteId, vocabulary::folder::inbox);
            co_await store->clearSnooze(accountId, remoteId);
            woke = true;
        }
    }
    // One reload serves all accounts, however many messages woke, and none is made when nothing
    // was due.
    if (woke)
        co_await list_.reload();
}

}  // namespace fenro
