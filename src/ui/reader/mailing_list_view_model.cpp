/*
 * Offers to leave the mailing list a message came through, then to block its sender or archive the
 * sender's mail. startOver loads the membership; unsubscribe either finishes through leave or
 * stores a web page in page_, which waits for openPage or cancelPage. Both ways of leaving end in
 * left, and their failures in failed. text, canUnsubscribe and offersFollowUp read the same few
 * flags, so a step that changes one has to emit changed for the view to follow.
 */
#include "ui/reader/mailing_list_view_model.h"

#include "core/native/url_launcher.h"
#include "mail/controller/mail_controller.h"
#include "store/records/mail_vocabulary.h"

#include <QLocale>

#include <stdexcept>
#include <utility>

namespace fenro {

MailingListViewModel::MailingListViewModel(QObject* parent) : ShownMessageViewModel(parent) {}

void MailingListViewModel::setMessageKey(const QString& key)
{
    if (key == messageKey())
        return;
    // The key is split at its first slash, so the remote id may hold more of them: "a/b/c" gives
    // account "a" and id "b/c". A key without a slash, or with nothing before it, is ignored.
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return;
    if (!services().mail) {
        // Without the mail service nothing can be looked up; the key waits here for startOver.
        pendingKey_ = key;
        return;
    }
    work().runQuietly("mailing list message", findByKey(key.left(slash), key.mid(slash + 1)));
}

QCoro::Task<> MailingListViewModel::findByKey(QString accountId, QString remoteId)
{
    const auto found = co_await work().guard(services().mail->findMessage(accountId, remoteId));
    setMessage(messageVariant(found));
}

void MailingListViewModel::startOver()
{
    if (!pendingKey_.isEmpty() && services().mail) {
        // The pending key is emptied before the call, so the next startOver loads the message
        // instead of taking this branch again.
        setMessageKey(std::exchange(pendingKey_, QString()));
        return;
    }
    ++generation_;
    membership_.reset();
    page_.reset();
    busy_ = false;
    leftHere_ = false;
    followedUp_ = false;
    doneText_.clear();
    emit changed();
    if (shownMessage() && services().mail)
        work().runQuietly("mailing list", loadMembership(*shownMessage(), generation_));
}

QCoro::Task<> MailingListViewModel::loadMembership(StoredMessage message, int generation)
{
    const auto membership = co_await work().guard(services().mail->mailingListFor(message));
    // The message changed while this was loading, so the answer belongs to another one.
    if (generation != generation_)
        co_return;
    membership_ = membership;
    emit changed();
}

QString MailingListViewModel::text() const
{
    if (!membership_)
        return {};
    // The order of these checks decides what is shown: a finished step comes before a page waiting
    // for consent, that before a running request, and that before an earlier leaving date.
    if (!doneText_.isEmpty())
        return doneText_;
    if (page_)
        return QStringLiteral("This list is left on its web page. Open it in your browser?");
    if (busy_)
        return QStringLiteral("Leaving the list…");
    if (membership_->leftAt)
        return QStringLiteral("You left this list on %1.")
            .arg(QLocale::c().toString(membership_->leftAt->date(), QStringLiteral("d MMM yyyy")));
    return QStringLiteral("This message came through a mailing list.");
}

bool MailingListViewModel::canUnsubscribe() const
{
    return membership_ && !membership_->leftAt && !busy_ && !page_ && doneText_.isEmpty();
}

QString MailingListViewModel::pageAddress() const
{
    return page_ ? page_->toString(QUrl::FullyEncoded) : QString();
}

void MailingListViewModel::unsubscribe()
{
    if (!shownMessage() || !canUnsubscribe())
        return;
    busy_ = true;
    emit changed();
    work().run("unsubscribe", leave(*shownMessage()), [this](const QString& reason) { failed(reason); });
}

QCoro::Task<> MailingListViewModel::leave(StoredMessage message)
{
    const UnsubscribeResult result = co_await work().guard(services().mail->unsubscribe(message));
    busy_ = false;
    // A web page means the list has not been left yet. Storing it makes text ask the question and
    // turns canUnsubscribe off until the person decides.
    if (result.webPage) {
        page_ = result.webPage;
        emit changed();
        co_return;
    }
    left(result.way == UnsubscribeResult::Way::oneClick ? QStringLiteral("You left the list.")
                                                        : QStringLiteral("You left the list: the request went by mail."));
}

void MailingListViewModel::openPage()
{
    if (!shownMessage() || !page_)
        return;
    // Copied first, because the reset destroys the stored address. With page_ empty, a second call
    // returns early, and after a failure unsubscribe is possible again.
    const QUrl page = *page_;
    page_.reset();
    work().run("unsubscribe page", leaveByPage(*shownMessage(), page), [this](const QString& reason) { failed(reason); });
}

QCoro::Task<> MailingListViewModel::leaveByPage(StoredMessage message, QUrl page)
{
    if (!services().urlLauncher || !services().urlLauncher->open(page))
        throw std::runtime_error("No browser could open the list's page.");
    co_await work().guard(services().mail->noteListLeftByPage(message));
    left(QStringLiteral("The list's page is open in your browser."));
}

void MailingListViewModel::cancelPage()
{
    // Nothing has been sent to the page, so dropping it brings back the plain text and the
    // unsubscribe button.
    page_.reset();
    emit changed();
}

bool MailingListViewModel::offersFollowUp() const
{
    // leftHere_ stands in for leftAt after leaving in this session, since membership_ is not
    // loaded again. One follow-up ends the offer.
    return membership_ && (membership_->leftAt || leftHere_) && !followedUp_ && !busy_;
}

void MailingListViewModel::left(const QString& how)
{
    doneText_ = how;
    leftHere_ = true;
    emit changed();
}

void MailingListViewModel::failed(const QString& reason)
{
    busy_ = false;
    emit changed();
    work().notify({.text = QStringLiteral("Could not leave the list: ") + reason});
}

void MailingListViewModel::blockSender()
{
    if (shownMessage())
        work().run("block after unsubscribe", block(*shownMessage()), QStringLiteral("Could not block the sender: "));
}

QCoro::Task<> MailingListViewModel::block(StoredMessage message)
{
    co_await work().guard(services().mail->decide(message, false, false));
    // Set only once the decision has gone through, so a failure leaves the offer standing.
    followedUp_ = true;
    doneText_ = QStringLiteral("You left the list and blocked the sender.");
    emit changed();
}

void MailingListViewModel::archiveSenderMail()
{
    if (shownMessage())
        work().run("archive after unsubscribe", archiveFrom(*shownMessage()), QStringLiteral("Could not archive its mail: "));
}

QCoro::Task<> MailingListViewModel::archiveFrom(StoredMessage message)
{
    const std::vector<StoredMessage> inbox = co_await work().guard(services().mail->folderFor(vocabulary::folder::inbox));
    int archived = 0;
    for (const StoredMessage& other : inbox) {
        // The account is compared too, so mail from the same sender in another account's inbox
        // stays where it is.
        if (other.accountId == message.accountId && other.fromAddress == message.fromAddress) {
            // Messages are archived one after another; if one fails, those before it stay archived
            // and the closing text is not set.
            co_await work().guard(services().mail->archive(other));
            ++archived;
        }
    }
    followedUp_ = true;
    // One message gets its own wording; three give "3 of its messages".
    doneText_ = archived == 1 ? QStringLiteral("You left the list; its one message went to the archive.")
                              : QStringLiteral("You left the list; %1 of its messages went to the archive.").arg(archived);
    emit changed();
}

}  // namespace fenro
