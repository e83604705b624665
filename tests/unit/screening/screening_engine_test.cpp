/*
 * Checks ScreeningEngine by running tables of senders, known correspondents and rules through it
 * and comparing the answers. Taken together, the rows for decide fix an order of precedence: an
 * unusable address is screened whatever else applies, then an address rule counts, then a domain
 * rule, then the known correspondents, and a sender none of them covers waits for screening. The
 * rows share no state, so they can be added or moved freely. A failing row prints its name or
 * domain and the loop goes on.
 */
#include "mail/screening/screening_engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace fenro {
namespace {

// Stores the value exactly as given, although the field is called normalizedValue; one row below
// relies on that by passing stray spaces and capitals. The designated initializers have to follow
// the order in which SenderRule declares its members.
SenderRule addressRule(QString value, SenderAction action, int priority = 0)
{
    return SenderRule{.type = RuleType::address, .normalizedValue = value, .action = action, .priority = priority};
}

// Two domain rules written without a priority tie at 0, and then their order in the list settles
// the matter.
SenderRule domainRule(QString value, SenderAction action, int priority = 0)
{
    return SenderRule{.type = RuleType::domain, .normalizedValue = value, .action = action, .priority = priority};
}

// One call of decide and the answer it must give. The rules sit in a vector because their order
// matters when priorities are equal.
struct DecideCase {
    const char* name;
    QString address;
    QSet<QString> known;
    std::vector<SenderRule> rules;
    SenderDecision expected;
};

TEST(ScreeningEngine, Decide)
{
    // Two domain rules for example.com with priorities 1 and 1 give the first rule's block, while
    // 1 and 2 give the second rule's accept, so a later rule has to be strictly stronger to win.
    // An address rule of priority 0 still beats a domain rule of priority 10, since priority does
    // not count across the two types. Several actions share an answer: muteNotifications and
    // allowNotifications both come out as accept, and markSpam as block.
    const std::vector<DecideCase> cases{
        {"unknown sender without rules waits", "new@acme.test", {}, {}, SenderDecision::screen},
        {"known correspondent is accepted", "bob@acme.test", {"bob@acme.test"}, {}, SenderDecision::accept},
        {"known correspondents are normalized too", "bob@acme.test", {"  Bob@ACME.test "}, {},
         SenderDecision::accept},
        {"sender is normalized before matching", "  Alice@Example.COM ", {},
         {addressRule("alice@example.com", SenderAction::block)}, SenderDecision::block},
        {"stored rule value is normalized before matching", "alice@example.com", {},
         {addressRule("  ALICE@Example.com ", SenderAction::block)}, SenderDecision::block},
        {"address rule beats a stronger domain rule", "alice@example.com", {},
         {domainRule("example.com", SenderAction::block, 10), addressRule("alice@example.com", SenderAction::accept)},
         SenderDecision::accept},
        {"equal priorities: the first rule decides", "x@example.com", {},
         {domainRule("example.com", SenderAction::block, 1), domainRule("example.com", SenderAction::accept, 1)},
         SenderDecision::block},
        {"a later rule with higher priority decides", "x@example.com", {},
         {domainRule("example.com", SenderAction::block, 1), domainRule("example.com", SenderAction::accept, 2)},
         SenderDecision::accept},
        {"a blocked domain blocks a known correspondent", "bob@acme.test", {"bob@acme.test"},
         {domainRule("acme.test", SenderAction::block)}, SenderDecision::block},
        {"a screen rule screens a known correspondent", "bob@acme.test", {"bob@acme.test"},
         {addressRule("bob@acme.test", SenderAction::screen)}, SenderDecision::screen},
        {"domain of an address with two at signs is after the last", "a@b@evil.test", {},
         {domainRule("evil.test", SenderAction::block)}, SenderDecision::block},
        {"an address rule never matches by domain", "x@example.com", {},
         {addressRule("example.com", SenderAction::block)}, SenderDecision::screen},
        {"a domain rule never matches a whole address", "x@example.com", {},
         {domainRule("x@example.com", SenderAction::block)}, SenderDecision::screen},
        {"muting notifications still accepts", "x@example.com", {},
         {addressRule("x@example.com", SenderAction::muteNotifications)}, SenderDecision::accept},
        {"allowing notifications accepts", "x@example.com", {},
         {addressRule("x@example.com", SenderAction::allowNotifications)}, SenderDecision::accept},
        {"marking as spam blocks", "x@example.com", {}, {domainRule("example.com", SenderAction::markSpam)},
         SenderDecision::block},
        {"an empty address is screened", "", {}, {domainRule("example.com", SenderAction::accept)},
         SenderDecision::screen},
        // Rules for senders that name no one were stored by older versions;
        // they never let such mail through.
        {"an empty address is screened despite an accepting empty rule", "  ", {},
         {addressRule("", SenderAction::accept), domainRule("", SenderAction::accept)}, SenderDecision::screen},
        {"an empty address is screened though it is a known correspondent", "", {""}, {}, SenderDecision::screen},
        {"the null sender <> is screened", "<>", {}, {addressRule("<>", SenderAction::accept)},
         SenderDecision::screen},
        {"a name without an address is screened", "Alice", {"alice"},
         {addressRule("alice", SenderAction::accept), domainRule("alice", SenderAction::accept)},
         SenderDecision::screen},
        {"an address without a local part is screened", "@example.com", {},
         {domainRule("example.com", SenderAction::accept)}, SenderDecision::screen},
        {"an address with a space is screened", "ann smith@example.com", {},
         {domainRule("example.com", SenderAction::accept)}, SenderDecision::screen},
        {"a usable address still follows its rule", "ann@example.com", {},
         {domainRule("example.com", SenderAction::accept)}, SenderDecision::accept},
    };
    const ScreeningEngine engine;
    for (const auto& c : cases)
        EXPECT_EQ(engine.decide(c.address, c.known, c.rules), c.expected) << c.name;
}

TEST(ScreeningEngine, AddressHelpers)
{
    // Trimming covers the tab as well as spaces, and lowercasing covers both sides of the at sign.
    EXPECT_EQ(ScreeningEngine::normalizeAddress("  Alice@Example.COM \t"), "alice@example.com");
    EXPECT_EQ(ScreeningEngine::domainOf("  Alice@Example.COM "), "example.com");
    EXPECT_EQ(ScreeningEngine::domainOf("a@b@Evil.test"), "evil.test");
    // Text without an at sign comes back whole, so domainOf does not tell whether an address is
    // usable. For that reason decide has to screen the sender Alice before it matches domains;
    // otherwise the accepting domain rule for alice would let it in.
    EXPECT_EQ(ScreeningEngine::domainOf(" NoAtSign "), "noatsign");
    EXPECT_EQ(ScreeningEngine::domainOf(""), "");
}

TEST(ScreeningEngine, SixteenPublicMailboxDomainsNeedAStrongWarning)
{
    // Keep these in step with the engine's own list: a domain dropped there fails here and is
    // printed.
    const std::vector<QString> publicDomains{
        "gmail.com",  "googlemail.com", "outlook.com", "hotmail.com",    "live.com", "msn.com",
        "yahoo.com",  "ymail.com",      "icloud.com",  "me.com",         "mac.com",  "aol.com",
        "proton.me",  "protonmail.com", "gmx.com",     "mail.com",
    };
    const ScreeningEngine engine;
    for (const QString& domain : publicDomains)
        EXPECT_EQ(engine.domainBlockGuard(domain), DomainBlockGuard::requiresStrongWarning) << domain.toStdString();
}

TEST(ScreeningEngine, DomainBlockGuard)
{
    // The guard compares the whole normalized domain. mail.gmail.com ends with the listed
    // gmail.com, and gmail.co is the beginning of it, yet both are allowed, so neither a suffix
    // nor a prefix test would do.
    const struct {
        QString domain;
        DomainBlockGuard expected;
    } cases[]{
        {"  GMAIL.COM ", DomainBlockGuard::requiresStrongWarning},
        {"acme-corp.test", DomainBlockGuard::allowed},
        {"mail.gmail.com", DomainBlockGuard::allowed},
        {"gmail.co", DomainBlockGuard::allowed},
        {"", DomainBlockGuard::allowed},
    };
    const ScreeningEngine engine;
    for (const auto& c : cases)
        EXPECT_EQ(engine.domainBlockGuard(c.domain), c.expected) << c.domain.toStdString();
}

// One sender and the flags expected for it. Flags left out of the braces keep their defaults, so
// empty braces stand for a sender without a warning sign.
struct RiskCase {
    const char* name;
    std::optional<QString> displayName;
    QString address;
    RiskFlags expected;
};

TEST(ScreeningEngine, AssessRisk)
{
    // The domain and the name are judged by different measures. In a domain, ASCII letters beside
    // non-ASCII ones raise mixedScript, so even café.test is flagged, while 123-п.рф is not,
    // because digits and hyphens are no letters. In a name, mixedScriptName needs the scripts
    // mixed within one word: PayPal with two Cyrillic letters is flagged, but Ivan beside Иван is
    // not, nor are accented Latin letters.
    const std::vector<RiskCase> cases{
        {"plain sender", QString("Alice"), "alice@example.com", {}},
        {"no display name", std::nullopt, "alice@example.com", {}},
        {"name carries another address", QString("PayPal <service@paypal.com>"), "scam@evil.test",
         {.displayNameMismatch = true}},
        {"name carries the sender's own address in other case", QString("Alice (ALICE@Example.com)"),
         "alice@example.com", {}},
        {"only the first embedded address counts", QString("a@first.test or b@second.test"), "b@second.test",
         {.displayNameMismatch = true}},
        {"text without a full address is no address", QString("support@paypal"), "x@y.test", {}},
        {"ASCII letters with one Cyrillic letter", std::nullopt, QString::fromUtf8("x@p\u0430ypal.com"),
         {.mixedScript = true}},
        {"ASCII letters with one accented Latin letter", std::nullopt, QString::fromUtf8("x@caf\u00e9.test"),
         {.mixedScript = true}},
        {"wholly Cyrillic domain", std::nullopt, QString::fromUtf8("x@\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444"),
         {}},
        {"ASCII-encoded international domain", std::nullopt, "x@xn--e1afmkfd.xn--p1ai", {}},
        {"digits and hyphens with non-ASCII are not Latin letters", std::nullopt,
         QString::fromUtf8("x@123-\u043f.\u0440\u0444"), {}},
        {"both signs at once", QString("ceo@acme.test"), QString::fromUtf8("ceo@\u0430cme.test"),
         {.mixedScript = true, .displayNameMismatch = true}},
        {"another address with a full-width at sign", QString::fromUtf8("alice\uff20example.test"), "eve@other.test",
         {.displayNameMismatch = true}},
        {"another address with a small at sign", QString::fromUtf8("support\ufe6bpaypal.com"), "eve@other.test",
         {.displayNameMismatch = true}},
        {"another address wholly in full-width letters",
         QString::fromUtf8("\uff53\uff55\uff50\uff50\uff4f\uff52\uff54\uff20\uff42\uff41\uff4e\uff4b.\uff43\uff4f\uff4d"),
         "eve@other.test", {.displayNameMismatch = true}},
        {"the sender's own address with a full-width at sign", QString::fromUtf8("alice\uff20example.test"),
         "alice@example.test", {}},
        {"a brand with Cyrillic look-alike letters", QString::fromUtf8("P\u0430yP\u0430l"), "service@pay.test",
         {.mixedScriptName = true}},
        {"a brand with a Greek look-alike letter", QString::fromUtf8("Micr\u03bfsoft Support"), "help@ms.test",
         {.mixedScriptName = true}},
        {"the brand in Latin letters", QString("PayPal Service"), "service@paypal.com", {}},
        {"a name wholly in Cyrillic", QString::fromUtf8("\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432"),
         "ivan@example.ru", {}},
        {"a Latin name and a Cyrillic name side by side",
         QString::fromUtf8("Ivan \u0418\u0432\u0430\u043d"), "ivan@example.ru", {}},
        {"accented Latin letters", QString::fromUtf8("J\u00fcrgen M\u00fcller-\u0160imek"), "j@example.de", {}},
        {"Japanese writing mixes its own scripts", QString::fromUtf8("\u5c71\u7530\u305f\u308d\u3046"),
         "t@example.jp", {}},
    };
    const ScreeningEngine engine;
    for (const auto& c : cases)
        EXPECT_EQ(engine.assessRisk(c.displayName, c.address), c.expected) << c.name;
}

}  // namespace
}  // namespace fenro
