/*
 * Keeps the platform's users, devices, writing actions, sender rules, vaults and AI tokens in one
 * SQLite database. All methods share one connection and take `mutex_` first, so calls from several
 * request threads run one after another. Work that reads before it writes, or writes more than
 * once, goes through writeTransaction; single statements run directly under the lock. Tokens
 * arrive already hashed, and expiry times are Unix seconds that the caller compares against its
 * own `now`.
 */
#include "platform_store.h"

#include "credentials.h"

namespace fenro::platform_server {

namespace {

// IF NOT EXISTS leaves an existing table untouched, so a column added here does not reach older
// databases; each needs a step like addTokenExpiry as well. Entries of a vault refer to the user,
// not to the vault row, so removing a vault has to delete them explicitly.
const char* const schema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  public_id TEXT NOT NULL UNIQUE,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  credit_balance INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS devices (
  id INTEGER PRIMARY KEY,
  public_id TEXT NOT NULL UNIQUE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  platform TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  expires_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS compose_actions (
  id INTEGER PRIMARY KEY,
  public_id TEXT NOT NULL UNIQUE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  instruction TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sender_rules (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  account_ref TEXT NOT NULL,
  rule_type TEXT NOT NULL,
  normalized_value TEXT NOT NULL,
  action TEXT NOT NULL,
  PRIMARY KEY (user_id, account_ref, rule_type, normalized_value)
);
CREATE TABLE IF NOT EXISTS vaults (
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  kcv TEXT NOT NULL,
  version INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS vault_entries (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  entry_id TEXT NOT NULL,
  blob TEXT NOT NULL,
  UNIQUE (user_id, entry_id)
);
CREATE TABLE IF NOT EXISTS intelligence_tokens (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  device_id INTEGER REFERENCES devices(id) ON DELETE CASCADE
);
)sql";

// Databases made before tokens expired lack the column; their tokens count
// as expired, so those devices sign in again.
void addTokenExpiry(Database& database)
{
    // SQLite has no "add column if missing", so the table's own description is asked first, which
    // makes the step harmless at every start. A NOT NULL column can only be added with a default,
    // and 0 lies before any current time.
    if (!Statement(database, "SELECT 1 FROM pragma_table_info('devices') WHERE name = 'expires_at'").step())
        database.execute("ALTER TABLE devices ADD COLUMN expires_at INTEGER NOT NULL DEFAULT 0");
}

// Tokens of the AI service made before they belonged to a device belong to
// none, and so no longer work: their device signs in again for a new one.
void addIntelligenceTokenDevice(Database& database)
{
    // Old rows get NULL in the new column. The join in userOfIntelligenceToken finds no device for
    // NULL, which is what stops those tokens.
    if (!Statement(database, "SELECT 1 FROM pragma_table_info('intelligence_tokens') WHERE name = 'device_id'").step())
        database.execute("ALTER TABLE intelligence_tokens ADD COLUMN device_id INTEGER REFERENCES devices(id) ON DELETE CASCADE");
}

// Reads by position: a query passed here must select id, public_id, email, name and credit_balance
// first and in this order. Further columns may follow, as the password hash does at index 5.
User userFrom(const Statement& row)
{
    return {row.integer(0), row.text(1), row.text(2), row.text(3), row.integer(4)};
}

}  // namespace

// Runs `work` between BEGIN and COMMIT and passes its result on; an exception undoes the changes
// and travels on to the caller. `work` has to return a value, because the result is held in a
// variable across the COMMIT. The callers' lambdas use `database_` directly and call no other
// method of the store, so the lock is taken once. Returning false or nullopt still commits, so
// `work` must decide on a refusal before it writes anything.
template <typename Work>
auto PlatformStore::writeTransaction(Work work)
{
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock at once, so what `work` reads cannot be changed by another
    // connection before it writes. It stands outside the try block: if it throws, there is no
    // transaction to roll back.
    database_.execute("BEGIN IMMEDIATE");
    try {
        auto result = work();
        database_.execute("COMMIT");
        return result;
    } catch (...) {
        database_.execute("ROLLBACK");
        throw;
    }
}

PlatformStore::PlatformStore(const std::string& path)
    : database_(path)
{
    // The tables must exist before the two steps below look at their columns. On a new database
    // both find their column and do nothing.
    database_.execute(schema);
    addTokenExpiry(database_);
    addIntelligenceTokenDevice(database_);
}

bool PlatformStore::addUser(const std::string& email, const std::string& name, const std::string& passwordHash)
{
    return writeTransaction([&] {
        // The column is declared NOCASE, so an address that differs only in the case of ASCII
        // letters counts as taken. Checking first turns a duplicate into false instead of a
        // violated UNIQUE constraint.
        if (Statement(database_, "SELECT 1 FROM users WHERE email = ?").bind(1, email).step())
            return false;
        Statement(database_, "INSERT INTO users (public_id, email, name, password_hash, credit_balance) VALUES (?, ?, ?, ?, ?)")
            .bind(1, newPublicId("usr"))
            .bind(2, email)
            .bind(3, name)
            .bind(4, passwordHash)
            .bind(5, startingCredits)
            .run();
        return true;
    });
}

std::optional<std::pair<User, std::string>> PlatformStore::userWithPasswordHash(const std::string& email)
{
    std::lock_guard lock(mutex_);
    // The hash is selected last so that userFrom can read the columns before it. It is returned
    // beside the User, not in it, which keeps it away from code that only needs the user.
    Statement query(database_,
                    "SELECT id, public_id, email, name, credit_balance, password_hash FROM users WHERE email = ?");
    if (!query.bind(1, email).step())
        return std::nullopt;
    return std::pair{userFrom(query), query.text(5)};
}

std::optional<User> PlatformStore::user(std::int64_t userId)
{
    std::lock_guard lock(mutex_);
    Statement query(database_, "SELECT id, public_id, email, name, credit_balance FROM users WHERE id = ?");
    if (!query.bind(1, userId).step())
        return std::nullopt;
    return userFrom(query);
}

std::string PlatformStore::addDevice(std::int64_t userId, const std::string& name, const std::string& platform,
                                     const std::string& tokenHash, std::int64_t expiresAt)
{
    return writeTransaction([&] {
        const std::string publicId = newPublicId("dev");
        Statement(database_,
                  "INSERT INTO devices (public_id, user_id, name, platform, token_hash, expires_at) "
                  "VALUES (?, ?, ?, ?, ?, ?)")
            .bind(1, publicId)
            .bind(2, userId)
            .bind(3, name)
            .bind(4, platform)
            .bind(5, tokenHash)
            .bind(6, expiresAt)
            .run();
        // Keeps the user's newest `maxDevices` rows, the one just inserted among them because it
        // has the highest id. If the limit were 3, ids 4, 7 and 9 plus a new 12 would leave 7, 9
        // and 12; the device with id 4 would have to sign in again.
        Statement(database_,
                  "DELETE FROM devices WHERE user_id = ? AND id NOT IN "
                  "(SELECT id FROM devices WHERE user_id = ? ORDER BY id DESC LIMIT ?)")
            .bind(1, userId)
            .bind(2, userId)
            .bind(3, std::int64_t(maxDevices))
            .run();
        return publicId;
    });
}

std::optional<std::int64_t> PlatformStore::userOfDeviceToken(const std::string& tokenHash, std::int64_t now)
{
    std::lock_guard lock(mutex_);
    // Strictly greater: a token whose expiry equals `now` is already refused, and rows with the
    // default 0 never match. Expired rows are not deleted here.
    Statement query(database_, "SELECT user_id FROM devices WHERE token_hash = ? AND expires_at > ?");
    if (!query.bind(1, tokenHash).bind(2, now).step())
        return std::nullopt;
    return query.integer(0);
}

void PlatformStore::removeDevice(const std::string& tokenHash)
{
    std::lock_guard lock(mutex_);
    // The hash is unique, so at most one row goes; an unknown hash changes nothing.
    Statement(database_, "DELETE FROM devices WHERE token_hash = ?").bind(1, tokenHash).run();
}

Json PlatformStore::composeActions(std::int64_t userId)
{
    std::lock_guard lock(mutex_);
    Statement query(database_, "SELECT public_id, name, instruction FROM compose_actions WHERE user_id = ? ORDER BY id");
    query.bind(1, userId);
    // Starts as an array because a default Json is null; a user without actions gets an empty
    // list.
    Json actions = Json::array();
    while (query.step())
        actions.push_back({{"id", query.text(0)}, {"name", query.text(1)}, {"instruction", query.text(2)}});
    return actions;
}

std::optional<Json> PlatformStore::addComposeAction(std::int64_t userId, const std::string& name,
                                                    const std::string& instruction)
{
    // Counting and inserting share one transaction, so two requests at the same time cannot both
    // take the last free place.
    return writeTransaction([&]() -> std::optional<Json> {
        Statement count(database_, "SELECT COUNT(*) FROM compose_actions WHERE user_id = ?");
        // COUNT(*) gives exactly one row even for a user without actions, so the result of the
        // step need not be checked.
        count.bind(1, userId).step();
        if (count.integer(0) >= maxComposeActions)
            return std::nullopt;
        const std::string publicId = newPublicId("act");
        Statement(database_, "INSERT INTO compose_actions (public_id, user_id, name, instruction) VALUES (?, ?, ?, ?)")
            .bind(1, publicId)
            .bind(2, userId)
            .bind(3, name)
            .bind(4, instruction)
            .run();
        return Json{{"id", publicId}, {"name", name}, {"instruction", instruction}};
    });
}

void PlatformStore::upsertSenderRule(std::int64_t userId, const Json& rule)
{
    std::lock_guard lock(mutex_);
    // One row per user, account, type and value: accepting a sender that was blocked changes the
    // action of the existing row instead of adding a second, contradicting one.
    Statement upsert(database_,
                     "INSERT INTO sender_rules (user_id, account_ref, rule_type, normalized_value, action) "
                     "VALUES (?, ?, ?, ?, ?) ON CONFLICT (user_id, account_ref, rule_type, normalized_value) "
                     "DO UPDATE SET action = excluded.action");
    // `at` and `get` throw on a missing or mistyped field, so rules have to be validated before
    // they get here, as pushSenderRules does.
    upsert.bind(1, userId)
        .bind(2, rule.at("account_ref").get<std::string>())
        .bind(3, rule.at("rule_type").get<std::string>())
        .bind(4, rule.at("normalized_value").get<std::string>())
        .bind(5, rule.at("action").get<std::string>())
        .run();
}

Json PlatformStore::senderRules(std::int64_t userId)
{
    std::lock_guard lock(mutex_);
    // Sorted by the rest of the primary key, so the same set of rules comes back in the same order
    // whatever order it was saved in.
    Statement query(database_,
                    "SELECT account_ref, rule_type, normalized_value, action FROM sender_rules WHERE user_id = ? "
                    "ORDER BY account_ref, rule_type, normalized_value");
    query.bind(1, userId);
    Json rules = Json::array();
    while (query.step())
        rules.push_back({{"account_ref", query.text(0)},
                         {"rule_type", query.text(1)},
                         {"normalized_value", query.text(2)},
                         {"action", query.text(3)}});
    return rules;
}

bool PlatformStore::createVault(std::int64_t userId, const std::string& kcv, std::int64_t version, bool replace)
{
    return writeTransaction([&] {
        // Without `replace` an existing vault ends the call before anything is deleted.
        if (!replace && Statement(database_, "SELECT 1 FROM vaults WHERE user_id = ?").bind(1, userId).step())
            return false;
        // The entries belong to the vault being replaced, so they go in the same transaction as
        // its row: a failure in between brings both back, and old entries never appear under the
        // new kcv.
        Statement(database_, "DELETE FROM vault_entries WHERE user_id = ?").bind(1, userId).run();
        Statement(database_, "INSERT OR REPLACE INTO vaults (user_id, kcv, version) VALUES (?, ?, ?)")
            .bind(1, userId)
            .bind(2, kcv)
            .bind(3, version)
            .run();
        return true;
    });
}

Json PlatformStore::vault(std::int64_t userId)
{
    std::lock_guard lock(mutex_);
    // This is also the answer for a user without a vault: a null vault and an empty list, not an
    // error.
    Json result{{"vault", nullptr}, {"entries", Json::array()}};
    Statement vault(database_, "SELECT kcv, version FROM vaults WHERE user_id = ?");
    if (!vault.bind(1, userId).step())
        return result;
    result["vault"] = {{"kcv", vault.text(0)}, {"version", vault.integer(1)}};
    // Read under the same lock as the vault row, so no other thread of this store can replace the
    // vault between the two queries.
    Statement entries(database_, "SELECT entry_id, blob FROM vault_entries WHERE user_id = ? ORDER BY id");
    entries.bind(1, userId);
    while (entries.step())
        result["entries"].push_back({{"id", entries.text(0)}, {"blob", entries.text(1)}});
    return result;
}

void PlatformStore::deleteVault(std::int64_t userId)
{
    writeTransaction([&] {
        Statement(database_, "DELETE FROM vault_entries WHERE user_id = ?").bind(1, userId).run();
        Statement(database_, "DELETE FROM vaults WHERE user_id = ?").bind(1, userId).run();
        // The value is unused; writeTransaction needs one to hold.
        return true;
    });
}

PlatformStore::EntryStored PlatformStore::putVaultEntry(std::int64_t userId, const std::string& entryId,
                                                        const std::string& blob)
{
    return writeTransaction([&] {
        // Checked first, so entries cannot be stored for a user who has no vault.
        if (!Statement(database_, "SELECT 1 FROM vaults WHERE user_id = ?").bind(1, userId).step())
            return EntryStored::noVault;
        // Needed for the limit below: in a full vault an entry that is already there can still be
        // updated, while a new id is refused.
        const bool exists =
            Statement(database_, "SELECT 1 FROM vault_entries WHERE user_id = ? AND entry_id = ?")
                .bind(1, userId)
                .bind(2, entryId)
                .step();
        Statement count(database_, "SELECT COUNT(*) FROM vault_entries WHERE user_id = ?");
        count.bind(1, userId).step();
        if (!exists && count.integer(0) >= maxVaultEntries)
            return EntryStored::limitReached;
        // The conflict clause turns a repeated id into an update of its blob. The row keeps its
        // id, and so its place in the list that vault returns.
        Statement(database_,
                  "INSERT INTO vault_entries (user_id, entry_id, blob) VALUES (?, ?, ?) "
                  "ON CONFLICT (user_id, entry_id) DO UPDATE SET blob = excluded.blob")
            .bind(1, userId)
            .bind(2, entryId)
            .bind(3, blob)
            .run();
        return EntryStored::stored;
    });
}

void PlatformStore::deleteVaultEntry(std::int64_t userId, const std::string& entryId)
{
    std::lock_guard lock(mutex_);
    Statement(database_, "DELETE FROM vault_entries WHERE user_id = ? AND entry_id = ?").bind(1, userId).bind(2, entryId).run();
}

bool PlatformStore::addIntelligenceToken(const std::string& deviceTokenHash, const std::string& tokenHash,
                                         std::int64_t expiresAt)
{
    std::lock_guard lock(mutex_);
    // Clears out old rows while adding new ones. With the route's lifetime of 15 minutes,
    // `expiresAt` minus 24 hours is 23 hours and 45 minutes ago, so only tokens that expired
    // before then are removed.
    Statement(database_, "DELETE FROM intelligence_tokens WHERE expires_at < ?").bind(1, expiresAt - 24 * 3600).run();
    // The user and the device id are copied from the device's own row, so a token cannot be tied
    // to a wrong pair. If no device has that hash, nothing is inserted, RETURNING gives no row and
    // the method returns false.
    Statement insert(database_,
                     "INSERT INTO intelligence_tokens (token_hash, user_id, expires_at, device_id) "
                     "SELECT ?, user_id, ?, id FROM devices WHERE token_hash = ? RETURNING token_hash");
    return insert.bind(1, tokenHash).bind(2, expiresAt).bind(3, deviceTokenHash).step();
}

std::optional<std::int64_t> PlatformStore::userOfIntelligenceToken(const std::string& tokenHash, std::int64_t now)
{
    std::lock_guard lock(mutex_);
    // Through its device: a signed-out or expired device takes its tokens along.
    Statement query(database_,
                    "SELECT t.user_id FROM intelligence_tokens t JOIN devices d ON d.id = t.device_id "
                    "WHERE t.token_hash = ? AND t.expires_at > ? AND d.expires_at > ?");
    // `now` is bound twice because the token and its device expire independently; the earlier of
    // the two ends the token.
    if (!query.bind(1, tokenHash).bind(2, now).bind(3, now).step())
        return std::nullopt;
    return query.integer(0);
}

bool PlatformStore::spendCredits(std::int64_t userId, std::int64_t credits)
{
    std::lock_guard lock(mutex_);
    // The check and the subtraction are one statement, so spending at the same time cannot take
    // the balance below zero. With 5 credits, spending 3 leaves 2 and returns true; spending 3
    // again matches no row, returns false and leaves 2.
    Statement update(database_,
                     "UPDATE users SET credit_balance = credit_balance - ? WHERE id = ? AND credit_balance >= ? RETURNING id");
    return update.bind(1, credits).bind(2, userId).bind(3, credits).step();
}

void PlatformStore::refundCredits(std::int64_t userId, std::int64_t credits)
{
    std::lock_guard lock(mutex_);
    // Adds the amount without any record of an earlier spend, so the caller has to call it only
    // once for each charge it takes back.
    Statement(database_, "UPDATE users SET credit_balance = credit_balance + ? WHERE id = ?").bind(1, credits).bind(2, userId).run();
}

}  // namespace fenro::platform_server
