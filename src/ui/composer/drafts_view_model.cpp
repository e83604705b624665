/*
 * Presents the locally stored drafts as rows of a Qt list model, with those waiting in the outbox
 * ahead of the rest. A load fetches the whole list through the mail controller, sorts it into the
 * two sections and hands it to show(), which turns the difference from the previous list into
 * removals, insertions and per-role change signals. Opening and deleting act on a row through the
 * functions setComposer() installs; a successful deletion loads the list again, and opening hands
 * over a callback that does so.
 */
#include "ui/composer/drafts_view_model.h"

#include "ui/lists/list_splice.h"

#include "core/logging/log.h"
#include "mail/controller/mail_controller.h"

#include <algorithm>
#include <utility>
#include <stdexcept>

namespace fenro {

namespace {

bool isOutbox(const LocalDraft& draft)
{
    return draft.status == vocabulary::draftStatus::outbox;
}

// Trimming the body first drops leading blank lines, so "\n\nHello\nBye" gives "Hello". A blank
// body splits into one empty piece, which fails the test and yields an empty string.
QString firstLineWithText(const QString& body)
{
    for (const QString& line : body.trimmed().split(u'\n')) {
        if (!line.trimmed().isEmpty())
            return line;
    }
    return {};
}

}  // namespace

// Recipients "ann" and "bob" with the body "Hi\nthere" give "To ann, bob · Hi". A missing part is
// left out before joining, so no separator is left dangling.
QString draftRowSubtitle(const LocalDraft& draft)
{
    QStringList pieces;
    if (!draft.to.empty())
        pieces.append(QStringLiteral("To ") + QStringList(draft.to.begin(), draft.to.end()).join(QStringLiteral(", ")));
    const QString firstLine = firstLineWithText(draft.body);
    if (!firstLine.isEmpty())
        pieces.append(firstLine);
    return pieces.join(QStringLiteral(" · "));
}

DraftsViewModel::DraftsViewModel(QObject* parent)
    : DraftsViewModel(Services{}, parent)
{
}

DraftsViewModel::DraftsViewModel(Services services, QObject* parent)
    : QAbstractListModel(parent)
    , services_(std::move(services))
    , work_(this, logUi)
{
}

DraftsViewModel::~DraftsViewModel() = default;

// The functions installed here hold the bare launcher pointer, so the launcher has to live as long
// as they may be called. Passing null drops them but keeps the rows already shown, as no load
// follows.
void DraftsViewModel::setComposer(ComposerLauncher* launcher)
{
    if (launcher == composer_)
        return;
    composer_ = launcher;
    services_ = launcher ? Services{
                               .mail = [launcher] { return launcher->mailController(); },
                               .openDraft = [launcher](LocalDraft draft,
                                                       std::function<void()> closed) {
                                   launcher->openDraft(std::move(draft), std::move(closed));
                               },
                           }
                         : Services{};
    emit composerChanged();
    if (launcher)
        reload();
}

int DraftsViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(drafts_.size());
}

// The pointer leads into drafts_ and holds only until show() next changes the list. An invalid
// QModelIndex has row -1 and so ends up as null here.
const LocalDraft* DraftsViewModel::at(int row) const
{
    if (row < 0 || row >= static_cast<int>(drafts_.size()))
        return nullptr;
    return &drafts_[static_cast<std::size_t>(row)];
}

