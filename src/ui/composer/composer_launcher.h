#pragma once

#include "ui/composer/composer_sheet_view_model.h"
#include "store/records/stored_message.h"
#include "parsers/mailto_link.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QJSEngine;
class QQmlEngine;

namespace fenro {

// Opens the composer sheet from any screen. The root frame hosts the sheet
// that `sheet` names; QML reaches the launcher as the singleton `Composer`.
// One sheet is open at a time: opening another dismisses the current one
// first, which settles its draft.
class ComposerLauncher : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Composer)
    QML_SINGLETON
    Q_PROPERTY(fenro::ComposerSheetViewModel* sheet READ sheet NOTIFY sheetChanged)

public:
    // What every sheet is given; `mail` is read when a sheet opens, so that a
    // rebuilt mail controller is picked up.
    struct Services {
        std::function<std::shared_ptr<MailController>()> mail{};
        std::function<QCoro::Task<std::shared_ptr<AccountStore>>()> accountStore{};
        std::function<QCoro::Task<std::vector<QString>>()> pickFiles{};
        std::shared_ptr<Notices> notices{};
        std::function<std::shared_ptr<WritingAssistanceServices>()> assistance{};
        std::shared_ptr<Clock> clock{};
        RecipientCompletion::Lookup correspondents{};
    };

    explicit ComposerLauncher(Services services, QObject* parent = nullptr);
    ~ComposerLauncher() override;

    // The instance QML gets as `Composer`; the application installs it before loading QML.
    static void install(ComposerLauncher* launcher);
    // The installed launcher, or null when the application has none (tests).
    static ComposerLauncher* installed();
    static ComposerLauncher* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    ComposerSheetViewModel* sheet() const { return sheet_; }
    std::shared_ptr<MailController> mailController() const { return services_.mail(); }
    std::shared_ptr<WritingAssistanceServices> assistance() const
    {
        return services_.assistance ? services_.assistance() : nullptr;
    }

    // Opens a sheet; `finished` runs once it has closed and its draft is settled.
    ComposerSheetViewModel* open(std::optional<ReplySeed> seed, std::optional<LocalDraft> draft,
                                 std::function<void()> finished = {});
    // Fetches the full message, builds the answer and opens it.
    QCoro::Task<> openAnswer(StoredMessage message, DraftKind kind);

    Q_INVOKABLE void openNew();
    // Answers a listed message: `kind` is "reply", "replyAll" or "forward".
    Q_INVOKABLE void answer(const QString& accountId, const QString& remoteId, const QString& kind);
    void openDraft(LocalDraft draft, std::function<void()> finished);
    // Opens a new message filled in from a mailto: link.
    void openMailtoLink(const MailtoLink& link);

signals:
    void sheetChanged();

private:
    void release(ComposerSheetViewModel* closing);

    Services services_;
    QPointer<ComposerSheetViewModel> sheet_;
    ScreenWork work_;
};

}  // namespace fenro
