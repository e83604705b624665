#pragma once

#include "ui/inbox/inbox_cursor.h"
#include "ui/inbox/inbox_shortcuts.h"
#include "ui/inbox/message_action.h"
#include "ui/inbox/snooze_choices.h"
#include "ui/inbox/inbox_list_model.h"
#include "ui/inbox/inbox_scoped_view_model.h"
#include "store/records/local_draft.h"
#include "mail/conversations/mail_state.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// The inbox page: what it shows (list, greeting, counts, connect prompt) and
// every action its rows, keys and buttons start. Actions that target a row
// name it by its message key (account id, "/", remote id), so a row that
// left the list in the meantime is simply not acted on.
class InboxViewModel : public InboxScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(fenro::InboxListModel* model READ model CONSTANT)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    // "Downloading older mail: 2,300 of 48,000", or empty.
    Q_PROPERTY(QString olderMailText READ olderMailText NOTIFY changed)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
    Q_PROPERTY(int screeningCount READ screeningCount NOTIFY changed)
    Q_PROPERTY(int draftCount READ draftCount NOTIFY changed)
    Q_PROPERTY(QString compactTitle READ compactTitle NOTIFY changed)
    Q_PROPERTY(QString unreadTooltip READ unreadTooltip NOTIFY changed)
    Q_PROPERTY(QString unreadHeader READ unreadHeader NOTIFY changed)
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString greetingSubline READ greetingSubline NOTIFY changed)
    // "list", "searching" (waiting for results), or "empty" (showing emptyText).
    Q_PROPERTY(QString listMode READ listMode NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY selectionChanged)
    Q_PROPERTY(QVariant selectedMessage READ selectedMessage NOTIFY selectionChanged)
    // Whether letters and signs alone act (the person's setting).
    Q_PROPERTY(bool singleKeys MEMBER singleKeys_ NOTIFY singleKeysChanged)
    // The conversation the keyboard is on, and its row in the model (-1 for none).
    Q_PROPERTY(QString currentKey READ currentKey NOTIFY currentChanged)
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentChanged)
    // The conversations checked for a bulk action, in list order.
    Q_PROPERTY(QStringList checkedKeys READ checkedKeys NOTIFY currentChanged)
    // Every shortcut as [{section, keys, description}], for the shortcut sheet.
    Q_PROPERTY(QVariantList shortcutSheet READ shortcutSheet CONSTANT)
    Q_PROPERTY(bool gmailAvailable READ gmailAvailable NOTIFY changed)
    Q_PROPERTY(bool microsoftAvailable READ microsoftAvailable NOTIFY changed)
    // The profile chip: the signed-in platform user, else the first mailbox.
    Q_PROPERTY(QString profileSeed READ profileSeed NOTIFY changed)
    Q_PROPERTY(QString profileName READ profileName NOTIFY changed)

