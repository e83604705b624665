/*
 * Extends the message list's roles with a caution, the sender's domain and a label for blocking
 * that domain, each computed from the message's sender fields through the screening engine.
 */
#include "ui/screening/screening_card_model.h"

#include "mail/screening/screening_engine.h"

namespace fenro {
namespace {

// Stateless; one for the life of the process.
const ScreeningEngine& engine()
{
    static const ScreeningEngine instance;
    return instance;
}

}  // namespace

ScreeningCardModel::ScreeningCardModel(QObject* parent) : MessageListModel(parent)
{
    using M = StoredMessage;
    // One test serves all three roles. The caution depends on the display name and the address,
    // the other two on the address alone.
    const auto senderDiffers = differIn<M>(&M::fromDisplay, &M::fromAddress);
    roles_.add({
        {CautionRole, "caution", [](const M& m) { return cautionFor(m); }, senderDiffers},
        {DomainRole, "domain", [](const M& m) { return ScreeningEngine::domainOf(m.fromAddress); }, senderDiffers},
        {BlockDomainLabelRole, "blockDomainLabel",
         [](const M& m) { return QStringLiteral("Block ") + ScreeningEngine::domainOf(m.fromAddress); }, senderDiffers},
    });
}

QString ScreeningCardModel::cautionFor(const StoredMessage& message)
{
    const RiskFlags risk = engine().assessRisk(message.fromDisplay, message.fromAddress);
    // The order decides when several flags are set: mixedScript together with displayNameMismatch
    // gives the character-set text. A mixed script in the name alone gives the general one.
    if (risk.mixedScript)
        return QStringLiteral("Caution: this domain mixes character sets, a common impersonation trick.");
    if (risk.displayNameMismatch || risk.mixedScriptName)
        return QStringLiteral("Caution: this sender shows signs of impersonation.");
    return {};
}

}  // namespace fenro
