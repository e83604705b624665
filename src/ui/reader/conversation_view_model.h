#pragma once

#include "ui/inbox/inbox_scoped_view_model.h"
#include "store/records/stored_message.h"
#include "ui/reader/thread_section_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// The conversation of one selected message: a single reader for a lone
// message, otherwise a section per message, oldest first, with only the
// newest expanded. Bodies load when a section is first expanded (which marks
// that message read); attachments are listed for expanded sections and opened
// through the system.
class ConversationViewModel : public InboxScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool single READ single NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(fenro::ThreadSectionModel* sections READ sections CONSTANT)
    // The section of the message asked for, which the view scrolls to.
    Q_PROPERTY(int openedRow READ openedRow NOTIFY changed)

public:
    explicit ConversationViewModel(QObject* parent = nullptr);
    ~ConversationViewModel() override;

    QVariant message() const;
    void setMessage(const QVariant& message);
    bool loading() const { return loading_; }
    bool single() const { return sections_.rowCount() <= 1; }
    QString heading() const;
    QString countText() const;
    ThreadSectionModel* sections() { return &sections_; }
    int openedRow() const;

    // Expands or collapses the section at `row`; the first expansion loads its body.
    Q_INVOKABLE void toggle(int row);
    // Answers the newest message of the conversation; kind: "reply", "replyAll", "forward".
    Q_INVOKABLE void answer(const QString& kind);
    Q_INVOKABLE void openAttachment(int row, const QString& attachmentId);
    // For a body that shows only the beginning of a long text: all of it in
    // the reader, or all of it in the desktop's text viewer.
    Q_INVOKABLE void showWholeText(int row);
    Q_INVOKABLE void openTextAsFile(int row);

signals:
    void messageChanged();
    void changed();

protected:
    void useServices(InboxServices services) override;

private:
    void load();
    QCoro::Task<> loadThread(StoredMessage message);
    void expand(int row);
    QCoro::Task<> loadBody(StoredMessage message);
    QCoro::Task<> loadAttachments(StoredMessage message);
    QCoro::Task<> openAttachmentOf(StoredMessage message, MailAttachment attachment);
    void setOpening(const QString& key, const QString& attachmentId, bool opening);
    QCoro::Task<> showWholeTextOf(QString key, QString text);
    QCoro::Task<> openTextOf(StoredMessage message, QString text);

    InboxServices services_;
    std::optional<StoredMessage> message_;
    // The texts a search found the message by, marked in its conversation's bodies.
    std::vector<QString> matched_;
    bool loading_ = false;
    ThreadSectionModel sections_;
    // Raised whenever the shown conversation changes, so late answers for an
    // earlier one are dropped.
    int generation_ = 0;
};

}  // namespace fenro
