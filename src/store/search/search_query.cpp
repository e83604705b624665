/*
 * Turns a typed search text into a MessageQuery. Reader cuts the text into pieces at spaces and
 * quotes, and Parser makes each piece a term, a scope or an OR join and gathers the result in
 * query_. Terms joined by OR share a clause, while other terms each open a new one. A helper that
 * cannot read its part calls refuse, whose exception parseSearch catches and hands back as the
 * error text. isBlank and matchedTexts work on the finished query alone.
 */
#include "store/search/search_query.h"

#include "core/text_folding.h"

#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace fenro {
namespace {

// A text that cannot be read; its message is shown to the user.
struct SearchSyntaxError : std::runtime_error {
    explicit SearchSyntaxError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

[[noreturn]] void refuse(const QString& text)
{
    throw SearchSyntaxError(text);
}

const QStringList operatorNames{
    QStringLiteral("from"),       QStringLiteral("to"),          QStringLiteral("cc"),
    QStringLiteral("subject"),    QStringLiteral("has"),         QStringLiteral("filename"),
    QStringLiteral("is"),         QStringLiteral("in"),          QStringLiteral("before"),
    QStringLiteral("after"),      QStringLiteral("older_than"), QStringLiteral("newer_than")};

// The number of single-character edits between two names.
qsizetype editDistance(const QString& a, const QString& b)
{
    // Two rows of the table are enough: previous[j] holds the edits between the first i - 1
    // letters of a and the first j letters of b. The starting row is j insertions into an empty
    // name.
    std::vector<qsizetype> previous(static_cast<std::size_t>(b.size() + 1));
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[static_cast<std::size_t>(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        std::vector<qsizetype> current(previous.size());
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const auto at = static_cast<std::size_t>(j);
            // Swapped letters cost two edits: "form" against "from" replaces two letters and gives
            // 2.
            const qsizetype substitution = previous[at - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[at] = std::min({previous[at] + 1, current[at - 1] + 1, substitution});
        }
        previous = std::move(current);
    }
    return previous.back();
}

// The operator a mistyped name was meant to be: one edit away for short
// names, two for longer ones. Any other "word:" is searched as text, so
// that "re:" or a link still finds what it says.
std::optional<QString> meantOperator(const QString& name)
{
    const qsizetype allowed = name.size() <= 3 ? 1 : 2;
    for (const QString& known : operatorNames) {
        // The first name in range wins, so the order of operatorNames matters: "ic" is one edit
        // from cc, is and in, and gives cc.
        if (editDistance(name, known) <= allowed)
            return known;
    }
    return std::nullopt;
}

bool isOperatorName(const QString& name)
{
    // The caller lowers the case first. Digits fail, so "10:30" stays plain text.
    static const QRegularExpression pattern(QStringLiteral("^[a-z_]+$"));
    return pattern.match(name).hasMatch();
}

// One piece of the text: a word (possibly "name:value") or a quoted phrase,
// with whether a "-" came before it.
struct Piece {
    QString text;
    bool quoted = false;
    bool excluded = false;
};

class Reader {
public:
    explicit Reader(const QString& text) : text_(text) {}

    // Besides testing for the end, this moves the cursor past spaces; next relies on that, since
    // it expects to stand on the first character of a piece.
    bool atEnd()
    {
        while (position_ < text_.size() && text_[position_].isSpace())
            ++position_;
        return position_ >= text_.size();
    }

    bool peekQuote() const { return position_ < text_.size() && text_[position_] == QLatin1Char('"'); }

    // The next piece; the caller checked that there is one.
    Piece next()
    {
        Piece piece;
        // A "-" at the end of the text or before a space excludes nothing and is read as a word.
        if (text_[position_] == QLatin1Char('-') && position_ + 1 < text_.size() && !text_[position_ + 1].isSpace()) {
            piece.excluded = true;
            ++position_;
        }
        if (peekQuote()) {
            piece.text = quoted();
            piece.quoted = true;
        } else {
            piece.text = word();
        }
        return piece;
    }

    // The phrase starting at the quote under the cursor.
    QString quoted()
    {
        // There is no escape for a quote, so the phrase ends at the next one. Text that follows
        // the closing quote without a space starts a new piece.
        const qsizetype closing = text_.indexOf(QLatin1Char('"'), position_ + 1);
        if (closing < 0)
            refuse(QStringLiteral("Unclosed quote"));
        const QString phrase = text_.mid(position_ + 1, closing - position_ - 1);
        position_ = closing + 1;
        return phrase;
    }

private:
    QString word()
    {
        const qsizetype start = position_;
        while (position_ < text_.size() && !text_[position_].isSpace()) {
            // Stops subject:"weekly report" after the colon, so termOf can read the quoted value
            // with its spaces. The index position_ - 1 is in range because next calls word only
            // when the first character is not a quote.
            if (text_[position_] == QLatin1Char('"') && text_[position_ - 1] == QLatin1Char(':'))
                break;
            ++position_;
        }
        return text_.mid(start, position_ - start);
    }

    // Held by reference: the text must outlive the reader, as it does within parseSearch.
    const QString& text_;
    qsizetype position_ = 0;
};

std::optional<QDate> dateOf(const QString& value)
{
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/MM/dd")}) {
        // A day that does not exist, such as 2023-02-30, is invalid in both formats and ends up
        // refused by dayStart.
        const QDate date = QDate::fromString(value, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

QDateTime dayStart(const QString& name, const QString& value)
{
    const auto date = dateOf(value);
    if (!date)
        refuse(QStringLiteral("Invalid date '%1' for %2: — use YYYY-MM-DD").arg(value, name));
    // The start of the local day serves both operators: after: includes the named day and before:
    // leaves it out.
    return date->startOfDay();
}

QDateTime ageBack(const QString& name, const QString& value, const QDateTime& now)
{
    // Five digits at most keep the count well inside an int.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})([dmy])$"));
    const auto match = pattern.match(value);
    if (!match.hasMatch())
        refuse(QStringLiteral("Invalid age '%1' for %2: — use a number and d, m or y, as in 7d").arg(value, name));
    const int count = match.captured(1).toInt();
    const QChar unit = match.captured(2).front();
    if (unit == QLatin1Char('d'))
        return now.addDays(-count);
    // addMonths falls back to the last day of a shorter month: 1m from 31 March is the end of
    // February.
    if (unit == QLatin1Char('m'))
        return now.addMonths(-count);
    return now.addYears(-count);
}

SearchTerm flagTerm(const QString& value)
{
    static const QList<std::pair<QString, SearchTermKind>> flags{
        {QStringLiteral("unread"), SearchTermKind::unread},
        {QStringLiteral("read"), SearchTermKind::read},
        {QStringLiteral("starred"), SearchTermKind::starred},
        {QStringLiteral("snoozed"), SearchTermKind::snoozed}};
    for (const auto& [name, kind] : flags) {
        if (value == name)
            return {.kind = kind};
    }
    refuse(QStringLiteral("Unknown value '%1' for is: — use unread, read, starred or snoozed").arg(value));
}

SearchScope scopeOf(const QString& value)
{
    static const QList<std::pair<QString, SearchScope>> scopes{
        {QStringLiteral("inbox"), SearchScope::inbox},         {QStringLiteral("archive"), SearchScope::archive},
        {QStringLiteral("sent"), SearchScope::sent},           {QStringLiteral("trash"), SearchScope::trash},
        {QStringLiteral("snoozed"), SearchScope::snoozed},     {QStringLiteral("screening"), SearchScope::screening},
        {QStringLiteral("anywhere"), SearchScope::anywhere}};
    for (const auto& [name, scope] : scopes) {
        if (value == name)
            return scope;
    }
    refuse(QStringLiteral("Unknown folder '%1' for in: — use inbox, archive, sent, snoozed, trash, screening or "
                          "anywhere")
               .arg(value));
}

// A folded text to look for; an empty one is refused.
QString searchedText(const QString& name, const QString& value)
{
    // Trimmed before the test, so a quoted value of spaces is refused just like a bare from: with
    // nothing after it.
    const QString folded = foldCase(value.trimmed());
    if (folded.isEmpty())
        refuse(QStringLiteral("%1: needs a value").arg(name));
    return folded;
}

class Parser {
public:
    Parser(const QString& text, const QDateTime& now) : reader_(text), now_(now) {}

    MessageQuery read()
    {
        bool joinNext = false;
        while (!reader_.atEnd()) {
            Piece piece = reader_.next();
            if (!piece.quoted && !piece.excluded && piece.text == QStringLiteral("OR")) {
                // Refuses a leading, doubled or trailing OR. An in: leaves no clause behind, so
                // "in:inbox OR x" is refused as well.
                if (query_.clauses.empty() || joinNext || reader_.atEnd())
                    refuse(QStringLiteral("OR needs a term on each side"));
                joinNext = true;
                continue;
            }
            const auto term = termOf(piece);
            if (!term)
                continue;
            // OR binds tighter than the space between words: "a OR b c" gives two clauses, {a, b}
            // and {c}, and "a OR b OR c" gives one.
            if (joinNext)
                query_.clauses.back().anyOf.push_back(*term);
            else
                query_.clauses.push_back({.anyOf = {*term}});
            joinNext = false;
        }
        return query_;
    }

private:
    // The term of a piece; none for in:, which sets the scope instead.
    std::optional<SearchTerm> termOf(const Piece& piece)
    {
        // A quoted piece is treated as having no colon, so "from:ann" in quotes is searched as
        // text. A leading colon gives 0 and is text too.
        const qsizetype colon = piece.quoted ? -1 : piece.text.indexOf(QLatin1Char(':'));
        const QString name = colon > 0 ? piece.text.left(colon).toLower() : QString();
        if (piece.text.trimmed().isEmpty())
            return std::nullopt;
        if (colon <= 0 || !isOperatorName(name))
            return wordsTerm(piece);
        if (!operatorNames.contains(name)) {
            if (const auto meant = meantOperator(name))
                refuse(QStringLiteral("Unknown operator '%1:' — did you mean %2:?").arg(name, *meant));
            return wordsTerm(piece);
        }
        QString value = piece.text.mid(colon + 1);
        // The value is empty when word stopped at a quote after the colon. With a space in
        // between, peekQuote is false, so from: "ann" is refused as having no value.
        if (value.isEmpty() && reader_.peekQuote())
            value = reader_.quoted();
        if (name == QStringLiteral("in")) {
            setScope(piece, value.toLower());
            return std::nullopt;
        }
        SearchTerm term = operatorTerm(name, value);
        term.excluded = piece.excluded;
        return term;
    }

    SearchTerm wordsTerm(const Piece& piece) const
    {
        // The text is not trimmed here, so spaces at the edges of a quoted phrase are part of what
        // is looked for.
        return {.kind = SearchTermKind::words, .text = foldCase(piece.text), .excluded = piece.excluded};
    }

    void setScope(const Piece& piece, const QString& value)
    {
        if (piece.excluded)
            refuse(QStringLiteral("in: cannot be excluded"));
        // scopeGiven, not scope, tells whether an in: came before, since scope holds a default
        // from the start.
        if (query_.scopeGiven)
            refuse(QStringLiteral("Only one in: per search"));
        query_.scope = scopeOf(value);
        query_.scopeGiven = true;
    }

    SearchTerm operatorTerm(const QString& name, const QString& value) const
    {
        if (name == QStringLiteral("from"))
            return {.kind = SearchTermKind::from, .text = searchedText(name, value)};
        if (name == QStringLiteral("subject"))
            return {.kind = SearchTermKind::subject, .text = searchedText(name, value)};
        if (name == QStringLiteral("filename"))
            return {.kind = SearchTermKind::filename, .text = searchedText(name, value)};
        if (name == QStringLiteral("to"))
            return {.kind = SearchTermKind::to, .text = searchedText(name, value)};
        if (name == QStringLiteral("cc"))
            return {.kind = SearchTermKind::cc, .text = searchedText(name, value)};
        if (name == QStringLiteral("has")) {
            if (value.toLower() != QStringLiteral("attachment"))
                refuse(QStringLiteral("Unknown value '%1' for has: — use has:attachment").arg(value));
            return {.kind = SearchTermKind::hasAttachment};
        }
        if (name == QStringLiteral("is"))
            return flagTerm(value.toLower());
        if (name == QStringLiteral("before"))
            return {.kind = SearchTermKind::sentBefore, .time = dayStart(name, value)};
        if (name == QStringLiteral("after"))
            return {.kind = SearchTermKind::sentSince, .time = dayStart(name, value)};
        if (name == QStringLiteral("older_than"))
            return {.kind = SearchTermKind::sentBefore, .time = ageBack(name, value.toLower(), now_)};
        // What is left must be newer_than, because termOf passes only names in operatorNames and
        // handles in: itself. A name added to that list without a branch here would be read as
        // newer_than.
        return {.kind = SearchTermKind::sentSince, .time = ageBack(name, value.toLower(), now_)};
    }

    Reader reader_;
    QDateTime now_;
    MessageQuery query_;
};

bool isTextTerm(SearchTermKind kind)
{
    return kind == SearchTermKind::words || kind == SearchTermKind::from || kind == SearchTermKind::subject
        || kind == SearchTermKind::filename;
}

}  // namespace

ParsedSearch parseSearch(const QString& text, const QDateTime& now)
{
    try {
        Parser parser(text, now);
        return {.query = parser.read()};
    } catch (const SearchSyntaxError& error) {
        // The query stays at its defaults when the text is refused, and isBlank would call it
        // blank, so ok() has to be tested first.
        return {.error = QString::fromStdString(error.what())};
    }
}

bool isBlank(const MessageQuery& query)
{
    // The text in:inbox alone is a search, so a given scope counts even with no clause.
    return query.clauses.empty() && !query.scopeGiven;
}

std::vector<QString> matchedTexts(const MessageQuery& query)
{
    std::vector<QString> texts;
    for (const SearchClause& clause : query.clauses) {
        for (const SearchTerm& term : clause.anyOf) {
            // Each text alternative of an OR is taken, whether or not it is the one a message
            // matched: "invoice -draft OR from:ann" gives "invoice" and "ann". Repeats stay in the
            // list.
            if (!term.excluded && isTextTerm(term.kind) && !term.text.isEmpty())
                texts.push_back(term.text);
        }
    }
    return texts;
}

}  // namespace fenro
