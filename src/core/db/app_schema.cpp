#include "core/db/app_schema.h"

#include "core/db/database_error.h"
#include "core/db/sqlite_connection.h"

#include <sqlite3.h>
#include <QDateTime>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fenro::appSchema {
namespace {

// Every table, in creation order. Date-times are whole Unix seconds.
constexpr const char* tables = R"sql(
CREATE TABLE accounts (
  id TEXT NOT NULL PRIMARY KEY,
  email TEXT NOT NULL,
  display_name TEXT,
  provider_type TEXT NOT NULL,
  settings_json TEXT NOT NULL DEFAULT '{}',
  created_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)),
  connected_at INTEGER
);
CREATE TABLE mailboxes (
  id TEXT NOT NULL PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (id),
  remote_id TEXT NOT NULL,
  name TEXT NOT NULL,
  role TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE threads (
  id TEXT NOT NULL PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (id),
  subject TEXT,
  last_message_at INTEGER,
  message_count INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE messages (
  id TEXT NOT NULL PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (id),
  mailbox_id TEXT NOT NULL REFERENCES mailboxes (id),
  thread_id TEXT REFERENCES threads (id),
  remote_id TEXT NOT NULL,
  from_address TEXT NOT NULL,
  from_display TEXT,
  subject TEXT,
  preview TEXT,
  sent_at INTEGER,
  is_read INTEGER NOT NULL DEFAULT 0 CHECK ("is_read" IN (0, 1)),
  is_flagged INTEGER NOT NULL DEFAULT 0 CHECK ("is_flagged" IN (0, 1)),
  has_attachments INTEGER NOT NULL DEFAULT 0 CHECK ("has_attachments" IN (0, 1)),
  rfc_message_id TEXT,
  screening_state TEXT,
  to_addresses TEXT,
  cc_addresses TEXT
);
CREATE TABLE message_bodies (
  message_id TEXT NOT NULL PRIMARY KEY REFERENCES messages (id),
  plain_text TEXT,
  html TEXT,
  fetched_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))
);
CREATE TABLE attachments (
  id TEXT NOT NULL PRIMARY KEY,
  message_id TEXT NOT NULL REFERENCES messages (id),
  filename TEXT NOT NULL,
  mime_type TEXT,
  size_bytes INTEGER NOT NULL DEFAULT 0,
  local_path TEXT
);
CREATE TABLE drafts (
  id TEXT NOT NULL PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (id),
  recipients_json TEXT NOT NULL DEFAULT '[]',
  subject TEXT,
  body TEXT,
  in_reply_to TEXT,
  updated_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))
);
CREATE TABLE sync_cursors (
  account_id TEXT NOT NULL REFERENCES accounts (id),
  mailbox_id TEXT NOT NULL,
  cursor_json TEXT NOT NULL,
  updated_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)),
  PRIMARY KEY (account_id, mailbox_id)
);
CREATE TABLE pending_operations (
  id TEXT NOT NULL PRIMARY KEY,
  account_id TEXT NOT NULL,
  op_type TEXT NOT NULL,
  target TEXT NOT NULL,
  payload_json TEXT NOT NULL DEFAULT '{}',
  attempts INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'pending',
  created_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))
);
CREATE TABLE sender_rules (
  id TEXT NOT NULL PRIMARY KEY,
  account_ref TEXT NOT NULL,
  rule_type TEXT NOT NULL,
  normalized_value TEXT NOT NULL,
  action TEXT NOT NULL,
  priority INTEGER NOT NULL DEFAULT 0,
  updated_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)),
  deleted_at INTEGER
);
CREATE TABLE ai_results (
  id TEXT NOT NULL PRIMARY KEY,
  feature TEXT NOT NULL,
  subject_ref TEXT,
  result_text TEXT NOT NULL,
  billing_source TEXT NOT NULL,
  created_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))
);
CREATE TABLE contacts_cache (
  address TEXT NOT NULL PRIMARY KEY,
  display_name TEXT,
  is_known_correspondent INTEGER NOT NULL DEFAULT 0 CHECK ("is_known_correspondent" IN (0, 1))
);
CREATE TABLE app_settings (
  key TEXT NOT NULL PRIMARY KEY,
  value TEXT NOT NULL
);
)sql";

// When snoozed messages wake, one row per message. Wake times keep
// milliseconds, as the settings text they first lived in did; a row without
// one never comes due. The row id keeps the order messages were snoozed in.
constexpr const char* snoozeTable = R"sql(
CREATE TABLE snoozes (
  account_id TEXT NOT NULL REFERENCES accounts (id),
  remote_id TEXT NOT NULL,
  wake_at_ms INTEGER,
  PRIMARY KEY (account_id, remote_id)
);
)sql";

