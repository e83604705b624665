/*
 * Offers correspondents for the last entry of a recipient field and builds the field's new text
 * once one is chosen. Each lookup takes a number from asked_ and publishes its answer only if no
 * later call or clear() has moved that number on. completed() indexes the list currently offered,
 * so an index from an earlier list may name somebody else.
 */
#include "ui/composer/recipient_completion.h"

#include "core/logging/log.h"
#include "parsers/mail_address.h"

#include <QPointer>

namespace fenro {

RecipientCompletion::RecipientCompletion(Lookup lookup, QObject* parent) : QObject(parent), lookup_(std::move(lookup)) {}

QStringList RecipientCompletion::suggestions() const
{
    QStringList shown;
    for (const Correspondent& person : offered_)
        shown.append(person.name.isEmpty() ? person.address : person.name + QStringLiteral(" <") + person.address + QLatin1Char('>'));
    return shown;
}

QCoro::Task<> RecipientCompletion::lookUp(QString field, QString text)
{
    const int call = ++asked_;
    const QString entry = text.mid(lastEntryStart(text)).trimmed();
    if (entry.isEmpty() || !lookup_) {
        clear();
        co_return;
    }
    // The object can be destroyed while the lookup is awaited, so self is tested before any member
    // is read.
    QPointer<RecipientCompletion> self(this);
    std::vector<Correspondent> found;
    try {
        found = co_await lookup_(entry);
    } catch (...) {
        // A failed lookup goes on with an empty result, which replaces the earlier suggestions.
        qCWarning(logUi) << "recipient completion failed:" << currentFailureKind();
    }
    if (!self || call != asked_)
        co_return;
    if (found.size() > mostOffered)
        found.resize(mostOffered);
    field_ = field;
    offered_ = std::move(found);
    emit suggestionsChanged();
}

void RecipientCompletion::suggest(const QString& field, const QString& text)
{
    lookUp(field, text);
}

QString RecipientCompletion::completed(const QString& text, int index) const
{
    if (index < 0 || index >= static_cast<int>(offered_.size()))
        return text;
    const Correspondent& person = offered_[static_cast<std::size_t>(index)];
    // If the last entry of "Ann, bo" starts after the comma, this keeps "Ann," and adds a space,
    // the chosen entry and ", ".
    const QString kept = text.left(lastEntryStart(text));
    const QString separator = kept.trimmed().isEmpty() ? QString() : QStringLiteral(" ");
    return kept.trimmed() + separator + headerEntry(MailAddress{.name = person.name, .address = person.address})
        + QStringLiteral(", ");
}

void RecipientCompletion::clear()
{
    // Counted up even when nothing is shown, so that a lookup still under way cannot bring
    // suggestions back.
    ++asked_;
    if (offered_.empty() && field_.isEmpty())
        return;
    offered_.clear();
    field_.clear();
    emit suggestionsChanged();
}

}  // namespace fenro
