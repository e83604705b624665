#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace fenro {

// Someone the mail of some account names, as address completion offers them.
struct Correspondent {
    // Lower-case.
    QString address{};
    // The name they last sent mail under; empty when none is known.
    QString name{};
    // How many sent messages went to them.
    int writtenTo = 0;
    // How many messages name them, sent or received.
    int appearances = 0;
    QDateTime lastSeen{};

    bool operator==(const Correspondent&) const = default;
};

// One message naming someone: the sender of a received message, or a
// recipient of a sent one.
struct CorrespondentSighting {
    QString address{};
    QString name{};
    bool writtenTo = false;
    QDateTime at{};
};

// The people of `sightings` whose address or name holds `text` (any case),
// each once: those written to first, then by how often and how recently they
// appear; at most `limit`.
std::vector<Correspondent> rankCorrespondents(const std::vector<CorrespondentSighting>& sightings, const QString& text,
                                              int limit);

}  // namespace fenro
