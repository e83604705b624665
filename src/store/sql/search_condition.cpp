/*
 * Translates a parsed query into an SQL condition on `messages m`, keeping the values apart from
 * the text. ConditionBuilder hands out a numbered placeholder for each value and joins the parts
 * with AND, while the helper functions turn scopes, clauses and terms into those parts. bindTo
 * later walks the values in the same order, so text and values must come from the same builder.
 * Two conditions can be built: the full match, and a looser one for walking by date.
 */
#include "store/sql/search_condition.h"

#include "core/db/sqlite_connection.h"
#include "store/sql/message_row.h"
#include "store/records/mail_vocabulary.h"

#include <optional>

namespace fenro::messageSearch {
namespace {

constexpr int firstParameter = 3;

namespace folder = vocabulary::folder;
namespace screening = vocabulary::screening;

// Builds a condition, numbering each value's parameter as it is added.
class ConditionBuilder {
public:
    // The value is stored before the number is worked out, so the first gives 3 + 1 - 1 = ?3 and
    // the second ?4. bindTo counts the same way, so values must never be reordered or removed.
    std::string parameter(std::variant<QString, std::int64_t> value)
    {
        condition_.values.push_back(std::move(value));
        return "?" + std::to_string(firstParameter + static_cast<int>(condition_.values.size()) - 1);
    }

    // Parts are joined as they are, so one containing OR must bring its own parentheses or the AND
    // would split it.
    void add(const std::string& part)
    {
        if (!condition_.sql.empty())
            condition_.sql += " AND ";
        condition_.sql += part;
    }

