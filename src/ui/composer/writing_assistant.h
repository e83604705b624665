#pragma once

#include "net/cancel_token.h"
#include "services/ai/local_prompts.h"
#include "mail/composing/compose_action_spec.h"
#include "ui/app/screen_work.h"
#include "ui/composer/writing_assistance_services.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fenro {

// The writing assistance of one composer sheet: "Improve writing", the
// built-in and custom actions, the new-action dialog and the streaming
// suggestion. It reads the body and reports errors through the sheet, which
// shares one error line between sending and assistance.
class WritingAssistant : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the composer sheet")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString improveLabel READ improveLabel NOTIFY changed)
    Q_PROPERTY(QString suggestion READ suggestion NOTIFY changed)
    Q_PROPERTY(QString creditsUsedText READ creditsUsedText NOTIFY changed)
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY changed)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogError READ dialogError NOTIFY dialogChanged)
    Q_PROPERTY(bool savingAction READ savingAction NOTIFY dialogChanged)

public:
    // What the assistant uses of its sheet.
    struct Sheet {
        std::function<QString()> body{};
        std::function<void(std::optional<QString>)> setError{};
        // Where the assistant's notices go.
        std::shared_ptr<Notices> notices{};
    };

    // `services` may be empty: the assistance then behaves as signed out.
    WritingAssistant(std::shared_ptr<WritingAssistanceServices> services, Sheet sheet, QObject* parent = nullptr);
    ~WritingAssistant() override;

    bool busy() const { return busy_; }
    QString runningName() const { return runningName_; }
    // "Improve writing" while idle, the running action's name and "…" while busy.
    QString improveLabel() const;
    QString suggestion() const { return suggestion_; }
    std::optional<qint64> creditsUsed() const { return creditsUsed_; }
    QString creditsUsedText() const;
    const std::vector<ComposeActionSpec>& customActions() const { return customActions_; }
    // Entries of the actions menu: {value, label} rows and {divider: true} rows.
    QVariantList menuEntries() const;
    bool dialogOpen() const { return dialogOpen_; }
    QString dialogError() const { return dialogError_; }
    bool savingAction() const { return savingAction_; }

    // Loads the user's custom actions when signed in; failures leave the list empty.
    QCoro::Task<> loadCustomActions();
    QCoro::Task<> improveWriting();
    QCoro::Task<> runAction(ComposeActionSpec action);
    // Runs `instruction` over the mail of a conversation, which the sheet's
    // body gives instead of a draft: a local model is told it is data.
    QCoro::Task<> runOverConversation(QString name, QString instruction);
    QCoro::Task<> saveAction(QString name, QString instruction);

    // QML entry points; each starts its work without waiting for it.
    Q_INVOKABLE void improve();
    // Runs a menu entry by its value, or opens the new-action dialog for "new".
    Q_INVOKABLE void choose(const QString& value);
    Q_INVOKABLE void cancel();
    // Empties the suggestion and returns it, for the sheet to put in the body.
    QString takeSuggestion();
    Q_INVOKABLE void keepMine();
    Q_INVOKABLE void openNewActionDialog();
    Q_INVOKABLE void closeNewActionDialog();
    Q_INVOKABLE void saveNewAction(const QString& name, const QString& instruction);

    // The sheet has closed: a remote run is cancelled, later events are ignored.
    void sheetClosed();

signals:
    void changed();
    void dialogChanged();

private:
    struct Run {
        QString name{};
        // A remote request; empty instruction means "improve writing".
        std::optional<QString> instruction{};
        std::function<LocalPrompt(const QString&)> localPrompt{};
    };

    QCoro::Task<> start(Run run);
    QCoro::Task<> runRemotely(Run run, QString content);
    QCoro::Task<> runLocally(Run run, QString content, AiSettings settings);
    QCoro::AsyncGenerator<SseEvent> remoteStream(const Run& run, QString token, std::optional<PersonalProvider> provider,
                                                 QString content);
    // Enters the busy state for a new run and returns the run's number.
    int beginRun(const QString& name);
    // True while the run numbered `run` is the current one of an open sheet.
    bool current(int run) const;
    void finishRun(int run);
    void appendSuggestion(const QString& text);
    void setDialogError(const QString& text);
    bool signedIn() const;

    // Shows a failure of the assistant's work on the sheet's error line.
    ScreenWork::FailureShower showOnErrorLine();

    std::shared_ptr<WritingAssistanceServices> services_;
    Sheet sheet_;
    ScreenWork work_;
    bool open_ = true;
    bool busy_ = false;
    QString runningName_ = QStringLiteral("Improving");
    QString suggestion_;
    std::optional<qint64> creditsUsed_;
    std::optional<CancelToken> cancelToken_;
    int runNumber_ = 0;
    std::vector<ComposeActionSpec> customActions_;
    bool dialogOpen_ = false;
    QString dialogError_;
    bool savingAction_ = false;
};

}  // namespace fenro
