#pragma once

#include "core/enum_names.h"

#include <QString>

namespace fenro {

enum class RuleType { address, domain };

enum class SenderAction { accept, block, screen, markSpam, muteNotifications, allowNotifications };

// What the screening engine decides for one sender.
enum class SenderDecision { accept, block, screen };

inline constexpr EnumNameTable<RuleType, 2> ruleTypeNames{{
    {RuleType::address, "address"},
    {RuleType::domain, "domain"},
}};

inline constexpr EnumNameTable<SenderAction, 6> senderActionNames{{
    {SenderAction::accept, "accept"},
    {SenderAction::block, "block"},
    {SenderAction::screen, "screen"},
    {SenderAction::markSpam, "markSpam"},
    {SenderAction::muteNotifications, "muteNotifications"},
    {SenderAction::allowNotifications, "allowNotifications"},
}};

// A screening rule. Rules made by the user's own decisions have priority 0.
struct SenderRule {
    RuleType type = RuleType::address;
    QString normalizedValue{};
    SenderAction action = SenderAction::screen;
    int priority = 0;

    bool operator==(const SenderRule&) const = default;
};

}  // namespace fenro
