/*
 * Builds UID FETCH and UID SEARCH commands with libetpan and turns their answers into plain
 * values. Each fetch lists the items it wants and hands the list to uidFetch, which sends the
 * command, frees the list and reads the answers through readAnswer into FetchedMessage records.
 * The callers then drop records lacking what they need, because an IMAP server may mix in FETCH
 * data nobody asked for, such as a flag change of another message. Nothing here selects a mailbox:
 * the UIDs are those of the one selected on the connection. A failed command throws through
 * ImapConnection::check.
 */
#include "mail/imap/imap_fetch.h"

#include "mail/imap/imap_connection.h"
#include "mail/imap/imap_uid_set.h"

#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace fenro {

namespace {

// What one FETCH answer held: uid and size stay 0 and the optionals stay empty for items the
// server left out. A body that is present but has no bytes is therefore distinct from no body.
struct FetchedMessage {
    qint64 uid = 0;
    qint64 size = 0;
    std::optional<QByteArray> body{};
    std::optional<ImapFlagState> flags{};
    std::optional<QDateTime> receivedAt{};
};

// An IMAP date-time; its zone is written as signed hours and minutes (+0130
// is 130).
std::optional<QDateTime> dateTimeOf(const mailimap_date_time* date)
{
    if (date == nullptr)
        return std::nullopt;
    // For -0330 dt_zone is -330: the sign is -1 and 330 splits into 3 hours and 30 minutes, which
    // makes -12600 seconds.
    const int zoneSign = date->dt_zone < 0 ? -1 : 1;
    const int zone = std::abs(date->dt_zone);
    const QDateTime at(QDate(date->dt_year, date->dt_month, date->dt_day),
                       QTime(date->dt_hour, date->dt_min, date->dt_sec),
                       QTimeZone(zoneSign * ((zone / 100) * 3600 + (zone % 100) * 60)));
    // An impossible date, such as 31 February, counts as no date and does not fail the fetch.
    if (!at.isValid())
        return std::nullopt;
    return at.toUTC();
}

ImapFlagState flagsOf(const mailimap_msg_att_dynamic* dynamic)
{
    ImapFlagState state;
    if (dynamic == nullptr || dynamic->att_list == nullptr)
        return state;
    for (clistiter* it = clist_begin(dynamic->att_list); it != nullptr; it = clist_next(it)) {
        const auto* flag = static_cast<const mailimap_flag_fetch*>(clist_content(it));
        // \Recent has a fetch type of its own and is no entry to look at here. Without a flag list
        // both states stay false.
        if (flag->fl_type != MAILIMAP_FLAG_FETCH_OTHER || flag->fl_flag == nullptr)
            continue;
        state.seen = state.seen || flag->fl_flag->fl_type == MAILIMAP_FLAG_SEEN;
        state.flagged = state.flagged || flag->fl_flag->fl_type == MAILIMAP_FLAG_FLAGGED;
    }
    return state;
}

FetchedMessage readAnswer(const mailimap_msg_att* answer)
{
    FetchedMessage fetched;
    for (clistiter* it = clist_begin(answer->att_list); it != nullptr; it = clist_next(it)) {
        const auto* item = static_cast<const mailimap_msg_att_item*>(clist_content(it));
        if (item->att_type == MAILIMAP_MSG_ATT_ITEM_DYNAMIC)
            fetched.flags = flagsOf(item->att_data.att_dyn);
        if (item->att_type != MAILIMAP_MSG_ATT_ITEM_STATIC)
            continue;
        const mailimap_msg_att_static* value = item->att_data.att_static;
        if (value->att_type == MAILIMAP_MSG_ATT_UID)
            fetched.uid = value->att_data.att_uid;
        else if (value->att_type == MAILIMAP_MSG_ATT_INTERNALDATE)
            fetched.receivedAt = dateTimeOf(value->att_data.att_internal_date);
        else if (value->att_type == MAILIMAP_MSG_ATT_RFC822_SIZE)
            fetched.size = value->att_data.att_rfc822_size;
        else if (value->att_type == MAILIMAP_MSG_ATT_BODY_SECTION && value->att_data.att_body_section != nullptr) {
            const mailimap_msg_att_body_section* section = value->att_data.att_body_section;
            // A null part becomes an empty body, so the message still counts as fetched. The
            // explicit length keeps content after a NUL byte.
            fetched.body = section->sec_body_part == nullptr
                ? QByteArray()
                : QByteArray(section->sec_body_part, static_cast<qsizetype>(section->sec_length));
        }
    }
    return fetched;
}

// UID FETCH, or with CHANGEDSINCE where a mod-sequence is given.
std::vector<FetchedMessage> uidFetch(const ImapConnection& connection, mailimap_set* set, mailimap_fetch_type* type,
                                     std::optional<qint64> changedSince = std::nullopt)
{
    clist* answers = nullptr;
    const int code = changedSince
        ? mailimap_uid_fetch_changedsince(connection.client(), set, type, static_cast<uint64_t>(*changedSince), &answers)
        : mailimap_uid_fetch(connection.client(), set, type, &answers);
    // Freed before the check, which may throw. This function takes over `type`, while `set` stays
    // the caller's.
    mailimap_fetch_type_free(type);
    connection.check(code, QStringLiteral("UID FETCH"));
    std::vector<FetchedMessage> fetched;
    for (clistiter* it = clist_begin(answers); it != nullptr; it = clist_next(it))
        fetched.push_back(readAnswer(static_cast<const mailimap_msg_att*>(clist_content(it))));
    mailimap_fetch_list_free(answers);
    return fetched;
}

}  // namespace