public:
    explicit InboxViewModel(QObject* parent = nullptr);
    ~InboxViewModel() override;


    InboxListModel* model() { return &model_; }
    bool connected() const { return state_.connected(); }
    bool syncing() const { return state_.syncing; }
    QString error() const { return state_.error.value_or(QString()); }
    bool hasMore() const { return state_.hasMore; }
    QString olderMailText() const;
    int unreadCount() const { return state_.unreadCount(); }
    int screeningCount() const { return state_.screeningCount(); }
    int draftCount() const { return draftCount_; }
    QString compactTitle() const;
    QString unreadTooltip() const;
    QString unreadHeader() const;
    QString greeting() const;
    QString greetingSubline() const;
    QString listMode() const;
    QString emptyText() const;
    QString searchQuery() const;
    void setSearchQuery(const QString& query);
    bool hasSelection() const;
    QString selectedKey() const;
    QVariant selectedMessage() const;
    QString currentKey() const { return cursor_.current(); }
    int currentRow() const;
    QStringList checkedKeys() const { return cursor_.checked(); }
    QVariantList shortcutSheet() const;
    bool gmailAvailable() const { return services_.gmailAvailable; }
    bool microsoftAvailable() const { return services_.microsoftAvailable; }
    QString profileSeed() const;
    QString profileName() const;

    // "connect", "desktop" or "compact" for a page of `width` (QML passes
    // `connected` so that its binding follows the account list).
    Q_INVOKABLE QString layoutFor(double width, bool connected) const;
    // The listed message with `key`, for the reader (empty when not listed).
    Q_INVOKABLE QVariant messageFor(const QString& key) const;
    // Opens the message in the reader and makes its row current.
    Q_INVOKABLE void select(const QString& key);
    // A click or Tab put the keyboard on this row.
    Q_INVOKABLE void setCurrent(const QString& key);
    // A Shift+click: checks every row from the current one to this one.
    Q_INVOKABLE void checkThrough(const QString& key);
    // The key of the message whose reader was asked for since the last call, or "".
    Q_INVOKABLE QString takeReaderRequest();
    Q_INVOKABLE void clearSelection();
    // A key press in the desktop inbox (`text` is what it types); answers whether it was used.
    Q_INVOKABLE bool handleKey(int key, int modifiers, const QString& text, bool typingInSearch);
    // What the palette chose for the conversations (an InboxAction), as if its key was pressed.
    Q_INVOKABLE bool runAction(int action);
    Q_INVOKABLE QVariantList menuEntries(const QString& key) const;
    Q_INVOKABLE void chooseMenuEntry(const QString& key, const QString& value);
    // A finished swipe: "archive" (rightwards) or "delete" (leftwards).
    Q_INVOKABLE void swipe(const QString& key, const QString& direction);
    // Computes the snooze picker's choices as of now and keeps them while the
    // picker is open: {fixed: [{label, wakeAt}], pickLabel, firstYear,
    // firstMonth (1-12)}; the calendar opens on the first day's month.
    Q_INVOKABLE QVariantMap snoozeOptions();
    Q_INVOKABLE void snoozeUntil(const QString& key, const QDateTime& wakeAt);
    // Whether the calendar offers the day (month 1-12): tomorrow to a year ahead.
    Q_INVOKABLE bool snoozeDayOffered(int year, int month, int day) const;
    // The calendar's heading for a month (1-12), as "March 2026".
    Q_INVOKABLE QString snoozeMonthTitle(int year, int month) const;
    // Snoozes until the morning of an offered day; other days are refused.
    Q_INVOKABLE void snoozeOnDay(const QString& key, int year, int month, int day);
    // kind: "reply", "replyAll" or "forward".
    Q_INVOKABLE void answer(const QString& key, const QString& kind);
    // Clears the selection when it shows the message, then archives / trashes it.
    Q_INVOKABLE void archive(const QString& key);
    Q_INVOKABLE void trash(const QString& key);
    Q_INVOKABLE void sync();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void markAllRead();
    // Runs the browser sign-in of "gmail" or "microsoft".
    Q_INVOKABLE void connectOAuth(const QString& providerType);

signals:
    void changed();
    void selectionChanged();
    void paletteRequested();
    void composeRequested();
    // A compact row asked to open the reader page for `key`.
    void openRequested(const QString& key);
    // A message was opened from elsewhere; takeReaderRequest names it.
    void readerRequested();
    void snoozeRequested(const QString& key);
    void currentChanged();
    void singleKeysChanged();
    // The keys asked for the menu of the row `key`, the search field, the shortcut sheet, or a page.
    void menuRequested(const QString& key);
    void searchRequested();
    void shortcutsRequested();
    void pageRequested(const QString& location);

protected:
    // Connects the view-model and restores the mail state when needed.
    void useServices(InboxServices services) override;

private:
    void onState(const MailState& state);
    void showList();
    QCoro::Task<> runSearch(QString query);
    QCoro::Task<> loadDraftCount();
    // Every message action of the page's rows, keys, swipes and reader goes
    // through here; answers true.
    bool perform(const StoredMessage& message, MessageAction action);
    bool act(InboxAction action);
    // Does `action` to the checked conversations, else the current one, else
    // the one in the reader; answers whether there was one.
    bool performOnTargets(MessageAction action);
    bool setReadOnTargets(bool read);
    std::vector<StoredMessage> targetMessages() const;
    bool moveCurrent(int by, bool extend);
    // Lets the cursor follow the rows the list shows now.
    void followList();
    // The listed or selected message with `key`.
    std::optional<StoredMessage> listed(const QString& key) const;
    QDateTime now() const;
    std::optional<SignedInAccount> signedInAccount() const;

    InboxServices services_;
    MailState state_;
    InboxListModel model_;
    SnoozeChoices snoozeChoices_;
    InboxCursor cursor_;
    bool afterGo_ = false;  // "g" was the last key
    bool singleKeys_ = true;
    int draftCount_ = 0;
    bool draftsCounted_ = false;
    bool searchPending_ = false;
    QString searchError_;  // why the shown query could not be read, if it could not
    int searchGeneration_ = 0;
    QString shownQuery_;
};

}  // namespace fenro
