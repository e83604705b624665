#pragma once

#include "core/async/clock.h"
#include "parsers/mailing_list.h"
#include "store/queries/mail_sources.h"
#include "store/records/stored_message.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace fenro {

class MailingListStore;

// What the screens need to offer leaving the list a message came through.
struct ListMembership {
    UnsubscribeMethods methods{};
    // When the user left the list, from this message or another of it.
    std::optional<QDateTime> leftAt{};

    bool operator==(const ListMembership&) const = default;
};

// How a list was left, or, for a list that offers only a web page, the page
// to open once the person has confirmed it.
struct UnsubscribeResult {
    enum class Way { oneClick, mail, webPage };
    Way way = Way::oneClick;
    std::optional<QUrl> webPage{};

    bool operator==(const UnsubscribeResult&) const = default;
};

// Leaving mailing lists. Nothing is sent or opened but on the person's
// request: one click sends the list's one POST (RFC 8058), else a message to
// the list's mailto: address from the account that received the list; a
// list that offers only a web page is left by opening it, which the caller
// does after asking. A list left is remembered by its key, so that later
// mail of it can say so.
class MailingLists {
public:
    MailingLists(StoreSource<MailingListStore> store, ProviderSource providers, std::shared_ptr<Clock> clock);
    ~MailingLists();

    QCoro::Task<std::optional<ListMembership>> membershipOf(StoredMessage message);
    // Raises when the message came through no list that can be left, and any
    // failure of the request or of sending.
    QCoro::Task<UnsubscribeResult> unsubscribe(StoredMessage message);
    // Remembers that the person left the message's list through its page.
    QCoro::Task<> noteLeftByPage(StoredMessage message);

private:
    QCoro::Task<UnsubscribeMethods> methodsOf(const StoredMessage& message);
    QCoro::Task<> sendUnsubscribeMail(const StoredMessage& message, const QUrl& mailto);
    QNetworkAccessManager& network();

    StoreSource<MailingListStore> store_;
    ProviderSource providers_;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

}  // namespace fenro