    // An empty condition becomes "1", which is true for every row, so the result can always stand
    // in a WHERE. The condition is moved out, which ends the builder's use.
    SqlCondition done()
    {
        if (condition_.sql.empty())
            condition_.sql = "1";
        return std::move(condition_);
    }

private:
    SqlCondition condition_;
};

std::string attachmentWhere(const std::string& also)
{
    return "EXISTS (SELECT 1 FROM attachments a WHERE a.message_id = m.id" + also + ")";
}

// The NULL test matters under NOT: a bare comparison with a missing date is NULL, and so is its
// negation, so the message would match neither. With the test it is false, and an excluded date
// term finds undated messages.
std::string datedWhere(const std::string& comparison, const std::string& value)
{
    return "(m.sent_at IS NOT NULL AND m.sent_at " + comparison + " " + value + ")";
}

// `text` is a placeholder such as "?5", not the words searched for. Being numbered, it can appear
// twice in the default case while its value is bound once.
std::string textCondition(SearchTermKind kind, const std::string& text)
{
    switch (kind) {
    case SearchTermKind::from:
        return "contains_folded(" + text + ", m.from_address, m.from_display)";
    case SearchTermKind::to:
        return "contains_folded(" + text + ", m.to_addresses)";
    case SearchTermKind::cc:
        return "contains_folded(" + text + ", m.cc_addresses)";
    case SearchTermKind::subject:
        return "contains_folded(" + text + ", m.subject)";
    case SearchTermKind::filename:
        return attachmentWhere(" AND contains_folded(" + text + ", a.filename)");
    default:
        return "(contains_folded(" + text + ", m.from_address, m.from_display, m.subject, m.preview)"
             + " OR contains_folded(" + text + ", (SELECT plain_text FROM message_bodies WHERE message_id = m.id)))";
    }
}

std::string termCondition(const SearchTerm& term, ConditionBuilder& builder)
{
    switch (term.kind) {
    case SearchTermKind::words:
    case SearchTermKind::from:
    case SearchTermKind::to:
    case SearchTermKind::cc:
    case SearchTermKind::subject:
    case SearchTermKind::filename:
        return textCondition(term.kind, builder.parameter(term.text));
    case SearchTermKind::hasAttachment:
        return attachmentWhere("");
    case SearchTermKind::unread:
        return "m.is_read = 0";
    case SearchTermKind::read:
        return "m.is_read = 1";
    case SearchTermKind::starred:
        return "m.is_flagged = 1";
    case SearchTermKind::snoozed:
        return "m.mailbox_id = " + builder.parameter(folder::snoozed);
    case SearchTermKind::sentBefore:
        // The bounds meet without overlap: a message sent exactly at the given second is not
        // before it but does count as since it.
        return datedWhere("<", builder.parameter(*messageRow::toSeconds(term.time)));
    case SearchTermKind::sentSince:
        return datedWhere(">=", builder.parameter(*messageRow::toSeconds(term.time)));
    }
    // A kind the switch does not handle matches nothing, or everything when the term is excluded.
    return "0";
}

// One matching term is enough for the clause. It needs at least one term, as an empty list would
// leave "()", which is not valid SQL.
std::string clauseCondition(const SearchClause& clause, ConditionBuilder& builder)
{
    std::string sql;
    for (const SearchTerm& term : clause.anyOf) {
        if (!sql.empty())
            sql += " OR ";
        const std::string condition = termCondition(term, builder);
        // NOT binds more loosely than = in SQLite, so "NOT m.is_read = 0" negates the whole
        // comparison without further parentheses.
        sql += term.excluded ? "NOT " + condition : condition;
    }
    return "(" + sql + ")";
}

std::optional<QString> folderOf(SearchScope scope)
{
    switch (scope) {
    case SearchScope::inbox:
        return folder::inbox;
    case SearchScope::archive:
        return folder::archive;
    case SearchScope::sent:
        return folder::sent;
    case SearchScope::trash:
        return folder::trash;
    case SearchScope::snoozed:
        return folder::snoozed;
    default:
        return std::nullopt;
    }
}

// `anywhere` adds nothing, so trash and unscreened senders are included; `screening` takes pending
// messages from any folder. The rest want accepted messages, in the scope's folder or, without
// one, outside the trash. For the inbox this gives "m.screening_state = ?3 AND m.mailbox_id = ?4".
void addScope(SearchScope scope, ConditionBuilder& builder)
{
    if (scope == SearchScope::anywhere)
        return;
    if (scope == SearchScope::screening) {
        builder.add("m.screening_state = " + builder.parameter(screening::pending));
        return;
    }
    builder.add("m.screening_state = " + builder.parameter(screening::accepted));
    if (const auto name = folderOf(scope))
        builder.add("m.mailbox_id = " + builder.parameter(*name));
    else
        builder.add("m.mailbox_id <> " + builder.parameter(folder::trash));
}

}  // namespace

void SqlCondition::bindTo(SqliteStatement& statement) const
{
    int index = firstParameter;
    for (const auto& value : values)
        std::visit([&](const auto& bound) { statement.bind(index++, bound); }, value);
}

// The scope takes the first numbers and the clauses follow: a word searched in the inbox becomes
// ?5.
SqlCondition matchingCondition(const MessageQuery& query)
{
    ConditionBuilder builder;
    addScope(query.scope, builder);
    for (const SearchClause& clause : query.clauses)
        builder.add(clauseCondition(clause, builder));
    return builder.done();
}

// Looser than matchingCondition: a folder scope drops the screening test and `everywhere` lets
// trash through, so rows walked this way still need the full check. Both conditions start at ?3
// with different values, so they cannot share one statement as they stand.
SqlCondition walkedScope(SearchScope scope)
{
    ConditionBuilder builder;
    if (const auto name = folderOf(scope))
        builder.add("m.mailbox_id = " + builder.parameter(*name));
    else if (scope == SearchScope::screening)
        builder.add("m.screening_state = " + builder.parameter(screening::pending));
    else if (scope == SearchScope::everywhere)
        builder.add("m.screening_state = " + builder.parameter(screening::accepted));
    return builder.done();
}

}  // namespace fenro::messageSearch
