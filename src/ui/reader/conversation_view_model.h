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
    // Where the link under the pointer or the keyboard goes; empty when none.
    Q_PROPERTY(QString pointedTarget READ pointedTarget NOTIFY linkChanged)
    // A link whose text names another place than it goes to waits here
    // until the person has seen both and chosen.
    Q_PROPERTY(bool linkWarningOpen READ linkWarningOpen NOTIFY linkChanged)
    Q_PROPERTY(QString warnedText READ warnedText NOTIFY linkChanged)
    Q_PROPERTY(QString warnedTarget READ warnedTarget NOTIFY linkChanged)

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

    QString pointedTarget() const { return pointedTarget_; }
    bool linkWarningOpen() const { return warnedLink_.has_value(); }
    QString warnedText() const;
    QString warnedTarget() const;
    // The link `reference` of the body at `row` is under the pointer or has
    // the keyboard's focus (an empty reference: none is).
    Q_INVOKABLE void pointAtLink(int row, const QString& reference);
    // Opens the link: a mailto: link in the composer, a web link through the
    // desktop, a misleading one only after the warning.
    Q_INVOKABLE void openLink(int row, const QString& reference);
    Q_INVOKABLE void openWarnedLink();
    Q_INVOKABLE void dismissLinkWarning();

signals:
    void messageChanged();
    void changed();
    void linkChanged();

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
    std::optional<MailLink> linkAt(int row, const QString& reference) const;
    void launch(const MailLink& link);

    InboxServices services_;
    std::optional<StoredMessage> message_;
    // The texts a search found the message by, marked in its conversation's bodies.
    std::vector<QString> matched_;
    bool loading_ = false;
    ThreadSectionModel sections_;
    QString pointedTarget_;
    std::optional<MailLink> warnedLink_;
    // Raised whenever the shown conversation changes, so late answers for an
    // earlier one are dropped.
    int generation_ = 0;
};

}  // namespace fenro
