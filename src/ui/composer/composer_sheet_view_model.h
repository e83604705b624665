#pragma once

#include "core/async/clock.h"
#include "ui/app/screen_work.h"
#include "mail/composing/reply_seed.h"
#include "ui/composer/recipient_completion.h"
#include "ui/composer/writing_assistant.h"
#include "store/records/local_draft.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fenro {

class AccountStore;
class MailController;

// What a composer sheet reads and calls outside itself.
struct ComposerSheetServices {
    std::shared_ptr<MailController> mail{};
    // Where the sending account's signature is read.
    std::function<QCoro::Task<std::shared_ptr<AccountStore>>()> accountStore{};
    // The file picker: any number of local paths, none when the user gave up.
    std::function<QCoro::Task<std::vector<QString>>()> pickFiles{};
    // Where the sheet's notices go.
    std::shared_ptr<Notices> notices{};
    // Empty when writing assistance is not available.
    std::shared_ptr<WritingAssistanceServices> assistance{};
    std::shared_ptr<Clock> clock{};
    // Opens a composer on the draft again: the message of an undone send.
    std::function<void(LocalDraft)> reopen{};
    // The people of the mail whose address or name holds a text, best first.
    RecipientCompletion::Lookup correspondents{};
};

// The one editor of the application: a new message, a reply, a reply to all,
// a forward, or a saved draft opened again. It sends through the outbox with
// a ten-second undo, and when it is dismissed without sending it saves or
// discards the draft by itself. A sheet is used once: after `close` or a send
// it does nothing more.
class ComposerSheetViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the Composer singleton")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString to READ to WRITE setTo NOTIFY fieldsChanged)
    Q_PROPERTY(QString cc READ cc WRITE setCc NOTIFY fieldsChanged)
    Q_PROPERTY(QString bcc READ bcc WRITE setBcc NOTIFY fieldsChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY fieldsChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY fieldsChanged)
    Q_PROPERTY(bool ccVisible READ ccVisible NOTIFY fieldsChanged)
    Q_PROPERTY(bool bccVisible READ bccVisible NOTIFY fieldsChanged)
    Q_PROPERTY(bool caretAtStart READ caretAtStart CONSTANT)
    Q_PROPERTY(QStringList accounts READ accounts CONSTANT)
    Q_PROPERTY(bool fromMenuVisible READ fromMenuVisible CONSTANT)
    Q_PROPERTY(QString fromAccount READ fromAccount NOTIFY accountChanged)
    Q_PROPERTY(bool hasSignature READ hasSignature NOTIFY accountChanged)
    Q_PROPERTY(QString signatureLine READ signatureLine NOTIFY accountChanged)
    Q_PROPERTY(bool includeSignature READ includeSignature WRITE setIncludeSignature NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList attachmentNames READ attachmentNames NOTIFY attachmentsChanged)
    // Each attachment's size as the chip shows it ("12 KB"), in the same order.
    Q_PROPERTY(QStringList attachmentSizes READ attachmentSizes NOTIFY attachmentsChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY sendingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString creditsText READ creditsText NOTIFY creditsChanged)
    Q_PROPERTY(fenro::WritingAssistant* assistant READ assistant CONSTANT)
    Q_PROPERTY(fenro::RecipientCompletion* completion READ completion CONSTANT)

