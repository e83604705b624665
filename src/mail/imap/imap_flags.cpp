/*
 * Sets or clears one system flag on one message: storeFlag wraps the flag in a one-entry list and
 * sends it as a UID STORE that adds or removes it.
 */
#include "mail/imap/imap_flags.h"

#include "mail/imap/imap_connection.h"
#include "mail/imap/imap_uid_set.h"

namespace fenro {

namespace {

mailimap_flag* systemFlag(ImapFlag flag)
{
    switch (flag) {
    case ImapFlag::seen:
        return mailimap_flag_new_seen();
    case ImapFlag::flagged:
        return mailimap_flag_new_flagged();
    case ImapFlag::deleted:
        return mailimap_flag_new_deleted();
    }
    return mailimap_flag_new_seen();
}

}  // namespace

void storeFlag(const ImapConnection& connection, qint64 uid, ImapFlag flag, bool set)
{
    mailimap_flag_list* flags = mailimap_flag_list_new_empty();
    mailimap_flag_list_add(flags, systemFlag(flag));
    mailimap_store_att_flags* change = set ? mailimap_store_att_flags_new_add_flags(flags)
                                           : mailimap_store_att_flags_new_remove_flags(flags);
    // The UID is cut to 32 bits, the width of an IMAP UID.
    const int code = mailimap_uid_store(connection.client(), uidSet({static_cast<uint32_t>(uid)}).get(), change);
    // Frees the list and its flag too, before the check, so a throwing check leaks nothing.
    mailimap_store_att_flags_free(change);
    connection.check(code, QStringLiteral("UID STORE"));
}

}  // namespace fenro
