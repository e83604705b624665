#pragma once

#include "ui/app/screen_work.h"
#include "ui/composer/composer_launcher.h"
#include "ui/lists/row_list_model.h"
#include "store/records/local_draft.h"

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

namespace fenro {

class MailController;

// The subtitle of a drafts row: "To " and the recipients, and the first line
// of the body with text, joined by " · "; each piece only when it has text.
QString draftRowSubtitle(const LocalDraft& draft);

// The drafts page: every kept draft of every account, the outbox entries
// first under their own section, each section in the controller's order
// (newest first). Rows open the draft in the composer or delete it.
class DraftsListModel : public RowListModel<LocalDraft> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(fenro::ComposerLauncher* composer READ composer WRITE setComposer NOTIFY composerChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole,
        OutboxRole,
        SectionRole,
        // Why the last send failed; empty when none did.
        FailureRole,
    };

    static inline const QString outboxSection = QStringLiteral("Outbox, sends automatically");
    static inline const QString draftsSection = QStringLiteral("Drafts");

    struct Services {
        std::function<std::shared_ptr<MailController>()> mail{};
        // Opens the composer on a draft; `closed` runs once its sheet is settled.
        std::function<void(LocalDraft draft, std::function<void()> closed)> openDraft{};
    };

    explicit DraftsListModel(QObject* parent = nullptr);
    explicit DraftsListModel(Services services, QObject* parent = nullptr);
    ~DraftsListModel() override;

    ComposerLauncher* composer() const { return composer_; }
    // Takes the mail controller and the draft opener from `launcher` and loads.
    void setComposer(ComposerLauncher* launcher);
    bool loading() const { return loading_; }
    const std::vector<LocalDraft>& drafts() const { return rows(); }

    QCoro::Task<> load();
    QCoro::Task<> deleteDraft(int row);

    Q_INVOKABLE void reload();
    Q_INVOKABLE void openDraft(int row);
    Q_INVOKABLE void remove(int row);

signals:
    void composerChanged();
    void loadingChanged();

private:
    RoleTable<LocalDraft> draftRoles();
    const LocalDraft* draftAt(int row) const;

    Services services_;
    QPointer<ComposerLauncher> composer_;
    ScreenWork work_;
    bool loading_ = false;
};

}  // namespace fenro