// UIDs the server does not answer for, such as those of expunged messages, are missing from the
// map without an error. Callers must compare it with what they asked for.
std::map<qint64, ImapRawMessage> fetchRawMessages(const ImapConnection& connection, const std::vector<qint64>& uids)
{
    std::map<qint64, ImapRawMessage> messages;
    // An IMAP UID set cannot be empty, so no command is sent for an empty list.
    if (uids.empty())
        return messages;
    std::vector<uint32_t> wanted(uids.begin(), uids.end());
    mailimap_fetch_type* type = mailimap_fetch_type_new_fetch_att_list_empty();
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_flags());
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_internaldate());
    // A section without a specification means the whole message, and PEEK keeps the fetch from
    // setting \Seen on the server.
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_body_peek_section(mailimap_section_new(nullptr)));
    // The temporary set only has to last through the call: uidFetch has read all answers before
    // the loop starts.
    for (FetchedMessage& message : uidFetch(connection, uidSet(wanted).get(), type)) {
        if (message.uid != 0 && message.body)
            messages[message.uid] = ImapRawMessage{.raw = std::move(*message.body),
                                                   .flags = message.flags.value_or(ImapFlagState{}),
                                                   .receivedAt = message.receivedAt};
    }
    return messages;
}

// Covers `first` to `last` inclusive. With `changedSince`, which needs CONDSTORE on the server,
// only messages whose mod-sequence is higher are reported, so a missing UID then means unchanged
// or expunged.
std::vector<std::pair<qint64, ImapFlagState>> fetchFlags(const ImapConnection& connection, qint64 first, qint64 last,
                                                         std::optional<qint64> changedSince)
{
    ImapUidSet range(mailimap_set_new_interval(static_cast<uint32_t>(first), static_cast<uint32_t>(last)));
    mailimap_fetch_type* type = mailimap_fetch_type_new_fetch_att_list_empty();
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_flags());
    std::vector<std::pair<qint64, ImapFlagState>> states;
    for (const FetchedMessage& message : uidFetch(connection, range.get(), type, changedSince)) {
        // Keeps out flag updates of messages outside the range that arrived along with the answer.
        if (message.uid >= first && message.uid <= last && message.flags)
            states.emplace_back(message.uid, *message.flags);
    }
    return states;
}

// The values are raw header blocks, with the field name and line ends still in them. A message
// without a Message-ID has a block with no such field.
std::map<qint64, QByteArray> fetchMessageIdHeaders(const ImapConnection& connection, const std::vector<qint64>& uids)
{
    std::map<qint64, QByteArray> headers;
    if (uids.empty())
        return headers;
    clist* names = clist_new();
    // The header list owns its names and releases them with free(), hence the heap copy; freeing
    // `type` in uidFetch releases the whole chain.
    clist_append(names, strdup("Message-ID"));
    mailimap_section* section = mailimap_section_new_header_fields(mailimap_header_list_new(names));
    mailimap_fetch_type* type = mailimap_fetch_type_new_fetch_att_list_empty();
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_body_peek_section(section));
    for (FetchedMessage& message : uidFetch(connection, uidSet({uids.begin(), uids.end()}).get(), type)) {
        if (message.uid != 0 && message.body)
            headers[message.uid] = std::move(*message.body);
    }
    return headers;
}

// Does not free `uids`. A size the server left out is listed as 0.
std::vector<ImapListedMessage> listMessages(const ImapConnection& connection, mailimap_set* uids)
{
    mailimap_fetch_type* type = mailimap_fetch_type_new_fetch_att_list_empty();
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_rfc822_size());
    std::vector<ImapListedMessage> listed;
    for (const FetchedMessage& message : uidFetch(connection, uids, type)) {
        if (message.uid != 0)
            listed.push_back(ImapListedMessage{.uid = message.uid, .size = message.size});
    }
    return listed;
}

// In IMAP "*" is the highest UID in use and a range may run either way. With 50 as the highest
// UID, asking from 51 means 51:50 and returns message 50, so the result can hold a UID below
// `first`.
std::vector<ImapListedMessage> listMessagesFrom(const ImapConnection& connection, qint64 first)
{
    // 0 stands for "*" in libetpan's sets.
    ImapUidSet range(mailimap_set_new_interval(static_cast<uint32_t>(first), 0));
    return listMessages(connection, range.get());
}

// Takes over `key` and frees it even when the search fails. The UIDs come back ascending, whatever
// order the server sent.
std::vector<qint64> searchUids(const ImapConnection& connection, mailimap_search_key* key)
{
    clist* found = nullptr;
    const int code = mailimap_uid_search(connection.client(), nullptr, key, &found);
    mailimap_search_key_free(key);
    connection.check(code, QStringLiteral("UID SEARCH"));
    std::vector<qint64> uids;
    for (clistiter* it = clist_begin(found); it != nullptr; it = clist_next(it))
        uids.push_back(*static_cast<const uint32_t*>(clist_content(it)));
    mailimap_search_result_free(found);
    std::sort(uids.begin(), uids.end());
    return uids;
}

std::vector<qint64> searchUidsBetween(const ImapConnection& connection, qint64 first, qint64 last)
{
    // Not wrapped in an ImapUidSet, because the search key owns the range and frees it in
    // searchUids. With first 10 and last 5 the server reads 5:10, and the filter below then drops
    // every UID.
    mailimap_set* range = mailimap_set_new_interval(static_cast<uint32_t>(first), static_cast<uint32_t>(last));
    std::vector<qint64> uids = searchUids(connection, mailimap_search_key_new_uid(range));
    // A server may answer with UIDs outside the range asked.
    std::erase_if(uids, [first, last](qint64 uid) { return uid < first || uid > last; });
    return uids;
}

}  // namespace fenro
