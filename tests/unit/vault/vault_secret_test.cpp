#include "services/vault/vault_secret.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

TEST(VaultSecret, WritesItsKeysInOrderWithoutTheEntryId)
{
    const VaultSecret secret{.key = "imap_config_ada@example.com",
                             .kind = "imap_config",
                             .account = "ada@example.com",
                             .providerType = "imap_smtp",
                             .secret = "{\"host\":\"imap.example.com\"}"};
    EXPECT_EQ(secret.toJson().dump(),
              R"({"v":1,"kind":"imap_config","account":"ada@example.com","providerType":"imap_smtp",)"
              R"("secret":"{\"host\":\"imap.example.com\"}"})");
    EXPECT_EQ(VaultSecret::fromJson(secret.key, secret.toJson()), secret);
}

TEST(VaultSecret, MissingMembersReadAsEmpty)
{
    const VaultSecret secret = VaultSecret::fromJson("ai_key_openai", nlohmann::ordered_json{{"v", 1}});
    EXPECT_EQ(secret, (VaultSecret{.key = "ai_key_openai"}));
}

}  // namespace
}  // namespace fenro
