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

ScreeningCardModel::ScreeningCardModel(QObject* parent) : MessageListModel(parent) {}

QVariant ScreeningCardModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const StoredMessage& message = at(index.row());
    switch (role) {
    case CautionRole:
        return cautionFor(message);
    case DomainRole:
        return ScreeningEngine::domainOf(message.fromAddress);
    case BlockDomainLabelRole:
        return QStringLiteral("Block ") + ScreeningEngine::domainOf(message.fromAddress);
    default:
        return MessageListModel::data(index, role);
    }
}

QList<int> ScreeningCardModel::changedRoles(const StoredMessage& before, const StoredMessage& after) const
{
    QList<int> roles = MessageListModel::changedRoles(before, after);
    if (!roles.isEmpty())
        roles << CautionRole << DomainRole << BlockDomainLabelRole;
    return roles;
}

QHash<int, QByteArray> ScreeningCardModel::roleNames() const
{
    auto names = MessageListModel::roleNames();
    names.insert(CautionRole, "caution");
    names.insert(DomainRole, "domain");
    names.insert(BlockDomainLabelRole, "blockDomainLabel");
    return names;
}

QString ScreeningCardModel::cautionFor(const StoredMessage& message)
{
    const RiskFlags risk = engine().assessRisk(message.fromDisplay, message.fromAddress);
    if (risk.mixedScript)
        return QStringLiteral("Caution: this domain mixes character sets, a common impersonation trick.");
    if (risk.displayNameMismatch || risk.mixedScriptName)
        return QStringLiteral("Caution: this sender shows signs of impersonation.");
    return {};
}

}  // namespace fenro
