/*
 * Checks the platform's account answer and copies out the few values the application shows. Any
 * missing or mistyped member raises before an overview exists.
 */
#include "services/platform/platform_records.h"

#include "parsers/format_exception.h"
#include "parsers/json_fields.h"

namespace fenro {

AccountOverview AccountOverview::fromJson(const nlohmann::ordered_json& data)
{
    const json::Json& user = json::requiredObject(data, "user");
    const json::Json& plan = json::requiredObject(data, "plan");
    const json::Json& ai = json::requiredObject(data, "ai");
    // Presence checks only: these values are not kept.
    json::requiredText(user, "public_id");
    json::requiredText(plan, "key");
    // Entitlements are checked but not kept either; one that is not a string rejects the whole
    // answer.
    for (const json::Json& entitlement : json::requiredList(ai, "entitlements")) {
        if (!entitlement.is_string())
            throw FormatException(QStringLiteral("An AI entitlement is not a text."));
    }
    return {
        .name = json::requiredText(user, "name"),
        .email = json::requiredText(user, "email"),
        .planName = json::requiredText(plan, "name"),
        .creditBalance = json::truncatedInteger(json::requiredNumber(ai, "credit_balance")),
    };
}

}  // namespace fenro
