/*
 * Checks two decisions behind the settings cards without building a card: how the vault card looks
 * for a given sync, busy and session state, and what clicking an intelligence tile leads to. Both
 * are static functions of their arguments, so each test is a plain table with no setup.
 */
#include "ui/settings/intelligence_card_view_model.h"
#include "ui/settings/vault_card_view_model.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

TEST(VaultCardLook, TextsAndButtonsFollowSyncSessionAndBusy)
{
    struct Case {
        bool syncOn;
        bool busy;
        bool signedIn;
        const char* title;
        const char* subtitleStart;
        bool actionsEnabled;
    };
    // The title follows sync alone. The session changes the subtitle only while sync is off. Busy
    // disables the buttons in both states; otherwise they need a session only to turn sync on, so
    // the last row, on but signed out, stays enabled.
    const std::vector<Case> cases{
        {false, false, false, "Multi-device sync is off", "Sign in first", false},
        {false, false, true, "Multi-device sync is off", "Back up your mailbox connections", true},
        {false, true, true, "Multi-device sync is off", "Back up your mailbox connections", false},
        {true, false, true, "Multi-device sync is on", "Mailbox connections and AI keys", true},
        {true, true, true, "Multi-device sync is on", "Mailbox connections and AI keys", false},
        {true, false, false, "Multi-device sync is on", "Mailbox connections and AI keys", true},
    };
    for (const Case& c : cases) {
        const auto look = VaultCardLook::of(c.syncOn, c.busy, c.signedIn);
        EXPECT_EQ(look.title, c.title);
        EXPECT_TRUE(look.subtitle.startsWith(c.subtitleStart)) << look.subtitle.toStdString();
        EXPECT_EQ(look.actionsEnabled, c.actionsEnabled) << c.syncOn << c.busy << c.signedIn;
    }
}

TEST(IntelligenceCard, TilesAskForWhatTheirModeIsMissing)
{
    using Outcome = IntelligenceCardViewModel::TileOutcome;
    struct Case {
        const char* mode;
        bool hasKey;
        bool hasLocalEndpoint;
        Outcome outcome;
    };
    // Each mode looks only at its own requirement. "personal" without a key asks for the key even
    // though a local endpoint exists, and "managed" switches with neither.
    const std::vector<Case> cases{
        {"managed", false, false, Outcome::switchMode},
        {"personal", false, true, Outcome::keyDialog},
        {"personal", true, false, Outcome::switchMode},
        {"local", true, false, Outcome::endpointDialog},
        {"local", false, true, Outcome::switchMode},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntelligenceCardViewModel::outcomeOf(c.mode, c.hasKey, c.hasLocalEndpoint), c.outcome) << c.mode;
}

}  // namespace
}  // namespace fenro
