/*
 * Works out which ways of leaving its list a message offers, uses one of them and records the
 * departure. Both unsubscribe and noteLeftByPage go through methodsOf, which turns the optional
 * answer of membershipOf into an exception. A one-click request is preferred over a mail, and a
 * web page is merely handed back, so the caller must call noteLeftByPage afterwards for that
 * departure to be stored.
 */
#include "mail/controller/mailing_lists.h"

#include "core/logging/log.h"
#include "core/text_exception.h"
#include "mail/provider/mail_provider.h"
#include "net/one_click_unsubscribe.h"
#include "parsers/mailto_link.h"
#include "store/contracts/mailing_list_store.h"

#include <QNetworkAccessManager>

namespace fenro {
namespace {

const QString defaultSubject = QStringLiteral("unsubscribe");

// Fills in what the link leaves blank: a link with just an address gives subject and text
// "unsubscribe", while one with the subject "leave 42" keeps it and gets the default text alone.
DraftMessage unsubscribeMail(const MailtoLink& link)
{
    return DraftMessage{
        .to = link.to,
        .cc = link.cc,
        .subject = link.subject.isEmpty() ? defaultSubject : link.subject,
        .text = link.body.isEmpty() ? defaultSubject : link.body,
    };
}

}  // namespace

MailingLists::MailingLists(StoreSource<MailingListStore> store, ProviderSource providers, std::shared_ptr<Clock> clock)
    : store_(std::move(store)), providers_(std::move(providers)), clock_(std::move(clock))
{
}

// Defined here because the header only forward-declares QNetworkAccessManager, and the unique_ptr
// needs the complete type to delete it.
MailingLists::~MailingLists() = default;

QCoro::Task<std::optional<ListMembership>> MailingLists::membershipOf(StoredMessage message)
{
    auto store = co_await store_();
    const auto headers = co_await store->mailingListOf(message.accountId, message.remoteId);
    const auto methods = headers ? unsubscribeMethods(*headers) : std::nullopt;
    if (!methods)
        co_return std::nullopt;
    // Looked up by list key, not by message, so leaving through one message shows on the others
    // with the same key.
    const std::optional<QDateTime> leftAt = co_await store->listLeftAt(message.accountId, methods->listKey);
    co_return ListMembership{.methods = *methods, .leftAt = leftAt};
}

// Takes a reference although it is a coroutine: the callers hold the message in their own frame
// and await the task at once, so it outlives the suspension.
QCoro::Task<UnsubscribeMethods> MailingLists::methodsOf(const StoredMessage& message)
{
    const auto membership = co_await membershipOf(message);
    if (!membership)
        throw TextException(QStringLiteral("This message names no way to leave its list."));
    co_return membership->methods;
}

QCoro::Task<UnsubscribeResult> MailingLists::unsubscribe(StoredMessage message)
{
    const UnsubscribeMethods methods = co_await methodsOf(message);
    UnsubscribeResult result;
    if (methods.oneClick) {
        // A failed request raises here: there is no fallback to mail, and the list is not noted as
        // left.
        co_await postOneClickUnsubscribe(network(), *methods.oneClick);
        result.way = UnsubscribeResult::Way::oneClick;
    } else if (methods.mailto) {
        co_await sendUnsubscribeMail(message, *methods.mailto);
        result.way = UnsubscribeResult::Way::mail;
    } else {
        // Returns before the store is touched, since nothing has been left yet at this point.
        co_return UnsubscribeResult{.way = UnsubscribeResult::Way::webPage, .webPage = methods.web};
    }
    qCInfo(logLists) << "left a mailing list by"
                     << (result.way == UnsubscribeResult::Way::oneClick ? "one click" : "mail");
    auto store = co_await store_();
    co_await store->noteListLeft(message.accountId, methods.listKey, clock_->now());
    co_return result;
}

QCoro::Task<> MailingLists::noteLeftByPage(StoredMessage message)
{
    const UnsubscribeMethods methods = co_await methodsOf(message);
    auto store = co_await store_();
    co_await store->noteListLeft(message.accountId, methods.listKey, clock_->now());
}

QCoro::Task<> MailingLists::sendUnsubscribeMail(const StoredMessage& message, const QUrl& mailto)
{
    // Fully encoded, so that an escaped "&" inside a subject (%26) still differs from the "&"
    // between two fields when the link is parsed.
    const auto link = parseMailtoLink(mailto.toString(QUrl::FullyEncoded));
    // A link with cc addresses but no main recipient is refused too.
    if (!link || link->to.empty())
        throw TextException(QStringLiteral("The list's unsubscribe address is not a usable mail address."));
    auto provider = co_await providers_(message.accountId);
    co_await provider->send(unsubscribeMail(*link));
}

QNetworkAccessManager& MailingLists::network()
{
    // Created on first use and then kept, so the returned reference stays valid as long as this
    // object.
    if (!network_)
        network_ = std::make_unique<QNetworkAccessManager>();
    return *network_;
}

}  // namespace fenro
