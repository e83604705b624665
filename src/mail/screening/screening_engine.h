#pragma once

#include "store/records/sender_rule.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// Whether a whole domain may be blocked.
enum class DomainBlockGuard { allowed, requiresStrongWarning, refused };

// The impersonation signs of a sender.
struct RiskFlags {
    // The sender's domain mixes ASCII Latin letters with non-ASCII characters.
    bool mixedScript = false;
    // The display name carries an e-mail address other than the sender's,
    // also one written in look-alike characters (a full-width "＠").
    bool displayNameMismatch = false;
    // A word of the display name mixes scripts, as a brand spelled with
    // look-alike letters of another script does.
    bool mixedScriptName = false;

    bool operator==(const RiskFlags&) const = default;
};

// Decides whether a sender's mail goes to the inbox, is blocked, or waits in
// Screening, and rates a sender for impersonation signs. Stateless; every
// operation is total.
class ScreeningEngine {
public:
    // Trimmed, then lower-cased.
    static QString normalizeAddress(const QString& address);
    // The part after the last "@" of the normalized address; the whole
    // normalized text when there is no "@".
    static QString domainOf(const QString& address);
    // Exact match of the normalized domain against the well-known public
    // mailbox domains; sub-domains do not match.
    static bool isPublicMailboxDomain(const QString& domain);
    // Whether the address can name a sender at all: text before its last
    // "@" and a domain after it, no spaces or angle brackets. Mail from any other sender
    // (none, an empty one, a name alone) is always screened, and no rule is
    // ever made for it.
    static bool isUsableSender(const QString& address);

    // An address rule beats a domain rule whatever their priorities; a domain
    // rule beats being a known correspondent; everyone else is screened, and
    // so is every sender that is not usable, whatever the rules say.
    SenderDecision decide(const QString& address, const QSet<QString>& knownCorrespondents,
                          const std::vector<SenderRule>& rules) const;
    DomainBlockGuard domainBlockGuard(const QString& domain) const;
    RiskFlags assessRisk(const std::optional<QString>& displayName, const QString& address) const;
};

}  // namespace fenro
