#pragma once

#include "store/records/stored_message.h"
#include "ui/reader/shown_message_view_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace fenro {

class WritingAssistant;
class WritingAssistanceServices;

// What the writing assistance does for the reader of a conversation, on the
// person's request only: a short summary of the whole conversation, streamed
// as it is written and kept for the conversation until it grows, and
// "Reply with…" answers drafted from it into the composer. A summary is kept
// in the encrypted store for the conversation as it was, and shown again
// until the conversation grows. The mail goes to
// the engine the AI settings choose (a local Ollama, or the platform's
// service), which the reader names before anything is sent; each message
// goes without its quoted history and signature, and the whole is bounded.
class ConversationAssistantViewModel : public ShownMessageViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString readerText READ readerText NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // {key, label} of each "Reply with…" answer.
    Q_PROPERTY(QVariantList replyIntents READ replyIntents CONSTANT)

public:
    // The most characters of mail one request carries.
    static constexpr qsizetype mailLimit = 12'000;

    explicit ConversationAssistantViewModel(QObject* parent = nullptr);
    ~ConversationAssistantViewModel() override;

    bool available() const;
    QString readerText() const { return readerText_; }
    QString summary() const;
    bool busy() const;
    QString error() const { return error_; }
    QVariantList replyIntents() const;

    Q_INVOKABLE void summarise();
    Q_INVOKABLE void replyWith(const QString& intent);
    Q_INVOKABLE void cancel();

signals:
    void changed();

protected:
    void startOver() override;

private:
    enum class Task { none, summary, reply };

    WritingAssistant* assistant();
    QCoro::Task<> describeReader();
    QCoro::Task<> run(StoredMessage message, Task task, QString instruction, QString name);
    QCoro::Task<QString> digestOf(StoredMessage message);
    QCoro::Task<> showKeptSummary(StoredMessage message);
    QCoro::Task<> keepSummary(QString fingerprint, QString summary);
    void onAssistantChanged();

    std::shared_ptr<WritingAssistanceServices> assistance_;
    QPointer<WritingAssistant> assistant_;
    // The conversation's newest message, which a drafted reply answers.
    std::optional<StoredMessage> newest_;
    QString digest_;
    // The conversation as summarised, and the summary kept for it.
    QString fingerprint_;
    QString keptSummary_;
    QString engine_;
    QString readerText_;
    QString error_;
    Task task_ = Task::none;
    bool wasBusy_ = false;
};

}  // namespace fenro
