#include "store/sql/search_plan.h"

#include <algorithm>

namespace fenro::messageSearch {
namespace {

// Costs relative to scanning one message, measured with the store benchmark
// on a mailbox of 100,000 messages.
constexpr double hitReadCost = 0.01;    // one candidate read from the trigram index
constexpr double checkCost = 6.0;       // one candidate read by its id (out of date order) and checked
constexpr double dateEntryCost = 0.05;  // one entry of the date index walked

// Messages passed, newest first, before the last hit wanted turns up.
double rowsUntilLastResult(const SearchFigures& figures)
{
    const double messages = static_cast<double>(figures.messages);
    if (figures.hits <= 0)
        return messages;
    return std::min(messages, static_cast<double>(figures.wanted) * messages / static_cast<double>(figures.hits));
}

double scanCost(const SearchFigures& figures)
{
    return rowsUntilLastResult(figures);
}

double candidatesOf(const SearchFigures& figures)
{
    return static_cast<double>(std::max(figures.candidates, figures.hits));
}

double indexedCost(const SearchFigures& figures, double answerCost)
{
    const double reading = figures.candidatesRead ? 0.0 : candidatesOf(figures) * hitReadCost;
    return reading + answerCost + static_cast<double>(figures.backlog);
}

double indexCost(const SearchFigures& figures)
{
    return indexedCost(figures, candidatesOf(figures) * checkCost);
}

// The walk checks the candidates it passes until the last hit wanted, as
// they lie spread over the dates.
double walkCost(const SearchFigures& figures)
{
    const double rows = rowsUntilLastResult(figures);
    const double candidates = candidatesOf(figures);
    const double passed = std::max(std::min(static_cast<double>(figures.wanted), candidates),
                                   candidates * rows / std::max(static_cast<double>(figures.messages), 1.0));
    return indexedCost(figures, rows * dateEntryCost + passed * checkCost);
}

}  // namespace

SearchPath cheapestPath(const SearchFigures& figures)
{
    const double scan = scanCost(figures);
    const double index = indexCost(figures);
    const double walk = walkCost(figures);
    if (scan <= index && scan <= walk)
        return SearchPath::scan;
    return index <= walk ? SearchPath::index : SearchPath::walk;
}

std::int64_t estimatedHits(std::int64_t found, std::int64_t looked, std::int64_t messages)
{
    if (looked <= 0)
        return 0;
    return found * std::max(messages, looked) / looked;
}

}  // namespace fenro::messageSearch
