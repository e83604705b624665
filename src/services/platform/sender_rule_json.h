#pragma once

#include "store/records/sender_rule.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace fenro {

// The platform's form of a decided sender rule: "account_ref", "rule_type",
// "normalized_value" and "action" ("accept", or "block" for anything else).
nlohmann::ordered_json senderRuleJson(const QString& accountId, const SenderRule& rule);

}  // namespace fenro
