/*
 * Loads the stored drafts of the accounts into list rows, with outbox entries ahead of the others,
 * and lets a row be opened or deleted. setComposer() supplies the two services and starts the
 * first load. Deleting a draft, or settling the sheet opened on it, leads back to load(), so the
 * rows are taken from the mail controller again and not patched here.
 */
#include "ui/composer/drafts_list_model.h"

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

// Trimming the whole body first drops leading blank lines: "\n\n  Hi\nthere" gives "Hi". A blank
// body gives an empty string, which the subtitle leaves out.
QString firstLineWithText(const QString& body)
{
    for (const QString& line : body.trimmed().split(u'\n')) {
        if (!line.trimmed().isEmpty())
            return line;
    }
    return {};
}

}  // namespace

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

DraftsListModel::DraftsListModel(QObject* parent)
    : DraftsListModel(Services{}, parent)
{
}

DraftsListModel::DraftsListModel(Services services, QObject* parent)
    : RowListModel(draftRoles(), parent)
    , services_(std::move(services))
    , work_(this, logUi)
{
}

DraftsListModel::~DraftsListModel() = default;

void DraftsListModel::setComposer(ComposerLauncher* launcher)
{
    if (launcher == composer_)
        return;
    composer_ = launcher;
    // The services are replaced before the signal and the reload, since load() reads them. The
    // controller is asked for on every use, so a rebuilt one is picked up. A null launcher leaves
    // both services empty and starts no load.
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

RoleTable<LocalDraft> DraftsListModel::draftRoles()
{
    using D = LocalDraft;
    return {
        {TitleRole, "title", [](const D& draft) { return draft.subject.value_or(QStringLiteral("(no subject)")); }},
        {SubtitleRole, "subtitle", [](const D& draft) { return draftRowSubtitle(draft); }},
        {OutboxRole, "outbox", [](const D& draft) { return isOutbox(draft); }},
        {SectionRole, "section", [](const D& draft) { return isOutbox(draft) ? outboxSection : draftsSection; }},
        {FailureRole, "failure", [](const D& draft) { return draft.sendFailure.value_or(QString()); }},
    };
}

// The pointer refers to the row itself and is good only until the rows are next replaced; a row
// out of range gives null.
const LocalDraft* DraftsListModel::draftAt(int row) const
{
    return contains(row) ? &at(row) : nullptr;
}

QCoro::Task<> DraftsListModel::load()
{
    loading_ = true;
    emit loadingChanged();
    std::vector<LocalDraft> loaded;
    try {
        // A missing controller is thrown as an error so that it takes the same path as a failed
        // load: a log line and an empty list.
        if (!services_.mail)
            throw std::logic_error("no mail controller");
        // The local pointer keeps one controller alive across both awaits, and ensureRestored()
        // has to finish before the drafts are asked for.
        auto mail = services_.mail();
        co_await work_.guard(mail->ensureRestored());
        loaded = co_await work_.guard(mail->allDrafts());
    } catch (const std::exception&) {
        qCWarning(logUi) << "drafts not loaded:" << currentFailureKind();
        loaded.clear();  // a failed load shows the empty page
    }
    // Being stable, the partition keeps the order within each group: draft 1, outbox 1, draft 2,
    // outbox 2 becomes outbox 1, outbox 2, draft 1, draft 2. Each section is then one unbroken run
    // of rows.
    std::stable_partition(loaded.begin(), loaded.end(), isOutbox);
    // Rows count as the same draft only when id and account both match, so equal ids in two
    // accounts stay separate rows.
    show(std::move(loaded), [](const LocalDraft& before, const LocalDraft& after) {
        return before.id == after.id && before.accountId == after.accountId;
    });
    loading_ = false;
    emit loadingChanged();
}

QCoro::Task<> DraftsListModel::deleteDraft(int row)
{
    const LocalDraft* draft = draftAt(row);
    if (!draft || !services_.mail)
        co_return;
    // Copied because the rows may be replaced during the await, which would leave the pointer
    // dangling.
    const LocalDraft doomed = *draft;
    try {
        co_await work_.guard(services_.mail()->deleteEditorDraft(doomed.accountId, doomed.id));
    } catch (const std::exception&) {
        qCWarning(logUi) << "draft" << doomed.id << "not deleted:" << currentFailureKind();
        co_return;  // the list stays as it was
    }
    co_await load();
}

void DraftsListModel::reload()
{
    work_.run("drafts load", load());
}

void DraftsListModel::openDraft(int row)
{
    const LocalDraft* draft = draftAt(row);
    if (!draft || !services_.openDraft)
        return;
    // The composer gets its own copy of the draft. The reload runs once the sheet has settled it,
    // so the list shows the saved, queued or deleted result.
    services_.openDraft(*draft, work_.whileOpen([this] { reload(); }));
}

void DraftsListModel::remove(int row)
{
    work_.run("draft deletion", deleteDraft(row));
}

}  // namespace fenro
