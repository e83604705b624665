/*
 * Merges the sightings into one entry per address, then keeps, ranks and cuts the entries that fit
 * the search text. The merge comes first and counts each sighting of a non-empty address, so a
 * person's counts cover their whole mail and not just the sightings that match. A blank search
 * text yields an empty list.
 */
#include "store/records/correspondent.h"

#include <QHash>

#include <algorithm>

namespace fenro {
namespace {

bool matches(const CorrespondentSighting& sighting, const QString& text)
{
    return sighting.address.contains(text, Qt::CaseInsensitive) || sighting.name.contains(text, Qt::CaseInsensitive);
}

void add(Correspondent& person, const CorrespondentSighting& sighting)
{
    person.writtenTo += sighting.writtenTo ? 1 : 0;
    person.appearances += 1;
    // The name of the newest received message names them best.
    if (!sighting.writtenTo && !sighting.name.isEmpty() && (person.name.isEmpty() || sighting.at >= person.lastSeen))
        person.name = sighting.name;
    person.lastSeen = std::max(person.lastSeen, sighting.at);
}

bool ranksBefore(const Correspondent& a, const Correspondent& b)
{
    if ((a.writtenTo > 0) != (b.writtenTo > 0))
        return a.writtenTo > 0;
    if (a.appearances != b.appearances)
        return a.appearances > b.appearances;
    if (a.lastSeen != b.lastSeen)
        return a.lastSeen > b.lastSeen;
    // Addresses are unique here, so this last test gives a total order; without it full ties would
    // follow the hash's iteration order, which can change between runs.
    return a.address < b.address;
}

}  // namespace

std::vector<Correspondent> rankCorrespondents(const std::vector<CorrespondentSighting>& sightings, const QString& text,
                                              int limit)
{
    const QString wanted = text.trimmed();
    QHash<QString, Correspondent> people;
    for (const CorrespondentSighting& sighting : sightings) {
        const QString address = sighting.address.trimmed().toLower();
        if (address.isEmpty() || wanted.isEmpty())
            continue;
        Correspondent& person = people[address];
        person.address = address;
        add(person, sighting);
    }
    std::vector<Correspondent> ranked;
    for (const Correspondent& person : std::as_const(people)) {
        // The test uses the one name that add settled on, not every name seen for the address.
        if (matches({.address = person.address, .name = person.name}, wanted))
            ranked.push_back(person);
    }
    std::sort(ranked.begin(), ranked.end(), ranksBefore);
    // A negative limit passes this test too and empties the list.
    if (static_cast<int>(ranked.size()) > limit)
        ranked.resize(static_cast<std::size_t>(std::max(limit, 0)));
    return ranked;
}

}  // namespace fenro