QVariant DraftsViewModel::data(const QModelIndex& index, int role) const
{
    const LocalDraft* draft = at(index.row());
    if (!draft || index.parent().isValid())
        return {};
    switch (role) {
    case TitleRole:
        // Only an absent subject gets the placeholder; one that is present but empty is shown
        // empty.
        return draft->subject.value_or(QStringLiteral("(no subject)"));
    case SubtitleRole:
        return draftRowSubtitle(*draft);
    case OutboxRole:
        return isOutbox(*draft);
    case SectionRole:
        return isOutbox(*draft) ? outboxSection : draftsSection;
    case FailureRole:
        return draft->sendFailure.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> DraftsViewModel::roleNames() const
{
    return {{TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {OutboxRole, "outbox"},
            {SectionRole, "section"},
            {FailureRole, "failure"}};
}

QCoro::Task<> DraftsViewModel::load()
{
    loading_ = true;
    emit loadingChanged();
    std::vector<LocalDraft> loaded;
    try {
        // Throwing here sends a missing controller down the same path as a failed load: a log
        // line, an empty list and loading_ reset.
        if (!services_.mail)
            throw std::logic_error("no mail controller");
        auto mail = services_.mail();
        co_await work_.guard(mail->ensureRestored());
        loaded = co_await work_.guard(mail->allDrafts());
    } catch (const std::exception&) {
        qCWarning(logUi) << "drafts not loaded:" << currentFailureKind();
        loaded.clear();  // a failed load shows the empty page
    }
    // Each section has to be one unbroken run of rows. The stable variant keeps the order within
    // both: draft 1, outbox 1, draft 2, outbox 2 becomes outbox 1, outbox 2, draft 1, draft 2.
    std::stable_partition(loaded.begin(), loaded.end(), isOutbox);
    show(std::move(loaded));
    loading_ = false;
    emit loadingChanged();
}

void DraftsViewModel::show(std::vector<LocalDraft> drafts)
{
    // A row is the same draft when id and account match. Edited content does not make it a new
    // row; it is reported through dataChanged further down.
    const ListSplice splice = spliceBetween(drafts_, drafts, [](const LocalDraft& before, const LocalDraft& after) {
        return before.id == after.id && before.accountId == after.accountId;
    });
    const int first = static_cast<int>(splice.first);
    if (splice.removed > 0) {
        beginRemoveRows({}, first, first + static_cast<int>(splice.removed) - 1);
        drafts_.erase(drafts_.begin() + first, drafts_.begin() + first + static_cast<std::ptrdiff_t>(splice.removed));
        endRemoveRows();
    }
    if (splice.inserted > 0)
        beginInsertRows({}, first, first + static_cast<int>(splice.inserted) - 1);
    // Qt wants the new rows in place between the begin and end calls. The exchange also runs when
    // nothing is inserted, because kept rows may have new content; the old ones are held for the
    // comparison.
    const std::vector<LocalDraft> kept = std::exchange(drafts_, std::move(drafts));
    if (splice.inserted > 0)
        endInsertRows();
    const std::size_t insertedEnd = splice.first + splice.inserted;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // Old rows before the splice keep their number, later ones move behind the inserted block.
        // With first 1 and one row inserted, insertedEnd is 2, so old row 1 is compared with new
        // row 2.
        const std::size_t row = i < splice.first ? i : insertedEnd + (i - splice.first);
        const LocalDraft& now = drafts_[row];
        QList<int> roles;
        if (kept[i].subject != now.subject)
            roles << TitleRole;
        if (draftRowSubtitle(kept[i]) != draftRowSubtitle(now))
            roles << SubtitleRole;
        // Both roles are derived from the same status, so they change together.
        if (isOutbox(kept[i]) != isOutbox(now))
            roles << OutboxRole << SectionRole;
        if (kept[i].sendFailure != now.sendFailure)
            roles << FailureRole;
        if (!roles.isEmpty())
            emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)), roles);
    }
    if (splice.removed != splice.inserted)
        emit countChanged();
}

QCoro::Task<> DraftsViewModel::deleteDraft(int row)
{
    const LocalDraft* draft = at(row);
    if (!draft || !services_.mail)
        co_return;
    // A copy is needed because drafts_ can be replaced while the deletion is awaited, which would
    // leave the pointer dangling.
    const LocalDraft doomed = *draft;
    try {
        co_await work_.guard(services_.mail()->deleteEditorDraft(doomed.accountId, doomed.id));
    } catch (const std::exception&) {
        qCWarning(logUi) << "draft" << doomed.id << "not deleted:" << currentFailureKind();
        co_return;  // the list stays as it was
    }
    co_await load();
}

void DraftsViewModel::reload()
{
    work_.run("drafts load", load());
}

void DraftsViewModel::openDraft(int row)
{
    const LocalDraft* draft = at(row);
    if (!draft || !services_.openDraft)
        return;
    services_.openDraft(*draft, work_.whileOpen([this] { reload(); }));
}

void DraftsViewModel::remove(int row)
{
    work_.run("draft deletion", deleteDraft(row));
}

}  // namespace fenro
