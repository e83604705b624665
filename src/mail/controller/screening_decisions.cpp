/*
 * Turns a yes or no on a message's sender into a stored rule and a screening state on that
 * message, and takes both back on undo. The order in decide is fixed: rule, message flags, list
 * reload, then the listener. Each step is awaited before the next, so a failure in one skips all
 * that follow, and the list is read again only after the writes it has to show.
 */
#include "mail/controller/screening_decisions.h"

#include "store/records/mail_vocabulary.h"
#include "store/contracts/message_store.h"
#include "mail/screening/screening_engine.h"

namespace fenro {
namespace {

SenderRule ruleFor(const StoredMessage& message, bool accept, bool wholeDomain)
{
    return SenderRule{
        .type = wholeDomain ? RuleType::domain : RuleType::address,
        .normalizedValue = wholeDomain ? ScreeningEngine::domainOf(message.fromAddress)
                                       : ScreeningEngine::normalizeAddress(message.fromAddress),
        .action = accept ? SenderAction::accept : SenderAction::block,
        .priority = 0,
    };
}

}  // namespace

ScreeningDecisions::ScreeningDecisions(StoreSource<MessageStore> store, ListUpdates list, RuleDecided ruleDecided)
    : store_(std::move(store)), list_(std::move(list)), ruleDecided_(std::move(ruleDecided))
{
}

QCoro::Task<SenderRule> ScreeningDecisions::decide(StoredMessage message, bool accept, bool wholeDomain)
{
    // Built even when it will not be saved, since the caller gets a rule back in either case.
    const SenderRule rule = ruleFor(message, accept, wholeDomain);
    // A sender that names no one decides this message only: a rule for it
    // would let every other such message through.
    const bool makesRule = ScreeningEngine::isUsableSender(message.fromAddress);
    auto store = co_await store_();
    if (makesRule)
        co_await store->saveSenderRule(message.accountId, rule);
    // Names only the screening state; the other fields keep their defaults.
    const MessageFlagChanges decided{.screeningState =
                                         accept ? vocabulary::screening::accepted : vocabulary::screening::blocked};
    co_await store->setMessageFlags(message.accountId, message.remoteId, decided);
    co_await list_.reload();
    // The listener may be an empty function, and calling that would throw. It hears only of rules
    // that were saved.
    if (makesRule && ruleDecided_)
        ruleDecided_(message.accountId, rule);
    co_return SenderRule(rule);
}

QCoro::Task<> ScreeningDecisions::undo(StoredMessage message, SenderRule rule)
{
    auto store = co_await store_();
    // The rule is matched by the value passed in, so callers hand back what decide returned. The
    // listener is not told of an undo.
    co_await store->deleteSenderRule(message.accountId, rule);
    const MessageFlagChanges pending{.screeningState = vocabulary::screening::pending};
    co_await store->setMessageFlags(message.accountId, message.remoteId, pending);
    co_await list_.reload();
}

}  // namespace fenro
