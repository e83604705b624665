#pragma once

#include "store/search/search_query.h"

#include <cstdint>

namespace fenro::messageSearch {

// The ways a search can be answered; each finds exactly the same messages.
enum class SearchPath {
    planned,  // the cheapest of the others for this query
    scan,     // newest first through the messages, stopping at the last hit wanted
    index,    // the trigram index's hits, read and sorted by date
    walk,     // newest first through the date index, keeping the trigram index's hits
};

inline constexpr int resultLimit = searchPageSize;

// What the planner knows when it picks a way. Messages the index has not
// caught up with are always scanned, whichever way answers the rest.
// The index offers candidates: the messages holding the query's trigrams.
// Each is checked against the query, so candidates that do not hold the
// query cost as much as hits.
struct SearchFigures {
    std::int64_t messages = 0;    // about how many messages there are
    std::int64_t backlog = 0;     // messages the index has not caught up with
    std::int64_t hits = 0;        // messages holding the query, counted or estimated
    std::int64_t candidates = 0;  // the index's candidates, at least the hits
    bool candidatesRead = false;  // whether the index's candidates are already read
    std::int64_t wanted = resultLimit;  // how many hits are asked for
};

// The cheapest way by the costs each way is expected to have, counted in
// scanned messages (reading a message and its body and looking through them).
SearchPath cheapestPath(const SearchFigures& figures);

// About how many messages hold the query, from `found` hits among the
// `looked` newest messages.
std::int64_t estimatedHits(std::int64_t found, std::int64_t looked, std::int64_t messages);

}  // namespace fenro::messageSearch
