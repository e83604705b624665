#pragma once

#include "database.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace fenro::platform_server {

using Json = nlohmann::ordered_json;

struct User {
    std::int64_t id = 0;
    std::string publicId{};
    std::string email{};
    std::string name{};
    std::int64_t creditBalance = 0;
};

// Every record of the stand-in platform. Each query about a user's data is
// scoped to that user's id, so no request reaches another user's records.
// Safe to call from the server's threads: one connection, one lock.
class PlatformStore {
public:
    static constexpr int maxComposeActions = 10;
    // Signed-in devices kept per user; a new sign-in past it signs out the
    // oldest device.
    static constexpr int maxDevices = 20;
    static constexpr int maxVaultEntries = 200;
    static constexpr std::int64_t startingCredits = 100;

    explicit PlatformStore(const std::string& path);

    // False when the e-mail address is taken.
    bool addUser(const std::string& email, const std::string& name, const std::string& passwordHash);
    std::optional<std::pair<User, std::string>> userWithPasswordHash(const std::string& email);
    std::optional<User> user(std::int64_t userId);

    // Registers a signed-in device with the hash of its bearer token, valid
    // until `expiresAt` (seconds since the epoch).
    std::string addDevice(std::int64_t userId, const std::string& name, const std::string& platform,
                          const std::string& tokenHash, std::int64_t expiresAt);
    // The user of a device token that has not expired at `now`.
    std::optional<std::int64_t> userOfDeviceToken(const std::string& tokenHash, std::int64_t now);
    // Signs the device of this token out.
    void removeDevice(const std::string& tokenHash);

    Json composeActions(std::int64_t userId);
    // None when the user already has the maximum number of actions.
    std::optional<Json> addComposeAction(std::int64_t userId, const std::string& name, const std::string& instruction);

    void upsertSenderRule(std::int64_t userId, const Json& rule);
    Json senderRules(std::int64_t userId);

    // Creates the user's vault. An earlier vault and its entries, which were
    // sealed under another key, are replaced only when `replace` is set;
    // otherwise nothing changes and the answer is false.
    bool createVault(std::int64_t userId, const std::string& kcv, std::int64_t version, bool replace);
    Json vault(std::int64_t userId);
    void deleteVault(std::int64_t userId);
    enum class EntryStored { stored, noVault, limitReached };
    // A new entry past `maxVaultEntries` is refused; an existing one is replaced.
    EntryStored putVaultEntry(std::int64_t userId, const std::string& entryId, const std::string& blob);
    void deleteVaultEntry(std::int64_t userId, const std::string& entryId);

    // A token of the AI service for the device of `deviceTokenHash`, valid
    // until `expiresAt` while that device stays signed in; false when there
    // is no such device.
    bool addIntelligenceToken(const std::string& deviceTokenHash, const std::string& tokenHash, std::int64_t expiresAt);
    std::optional<std::int64_t> userOfIntelligenceToken(const std::string& tokenHash, std::int64_t now);
    // Takes `credits` from the balance; false when the balance is smaller.
    bool spendCredits(std::int64_t userId, std::int64_t credits);
    void refundCredits(std::int64_t userId, std::int64_t credits);

private:
    // Runs `work` (under the lock) as one write transaction, so that a check
    // and the write that depends on it see the same data even while another
    // process (add-user) writes to the file.
    template <typename Work>
    auto writeTransaction(Work work);

    std::mutex mutex_;
    Database database_;
};

}  // namespace fenro::platform_server
