/*
 * Turns a sender's address, the stored rules and the known correspondents into accept, block or
 * screen, and separately derives impersonation flags from the domain and the display name. A
 * decision goes down a fixed ladder: usable address, address rule, domain rule, known
 * correspondent; the first step with an answer ends it. The risk flags play no part in that
 * decision. Addresses are trimmed and lower-cased before they are compared with rules or
 * correspondents.
 */
#include "mail/screening/screening_engine.h"

#include "mail/screening/confusables.h"

#include <QRegularExpression>

#include <algorithm>

namespace fenro {
namespace {

// The big free mailbox services, matched exactly (no sub-domains).
const QSet<QString>& publicMailboxDomains()
{
    // Entries must be written in lower case: the domain asked about is normalized before the
    // lookup, these are not.
    static const QSet<QString> domains{
        QStringLiteral("gmail.com"), QStringLiteral("googlemail.com"),
        QStringLiteral("outlook.com"), QStringLiteral("hotmail.com"), QStringLiteral("live.com"), QStringLiteral("msn.com"),
        QStringLiteral("yahoo.com"), QStringLiteral("ymail.com"),
        QStringLiteral("icloud.com"), QStringLiteral("me.com"), QStringLiteral("mac.com"),
        QStringLiteral("aol.com"),
        QStringLiteral("proton.me"), QStringLiteral("protonmail.com"),
        QStringLiteral("gmx.com"),
        QStringLiteral("mail.com"),
    };
    return domains;
}

// An ASCII e-mail address anywhere in a text. Deliberately ASCII-only and
// case-sensitive in its ranges.
const QRegularExpression& addressPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})"));
    return pattern;
}

// The first rule of `type` whose value matches, unless a later one has a
// strictly higher priority.
std::optional<SenderRule> bestMatch(const std::vector<SenderRule>& rules, RuleType type, const QString& value)
{
    std::optional<SenderRule> best;
    for (const SenderRule& rule : rules) {
        // The rule's value is normalized here, but `value` must arrive normalized. A domain rule
        // has to equal the whole domain: one for "example.com" does not cover "mail.example.com".
        if (rule.type != type || ScreeningEngine::normalizeAddress(rule.normalizedValue) != value)
            continue;
        // With priorities 1, 5, 5 the second rule wins, since a tie keeps the earlier one.
        if (!best || rule.priority > best->priority)
            best = rule;
    }
    return best;
}

SenderDecision toDecision(SenderAction action)
{
    // The two notification actions count as accept, because they concern alerts and not whether
    // the mail is let in. With no default label, a compiler's switch warning can point out an
    // action added later.
    switch (action) {
    case SenderAction::accept:
    case SenderAction::allowNotifications:
    case SenderAction::muteNotifications:
        return SenderDecision::accept;
    case SenderAction::block:
    case SenderAction::markSpam:
        return SenderDecision::block;
    case SenderAction::screen:
        break;
    }
    return SenderDecision::screen;
}

bool isAsciiLetter(char32_t codePoint)
{
    return (codePoint >= U'A' && codePoint <= U'Z') || (codePoint >= U'a' && codePoint <= U'z');
}

bool hasMixedScript(const QString& domain)
{
    bool hasLatin = false;
    bool hasNonAscii = false;
    // Read as whole code points, so a character outside the basic plane counts once. "пример.com"
    // is mixed through its ASCII ending; "пример.рф" has no ASCII letter and is not.
    for (const char32_t codePoint : domain.toUcs4()) {
        hasLatin = hasLatin || isAsciiLetter(codePoint);
        hasNonAscii = hasNonAscii || codePoint > 127;
    }
    return hasLatin && hasNonAscii;
}

std::optional<QString> embeddedAddress(const QString& displayName)
{
    const QRegularExpressionMatch match = addressPattern().match(displayName);
    if (!match.hasMatch())
        return std::nullopt;
    return ScreeningEngine::normalizeAddress(match.captured(0));
}

// Whether the name shows an address other than `sender`: written plainly,
// or in characters that look like an address's (a full-width "＠", letters
// of another script), which are compared by their confusable skeletons.
bool showsAnotherAddress(const QString& name, const QString& sender)
{
    const std::optional<QString> plain = embeddedAddress(name);
    // `sender` must already be normalized, as the address found in the name is; otherwise a
    // difference in case alone would count as another address.
    if (plain && *plain != sender)
        return true;
    const std::optional<QString> lookAlike = embeddedAddress(lookAlikeSkeleton(name.toLower()));
    return lookAlike && *lookAlike != lookAlikeSkeleton(sender);
}

// Correspondents are usually stored normalized, so a direct hit is tried
// before normalizing each of them.
bool isKnown(const QString& normalized, const QSet<QString>& knownCorrespondents)
{
    if (knownCorrespondents.contains(normalized))
        return true;
    return std::any_of(knownCorrespondents.begin(), knownCorrespondents.end(), [&](const QString& known) {
        return ScreeningEngine::normalizeAddress(known) == normalized;
    });
}

}  // namespace

QString ScreeningEngine::normalizeAddress(const QString& address)
{
    return address.trimmed().toLower();
}

QString ScreeningEngine::domainOf(const QString& address)
{
    const QString normalized = normalizeAddress(address);
    const qsizetype at = normalized.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? normalized : normalized.mid(at + 1);
}

bool ScreeningEngine::isPublicMailboxDomain(const QString& domain)
{
    return publicMailboxDomains().contains(normalizeAddress(domain));
}

bool ScreeningEngine::isUsableSender(const QString& address)
{
    // The domain part admits no "@", so the split falls on the last one: "a@b@c" passes, while
    // "bob", "@c" and "bob@" fail.
    static const QRegularExpression usable(QStringLiteral(R"(^[^\s<>]+@[^@\s<>]+$)"));
    return usable.match(normalizeAddress(address)).hasMatch();
}

SenderDecision ScreeningEngine::decide(const QString& address, const QSet<QString>& knownCorrespondents,
                                       const std::vector<SenderRule>& rules) const
{
    // This has to come before the rules: for a bare "example.com", domainOf returns the whole
    // text, which would then match a domain rule for example.com.
    if (!isUsableSender(address))
        return SenderDecision::screen;
    const QString normalized = normalizeAddress(address);
    // A rule that is found ends the search even when its action is to screen, so a known
    // correspondent with such a rule still waits.
    if (const auto rule = bestMatch(rules, RuleType::address, normalized))
        return toDecision(rule->action);
    if (const auto rule = bestMatch(rules, RuleType::domain, domainOf(normalized)))
        return toDecision(rule->action);
    return isKnown(normalized, knownCorrespondents) ? SenderDecision::accept : SenderDecision::screen;
}

DomainBlockGuard ScreeningEngine::domainBlockGuard(const QString& domain) const
{
    return isPublicMailboxDomain(domain) ? DomainBlockGuard::requiresStrongWarning : DomainBlockGuard::allowed;
}

RiskFlags ScreeningEngine::assessRisk(const std::optional<QString>& displayName, const QString& address) const
{
    // A missing name is treated as empty, for which both name checks answer false; the domain is
    // still examined.
    const QString name = displayName.value_or(QString());
    return RiskFlags{
        .mixedScript = hasMixedScript(domainOf(address)),
        .displayNameMismatch = showsAnotherAddress(name, normalizeAddress(address)),
        .mixedScriptName = hasWordOfMixedScripts(name),
    };
}

}  // namespace fenro
