/*
 * Builds a libetpan UID set with one single-number item per UID, in the order given, owned by a
 * pointer that frees it.
 */
#pragma once

#include <libetpan/libetpan.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace fenro {

struct ImapSetDeleter {
    void operator()(mailimap_set* set) const { mailimap_set_free(set); }
};
using ImapUidSet = std::unique_ptr<mailimap_set, ImapSetDeleter>;

inline ImapUidSet uidSet(const std::vector<uint32_t>& uids)
{
    ImapUidSet set(mailimap_set_new_empty());
    for (uint32_t uid : uids)
        mailimap_set_add_single(set.get(), uid);
    return set;
}

}  // namespace fenro