// The list each message came through, as its headers name it, and the lists
// the user has left, by the key the list is known by in that account.
constexpr const char* mailingListTables = R"sql(
CREATE TABLE mailing_lists (
  message_id TEXT NOT NULL PRIMARY KEY REFERENCES messages (id) ON DELETE CASCADE,
  list_id TEXT NOT NULL,
  unsubscribe TEXT NOT NULL,
  unsubscribe_post TEXT NOT NULL
);
CREATE TABLE left_mailing_lists (
  account_id TEXT NOT NULL,
  list_key TEXT NOT NULL,
  left_at_ms INTEGER NOT NULL,
  PRIMARY KEY (account_id, list_key)
);
)sql";

// Indexes for the store's queries. Listings walk newest first and stop at
// their limit; the searched columns sort by date with the row id as the tie.
constexpr const char* queryIndexes = R"sql(
CREATE INDEX IF NOT EXISTS messages_by_folder ON messages (account_id, mailbox_id, sent_at DESC);
CREATE INDEX IF NOT EXISTS messages_counted ON messages (account_id, mailbox_id, screening_state, is_read);
CREATE INDEX IF NOT EXISTS messages_by_screening ON messages (account_id, screening_state, sent_at DESC);
CREATE INDEX IF NOT EXISTS messages_by_date ON messages (account_id, sent_at DESC);
CREATE INDEX IF NOT EXISTS messages_by_thread ON messages (account_id, thread_id, sent_at);
CREATE INDEX IF NOT EXISTS messages_starred ON messages (account_id, sent_at DESC) WHERE is_flagged = 1;
CREATE INDEX IF NOT EXISTS messages_by_message_id ON messages (account_id, rfc_message_id);
CREATE INDEX IF NOT EXISTS attachments_by_message ON attachments (message_id);
CREATE INDEX IF NOT EXISTS drafts_by_account ON drafts (account_id, updated_at DESC);
CREATE INDEX IF NOT EXISTS sender_rules_by_account ON sender_rules (account_ref);
CREATE INDEX IF NOT EXISTS snoozes_by_wake_time ON snoozes (account_id, wake_at_ms);
)sql";

// The search index: a trigram index over the folded searched columns, without
// a copy of the text and without positions, keyed by the message's row id. It
// names the messages holding a query's trigrams; searches check those against
// the query itself. Writes only note the row in the backlog; the index
// catches up later, and searches scan what is still in the backlog. A backlog
// row marked never_indexed has no entry in the index yet, so catching up need
// not remove one. Catching up writes many messages at a time, so the index
// gathers them in a large buffer and merges its segments late.
constexpr const char* searchIndex = R"sql(
CREATE VIRTUAL TABLE message_search USING fts5 (
  from_address, from_display, subject, preview, plain_text, to_addresses, cc_addresses,
  tokenize = 'trigram case_sensitive 1', content = '', contentless_delete = 1,
  detail = 'none'
);
INSERT INTO message_search (message_search, rank) VALUES ('hashsize', 16777216);
INSERT INTO message_search (message_search, rank) VALUES ('automerge', 8);
INSERT INTO message_search (message_search, rank) VALUES ('crisismerge', 32);
CREATE TABLE IF NOT EXISTS message_search_backlog (
  message_rowid INTEGER NOT NULL PRIMARY KEY,
  never_indexed INTEGER NOT NULL DEFAULT 0
);
CREATE TRIGGER IF NOT EXISTS message_search_on_insert AFTER INSERT ON messages BEGIN
  INSERT INTO message_search_backlog (message_rowid, never_indexed) SELECT new.rowid, 1
  WHERE NOT EXISTS (SELECT 1 FROM message_search_backlog WHERE message_rowid = new.rowid);
END;
DROP TRIGGER IF EXISTS message_search_on_update;
CREATE TRIGGER message_search_on_update
AFTER UPDATE OF from_address, from_display, subject, preview, to_addresses, cc_addresses ON messages
WHEN old.from_address IS NOT new.from_address OR old.from_display IS NOT new.from_display
  OR old.subject IS NOT new.subject OR old.preview IS NOT new.preview
  OR old.to_addresses IS NOT new.to_addresses OR old.cc_addresses IS NOT new.cc_addresses BEGIN
  INSERT INTO message_search_backlog (message_rowid) SELECT new.rowid
  WHERE NOT EXISTS (SELECT 1 FROM message_search_backlog WHERE message_rowid = new.rowid);
END;
CREATE TRIGGER IF NOT EXISTS message_search_on_delete AFTER DELETE ON messages BEGIN
  INSERT INTO message_search_backlog (message_rowid) SELECT old.rowid
  WHERE NOT EXISTS (SELECT 1 FROM message_search_backlog WHERE message_rowid = old.rowid);
END;
CREATE TRIGGER IF NOT EXISTS message_search_on_body_insert AFTER INSERT ON message_bodies BEGIN
  INSERT INTO message_search_backlog (message_rowid) SELECT m.rowid FROM messages m WHERE m.id = new.message_id
  AND NOT EXISTS (SELECT 1 FROM message_search_backlog WHERE message_rowid = m.rowid);
END;
CREATE TRIGGER IF NOT EXISTS message_search_on_body_update AFTER UPDATE OF plain_text ON message_bodies
WHEN old.plain_text IS NOT new.plain_text BEGIN
  INSERT INTO message_search_backlog (message_rowid) SELECT m.rowid FROM messages m WHERE m.id = new.message_id
  AND NOT EXISTS (SELECT 1 FROM message_search_backlog WHERE message_rowid = m.rowid);