public:
    // At most one of `seed` and `draft`; with neither the sheet writes a new message.
    ComposerSheetViewModel(ComposerSheetServices services, std::optional<ReplySeed> seed,
                           std::optional<LocalDraft> draft, QObject* parent = nullptr);
    ~ComposerSheetViewModel() override;

    QString title() const;
    QString to() const { return to_; }
    QString cc() const { return cc_; }
    QString bcc() const { return bcc_; }
    QString subject() const { return subject_; }
    QString body() const { return body_; }
    void setTo(const QString& text);
    void setCc(const QString& text);
    void setBcc(const QString& text);
    void setSubject(const QString& text);
    void setBody(const QString& text);
    bool ccVisible() const { return showCc_ || !cc_.isEmpty(); }
    bool bccVisible() const { return showBcc_ || !bcc_.isEmpty(); }
    bool caretAtStart() const { return seed_.has_value(); }
    QStringList accounts() const { return accounts_; }
    bool fromMenuVisible() const { return accounts_.size() > 1; }
    QString fromAccount() const { return fromAccount_.value_or(QString()); }
    bool hasSignature() const { return signature_.has_value(); }
    QString signatureLine() const;
    bool includeSignature() const { return includeSignature_; }
    void setIncludeSignature(bool include);
    const std::vector<QString>& attachmentPaths() const { return attachmentPaths_; }
    QStringList attachmentNames() const;
    QStringList attachmentSizes() const;
    bool sending() const { return sending_; }
    bool canSend() const { return fromAccount_.has_value() && !sending_; }
    QString errorText() const { return errorText_.value_or(QString()); }
    QString creditsText() const;
    WritingAssistant* assistant() const { return assistant_; }
    RecipientCompletion* completion() const { return completion_; }
    QString draftId() const { return draftId_; }
    // The id a draft started now gets.
    static QString newDraftId(const Clock& clock);
    bool isOpen() const { return open_; }

    // The sheet as a draft under the from account, with `status`.
    LocalDraft editorState(const QString& status) const;

    // Starts choosing the sender and loading the custom actions, without waiting.
    void start();
    // Chooses the sender: the opened draft's or the answered message's
    // account while it is connected, else the first one.
    QCoro::Task<> selectInitialAccount();
    QCoro::Task<> selectAccount(QString accountId);
    QCoro::Task<> attachFiles();
    QCoro::Task<> sendMessage();
    // Dismisses the sheet, saving, deleting or dropping the draft.
    QCoro::Task<> dismiss();
    // Closes the sheet and deletes its draft, if it has a stored one.
    QCoro::Task<> discardDraft();

    // QML entry points; each starts its work without waiting for it.
    Q_INVOKABLE void showCc();
    Q_INVOKABLE void showBcc();
    Q_INVOKABLE void chooseAccount(const QString& accountId);
    Q_INVOKABLE void attach();
    Q_INVOKABLE void removeAttachment(int index);
    // Attaches the local files dropped onto the composer; anything else
    // dropped (a web address, a folder) is left out.
    Q_INVOKABLE void attachDropped(const QList<QUrl>& urls);
    Q_INVOKABLE void send();
    Q_INVOKABLE void close();
    Q_INVOKABLE void discard();
    // "Use this version": the suggestion replaces the whole body.
    Q_INVOKABLE void useSuggestion();

signals:
    void fieldsChanged();
    void accountChanged();
    void attachmentsChanged();
    void sendingChanged();
    void errorChanged();
    void creditsChanged();
    // The sheet has gone away (sent or dismissed); its draft may still be written.
    void closed();
    // The draft of a closed sheet is settled: saved, deleted, dropped or queued.
    void finished();

private:
    void setField(QString& field, const QString& text);
    bool editorEmpty() const;
    void setError(std::optional<QString> text);
    void setSending(bool sending);
    // Marks the sheet closed; false when it already was.
    bool leave();
    void offerUndo(const LocalDraft& queued);
    QCoro::Task<> settleDismissedDraft();

    ComposerSheetServices services_;
    std::optional<ReplySeed> seed_;
    std::optional<LocalDraft> draft_;
    QString draftId_;
    QString to_, cc_, bcc_, subject_, body_;
    bool showCc_ = false;
    bool showBcc_ = false;
    QStringList accounts_;
    std::optional<QString> fromAccount_;
    std::optional<QString> signature_;
    bool includeSignature_ = true;
    std::vector<QString> attachmentPaths_;
    bool sending_ = false;
    bool sent_ = false;
    bool open_ = true;
    std::optional<QString> errorText_;
    ScreenWork work_;
    WritingAssistant* assistant_ = nullptr;
    RecipientCompletion* completion_ = nullptr;
};

}  // namespace fenro
