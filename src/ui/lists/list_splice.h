#pragma once

#include <algorithm>
#include <cstddef>

namespace fenro {

// How a list turns into its next version as one splice: the rows before
// `first` and the last `kept` rows keep their place (the same rows, perhaps
// with new contents), `removed` rows at `first` go and `inserted` rows come
// in their stead. Archiving, a new arrival or a star is one small splice, so
// a view moves only the rows that changed and keeps its scroll position.
struct ListSplice {
    std::size_t first = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
    std::size_t kept = 0;
};

// The splice from `before` to `after`; `sameRow(old, new)` tells whether two
// rows stand for the same thing (the same message, the same day).
template <typename Before, typename After, typename SameRow>
ListSplice spliceBetween(const Before& before, const After& after, SameRow sameRow)
{
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t first = 0;
    while (first < shorter && sameRow(before[first], after[first]))
        ++first;
    std::size_t kept = 0;
    while (kept < shorter - first && sameRow(before[before.size() - 1 - kept], after[after.size() - 1 - kept]))
        ++kept;
    return {.first = first, .removed = before.size() - first - kept, .inserted = after.size() - first - kept, .kept = kept};
}

}  // namespace fenro
