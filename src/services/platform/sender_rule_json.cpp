/*
 * Builds the JSON object the platform takes for one sender rule; ordered_json keeps the members in
 * the order written here.
 */
#include "services/platform/sender_rule_json.h"

namespace fenro {

nlohmann::ordered_json senderRuleJson(const QString& accountId, const SenderRule& rule)
{
    return {
        {"account_ref", accountId.toStdString()},
        {"rule_type", enumName(ruleTypeNames, rule.type).toStdString()},
        {"normalized_value", rule.normalizedValue.toStdString()},
        {"action", rule.action == SenderAction::accept ? "accept" : "block"},
    };
}

}  // namespace fenro