END;
CREATE TRIGGER IF NOT EXISTS message_search_on_body_delete AFTER DELETE ON message_bodies BEGIN
  INSERT INTO message_search_backlog (message_rowid) SELECT m.rowid FROM messages m WHERE m.id = old.message_id
  AND NOT EXISTS (SELECT 1 FROM message_search_backlog WHERE message_rowid = m.rowid);
END;
DELETE FROM message_search_backlog;
INSERT INTO message_search_backlog (message_rowid, never_indexed) SELECT rowid, 1 FROM messages;
)sql";

// Whether the search index is there in its present form; an index of an
// older form is rebuilt.
bool hasCurrentSearchIndex(SqliteConnection& connection)
{
    auto statement = connection.prepare(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'message_search' AND sql LIKE ?");
    statement.bind(1, QStringLiteral("%cc_addresses%detail = 'none'%"));
    return statement.step();
}

// Moves the wake times that earlier versions kept in each account's settings
// object, under "_snoozes" (remote id -> local ISO-8601 date-time text), into
// the snooze table, in the object's order, and drops "_snoozes" from the
// settings. An entry whose text is not a date-time is moved without a wake
// time, so it still never comes due; settings that are not a JSON object are
// left as they are.
void moveSnoozesOutOfSettings(SqliteConnection& connection)
{
    using Json = nlohmann::ordered_json;
    constexpr const char* snoozesKey = "_snoozes";

    std::vector<std::pair<QString, QString>> accounts;
    auto read = connection.prepare("SELECT id, settings_json FROM accounts ORDER BY rowid");
    while (read.step())
        accounts.emplace_back(read.text(0), read.text(1));

    auto insert = connection.prepare(
        "INSERT INTO snoozes (account_id, remote_id, wake_at_ms) VALUES (?1, ?2, ?3)"
        " ON CONFLICT (account_id, remote_id) DO UPDATE SET wake_at_ms = excluded.wake_at_ms");
    auto rewrite = connection.prepare("UPDATE accounts SET settings_json = ?1 WHERE id = ?2");
    for (const auto& [accountId, settingsJson] : accounts) {
        Json settings = Json::parse(settingsJson.toStdString(), nullptr, false);
        if (!settings.is_object() || !settings.contains(snoozesKey))
            continue;
        const Json& snoozes = settings.at(snoozesKey);
        if (snoozes.is_object()) {
            for (const auto& [remoteId, wakeAt] : snoozes.items()) {
                std::optional<std::int64_t> wakeAtMs;
                if (wakeAt.is_string()) {
                    const QDateTime parsed =
                        QDateTime::fromString(QString::fromStdString(wakeAt.get<std::string>()), Qt::ISODateWithMs);
                    if (parsed.isValid())
                        wakeAtMs = parsed.toMSecsSinceEpoch();
                }
                insert.bind(1, accountId).bind(2, QString::fromStdString(remoteId)).bind(3, wakeAtMs).run();
                insert.reset();
            }
        }
        settings.erase(snoozesKey);
        rewrite.bind(1, QString::fromStdString(settings.dump())).bind(2, accountId).run();
        rewrite.reset();
    }
}

void setVersion(SqliteConnection& connection)
{
    connection.execute(("PRAGMA user_version = " + std::to_string(schemaVersion)).c_str());
}

}  // namespace

void migrate(SqliteConnection& connection)
{
    const auto version = connection.queryInteger("PRAGMA user_version");
    if (version == schemaVersion && hasCurrentSearchIndex(connection))
        return;
    if (version < 0 || version > schemaVersion)
        throw DatabaseError("unsupported schema version " + std::to_string(version), SQLITE_ERROR);

    SqliteTransaction transaction(connection);
    if (version == 0)
        connection.execute(tables);
    if (version == 1)
        connection.execute("ALTER TABLE messages ADD COLUMN rfc_message_id TEXT");
    if (version < 3) {
        connection.execute(snoozeTable);
        moveSnoozesOutOfSettings(connection);
    }
    if (version >= 1 && version < 4) {
        connection.execute("ALTER TABLE messages ADD COLUMN to_addresses TEXT");
        connection.execute("ALTER TABLE messages ADD COLUMN cc_addresses TEXT");
    }
    if (version >= 1 && version < 7) {
        // An account connected before its moment was kept counts as connected
        // when it was registered.
        connection.execute("ALTER TABLE accounts ADD COLUMN connected_at INTEGER");
        connection.execute("UPDATE accounts SET connected_at = created_at");
    }
    if (version < 8)
        connection.execute(mailingListTables);
    connection.execute(queryIndexes);
    if (!hasCurrentSearchIndex(connection)) {
        connection.execute("DROP TABLE IF EXISTS message_search");
        connection.execute(searchIndex);
    }
    setVersion(connection);
    transaction.commit();
}

}  // namespace fenro::appSchema
