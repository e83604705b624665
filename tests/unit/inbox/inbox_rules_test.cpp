/*
 * Checks the free functions that decide what the inbox shows and does: dates, snooze times,
 * greeting, texts, layout, shortcuts, message menu and the typed mail server settings. Tests run
 * tables of input and expected result, with no event loop or mail store behind them. Where a
 * result depends on the time, the time is passed in, so the day of the run does not matter.
 */
#include "ui/inbox/greeting.h"
#include "ui/accounts/imap_dialog.h"
#include "ui/inbox/inbox_layout.h"
#include "ui/inbox/inbox_shortcuts.h"
#include "ui/inbox/inbox_texts.h"
#include "mail/texts/older_mail_text.h"
#include "ui/inbox/message_menu.h"
#include "ui/inbox/short_date.h"
#include "ui/inbox/snooze_choices.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

// Builds a date in the system's time zone, which is what QDateTime uses when given none. Input and
// expected values come from the same helper and so agree in whatever zone the test runs.
QDateTime at(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

TEST(ShortDate, TodayShowsTheClockOtherDaysTheMonthAndDayWithoutYear)
{
    const QDateTime now = at(2026, 3, 14, 18, 0);
    // The choice goes by calendar day, not by hours passed: seen from 18:00 on March 14, 0:00 that
    // day shows the clock, while 23:59 one minute earlier shows "Mar 13". A later day such as
    // December 31 also gets month and day. No date and an invalid QDateTime both give an empty
    // text.
    const struct {
        std::optional<QDateTime> date;
        const char* expected;
    } cases[] = {
        {std::nullopt, ""},
        {QDateTime(), ""},
        {at(2026, 3, 14, 9, 5), "9:05"},
        {at(2026, 3, 14, 17, 30), "17:30"},
        {at(2026, 3, 14, 0, 0), "0:00"},
        {at(2026, 3, 13, 23, 59), "Mar 13"},
        {at(2024, 3, 3, 9, 5), "Mar 3"},
        {at(2026, 12, 31, 9, 5), "Dec 31"},
        {at(2026, 1, 1, 9, 5), "Jan 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortDate(c.date, now), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(SnoozeChoices, OfferLaterTodayTomorrowMorningAndTheComingMonday)
{
    // "Later today" is three hours after now, and the other two choices are at 8:00. December 31,
    // 2026 is a Thursday, so its "Next week" is Monday, January 4. On a Sunday the last two
    // choices fall on the same moment.
    const struct {
        QDateTime now;
        QDateTime laterToday;
        QDateTime tomorrowMorning;
        QDateTime nextWeek;
    } cases[] = {
        // Sunday: the coming Monday is the next day.
        {at(2026, 3, 15, 10, 0), at(2026, 3, 15, 13, 0), at(2026, 3, 16, 8, 0), at(2026, 3, 16, 8, 0)},
        // Monday: seven days later.
        {at(2026, 3, 16, 10, 0), at(2026, 3, 16, 13, 0), at(2026, 3, 17, 8, 0), at(2026, 3, 23, 8, 0)},
        // 22:30 on a Saturday: "Later today" falls after midnight.
        {at(2026, 3, 14, 22, 30), at(2026, 3, 15, 1, 30), at(2026, 3, 15, 8, 0), at(2026, 3, 16, 8, 0)},
        // The last day of a year.
        {at(2026, 12, 31, 7, 0), at(2026, 12, 31, 10, 0), at(2027, 1, 1, 8, 0), at(2027, 1, 4, 8, 0)},
    };
    for (const auto& c : cases) {
        const SnoozeChoices choices = snoozeChoicesAt(c.now);
        // Stops the test on a wrong count, because the lines below index the three entries
        // directly.
        ASSERT_EQ(choices.fixed.size(), 3u);
        EXPECT_EQ(choices.fixed[0].label, "Later today");
        EXPECT_EQ(choices.fixed[0].wakeAt, c.laterToday) << c.now.toString().toStdString();
        EXPECT_EQ(choices.fixed[1].label, "Tomorrow morning");
        EXPECT_EQ(choices.fixed[1].wakeAt, c.tomorrowMorning) << c.now.toString().toStdString();
        EXPECT_EQ(choices.fixed[2].label, "Next week");
        EXPECT_EQ(choices.fixed[2].wakeAt, c.nextWeek) << c.now.toString().toStdString();
    }
}

TEST(SnoozeChoices, PickADayRunsFromTomorrowToOneYearAhead)
{
    // The days are counted from today's date, whatever the hour: at 22:30 on March 15 the first
    // day is still the 16th, and the last is the same date one year on.
    const SnoozeChoices choices = snoozeChoicesAt(at(2026, 3, 15, 22, 30));
    EXPECT_EQ(choices.firstDay, QDate(2026, 3, 16));
    EXPECT_EQ(choices.lastDay, QDate(2027, 3, 15));
    EXPECT_EQ(morningOf(QDate(2026, 6, 1)), at(2026, 6, 1, 8, 0));
}

TEST(Greeting, PartOfDayFollowsTheLocalHour)
{
    // Pairs of times on both sides of each limit: 11:59 is still morning and 12:00 is afternoon,
    // 17:59 is afternoon and 18:00 is evening. Midnight starts the morning again.
    const struct {
        QTime time;
        const char* part;
    } cases[] = {
        {QTime(0, 0), "morning"},   {QTime(11, 59), "morning"},   {QTime(12, 0), "afternoon"},
        {QTime(17, 59), "afternoon"}, {QTime(18, 0), "evening"}, {QTime(23, 59), "evening"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(partOfDay(c.time), c.part) << c.time.toString().toStdString();
    EXPECT_EQ(greetingLine(at(2026, 3, 14, 12, 0), "Ada"), "Good afternoon, Ada");
}

TEST(Greeting, NameComesFromThePlatformUserThenAnAddress)
{
    const std::optional<QString> none;
    const struct {
        std::optional<QString> userName;
        std::optional<QString> platformEmail;
        std::optional<QString> firstAccount;
        const char* expected;
    } cases[] = {
        {QString("ada lovelace"), QString("x@y.test"), QString("m@z.test"), "Ada"},
        {none, QString("grace.hopper@y.test"), QString("m@z.test"), "Grace.hopper"},
        {none, none, QString("  linus torvalds@z.test"), "Linus"},
        {none, none, QString("@z.test"), "there"},
        {QString("   "), none, QString("m@z.test"), "there"},
        {none, none, none, "there"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(greetingName(c.userName, c.platformEmail, c.firstAccount), c.expected) << c.expected;
    EXPECT_EQ(greetingSubline(2), "Inbox zero isn't far away.");
    EXPECT_EQ(greetingSubline(0), "Inbox zero. Enjoy the quiet.");
}

TEST(InboxTexts, TitlesCountsAndEmptyStates)
{
    // A single account is named by its address; with two, the title gives their number instead.
    EXPECT_EQ(compactInboxTitle({"me@x.test"}), "me@x.test");
    EXPECT_EQ(compactInboxTitle({"me@x.test", "you@y.test"}), "All inboxes (2)");
    EXPECT_EQ(inboxZeroText(0), "Inbox zero.");
    // One and four senders are both checked because the noun changes with the number, and at zero
    // the sentence is left out.
    EXPECT_EQ(inboxZeroText(1), "Inbox zero. 1 sender waiting in Screening.");
    EXPECT_EQ(inboxZeroText(4), "Inbox zero. 4 senders waiting in Screening.");
    EXPECT_EQ(unreadTooltip(0), "No unread mail");
    EXPECT_EQ(unreadTooltip(3), "3 unread");
    EXPECT_EQ(unreadHeaderText(0), "all read");
    EXPECT_EQ(unreadHeaderText(12), "12 unread");
    EXPECT_EQ(noSearchMatchText("invoice"), "Nothing matches \"invoice\".");
    EXPECT_EQ(olderMailText(SyncProgress{.stored = 2300, .total = 48000}), "Downloading older mail: 2,300 of 48,000");
    // Without progress to report the text is empty, not a line about zero messages.
    EXPECT_EQ(olderMailText(std::nullopt), "");
}

TEST(InboxTexts, NewArrivalNoticeOnlyWhenTheCountRisesToANewValue)
{
    // The text tells the current count, not the difference. In these cases a notice comes when the
    // count has changed and is not zero: 0 to 3 gives "3 new messages.", 3 to 1 gives "New
    // message.", and 3 to 3 or 3 to 0 gives none.
    const struct {
        int previous;
        int current;
        std::optional<QString> notice;
    } cases[] = {
        {0, 3, QString("3 new messages.")}, {3, 3, std::nullopt}, {3, 0, std::nullopt},
        {0, 1, QString("New message.")},    {3, 1, QString("New message.")}, {0, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(newArrivalsNotice(c.previous, c.current), c.notice) << c.previous << "->" << c.current;
}

TEST(InboxLayout, SwitchesAtSevenHundredTwenty)
{
    EXPECT_EQ(inboxLayoutFor(720, true), InboxLayout::desktop);
    EXPECT_EQ(inboxLayoutFor(719, true), InboxLayout::compact);
    // The width may be a fraction and is not rounded first: 719.5 would round to 720 and give the
    // desktop layout.
    EXPECT_EQ(inboxLayoutFor(719.5, true), InboxLayout::compact);
    // Without a connected account the width does not count, so even 1400 asks to connect.
    EXPECT_EQ(inboxLayoutFor(1400, false), InboxLayout::connectPrompt);
}

TEST(InboxShortcuts, KeysActByTheTextTheyTypeAndStayQuietWhileTyping)
{
    const auto none = Qt::NoModifier;
    const auto shift = Qt::ShiftModifier;
    // In the default context single keys act and no "g" is pending; the three contexts below
    // change one field each.
    const InboxKeyContext listening{};
    const InboxKeyContext typing{.typingInSearch = true};
    const InboxKeyContext noSingleKeys{.singleKeys = false};
    const InboxKeyContext afterGo{.afterGo = true};
    // Each row is a press, its context and the action due. Letters go by the typed text, so "j"
    // moves and "J" extends, while keys that type nothing, such as the arrows, go by key code and
    // Shift. Ctrl+K types the control character "\x0b" and must still open the palette. After "g"
    // a letter has its second meaning or none: "s" goes to Starred, but "e" does not archive.
    const struct {
        InboxKeyPress press;
        InboxKeyContext context;
        InboxAction expected;
    } cases[] = {
        {{Qt::Key_K, Qt::ControlModifier, "\x0b"}, typing, InboxAction::openPalette},
        {{Qt::Key_K, Qt::MetaModifier, ""}, listening, InboxAction::openPalette},
        {{Qt::Key_N, Qt::ControlModifier, ""}, noSingleKeys, InboxAction::composeNew},
        {{Qt::Key_J, none, "j"}, listening, InboxAction::next},
        {{Qt::Key_K, none, "k"}, listening, InboxAction::previous},
        {{Qt::Key_J, shift, "J"}, listening, InboxAction::extendNext},
        {{Qt::Key_Down, none, ""}, listening, InboxAction::next},
        {{Qt::Key_Up, shift, ""}, listening, InboxAction::extendPrevious},
        {{Qt::Key_R, none, "r"}, listening, InboxAction::reply},
        {{Qt::Key_R, shift, "R"}, listening, InboxAction::replyAll},
        {{Qt::Key_A, none, "a"}, listening, InboxAction::replyAll},
        {{Qt::Key_F, none, "f"}, listening, InboxAction::forward},
        {{Qt::Key_E, none, "e"}, listening, InboxAction::archive},
        // "#" and "!" are read from the text, whatever the keyboard layout puts them on.
        {{Qt::Key_NumberSign, shift, "#"}, listening, InboxAction::trash},
        {{Qt::Key_3, shift, "#"}, listening, InboxAction::trash},
        {{Qt::Key_Exclam, shift, "!"}, listening, InboxAction::reportSpam},
        {{Qt::Key_Delete, Qt::KeypadModifier, ""}, listening, InboxAction::trash},
        {{Qt::Key_I, shift, "I"}, listening, InboxAction::markRead},
        {{Qt::Key_U, shift, "U"}, listening, InboxAction::markUnread},
        {{Qt::Key_U, none, "u"}, listening, InboxAction::backToList},
        {{Qt::Key_Question, shift, "?"}, listening, InboxAction::showShortcuts},
        {{Qt::Key_G, none, "g"}, listening, InboxAction::goPrefix},
        {{Qt::Key_S, none, "s"}, listening, InboxAction::toggleStar},
        {{Qt::Key_S, none, "s"}, afterGo, InboxAction::goStarred},
        {{Qt::Key_T, none, "t"}, afterGo, InboxAction::goSent},
        {{Qt::Key_E, none, "e"}, afterGo, InboxAction::none},
        {{Qt::Key_F10, shift, ""}, listening, InboxAction::openMenu},
        {{Qt::Key_Menu, none, ""}, listening, InboxAction::openMenu},
        {{Qt::Key_Return, none, "\r"}, listening, InboxAction::open},
        // Typing in the search field: only the Ctrl keys act.
        {{Qt::Key_E, none, "e"}, typing, InboxAction::none},
        {{Qt::Key_Delete, none, ""}, typing, InboxAction::none},
        {{Qt::Key_Down, none, ""}, typing, InboxAction::none},
        // Single keys turned off: the named keys still act.
        {{Qt::Key_E, none, "e"}, noSingleKeys, InboxAction::none},
        {{Qt::Key_Down, none, ""}, noSingleKeys, InboxAction::next},
        {{Qt::Key_Delete, none, ""}, noSingleKeys, InboxAction::trash},
        // Other modifiers make no single key.
        {{Qt::Key_E, Qt::ControlModifier, "\x05"}, listening, InboxAction::none},
        {{Qt::Key_E, Qt::AltModifier, "e"}, listening, InboxAction::none},
    };
    for (const auto& c : cases) {
        // The key, its text and the typing flag are printed because many rows expect the same
        // action and a failure could not be told apart by that alone.
        EXPECT_EQ(inboxShortcut(c.press, c.context), c.expected)
            << c.press.key << " " << c.press.text.toStdString() << " typing " << c.context.typingInSearch;
    }
}

TEST(InboxShortcuts, TheSheetListsEveryActionOnceWithItsKeys)
{
    const auto sheet = inboxShortcutSheet();
    QStringList descriptions;
    for (const ShortcutLine& line : sheet) {
        EXPECT_FALSE(line.keys.isEmpty()) << line.description.toStdString();
        descriptions << line.description;
    }
    // removeDuplicates returns how many entries it took out, so 0 means that no description
    // appears twice. The list is left as it was for the checks below.
    EXPECT_EQ(descriptions.removeDuplicates(), 0);
    for (const char* expected : {"Next conversation", "Archive", "Move to trash", "Go to Drafts", "Command palette",
                                 "Show these shortcuts", "Select on to the next", "Menu of the current conversation"})
        EXPECT_TRUE(descriptions.contains(QString::fromLatin1(expected))) << expected;
    // A shifted letter is shown as two caps, not as a capital letter.
    EXPECT_EQ(shortcutCaps(InboxAction::markRead), QStringList({"Shift", "I"}));
}

TEST(MessageMenu, EntriesFollowTheMessageFlags)
{
    // Both flags are set by hand, since the labels of the star and read entries depend on them.
    const StoredMessage readUnstarred{.remoteId = "1", .isRead = true, .isStarred = false};
    const auto entries = messageMenuEntries(readUnstarred);
    QStringList values;
    // Dividers are entries too and count in the indexes used below: with "-" at 1 and 5, replyAll
    // is 3, star is 6, read is 7 and delete is 9.
    for (const auto& entry : entries)
        values << (entry.divider ? QStringLiteral("-") : entry.value);
    EXPECT_EQ(values.join(","), "open,-,reply,replyAll,forward,-,star,read,archive,delete,snooze,spam");
    EXPECT_EQ(entries[6].label, "Star");
    EXPECT_EQ(entries[7].label, "Mark as unread");
    EXPECT_EQ(entries[3].keys, QStringList({"Shift", "R"}));
    EXPECT_EQ(entries[9].label, "Move to trash");
    // "#" moves to the trash as well, but the menu names just the Delete key.
    EXPECT_EQ(entries[9].keys, QStringList({"Del"}));

    // The opposite flags turn both labels round while the entries keep their places. A label names
    // what choosing it will do, so an unread message offers "Mark as read".
    const auto flipped = messageMenuEntries(StoredMessage{.remoteId = "2", .isRead = false, .isStarred = true});
    EXPECT_EQ(flipped[6].label, "Unstar");
    EXPECT_EQ(flipped[7].label, "Mark as read");
}

TEST(ImapDialog, BuildsTheConfigurationFromTheTypedFields)
{
    // The address is trimmed and put in lower case, and the server is trimmed. A blank user name
    // falls back to the address as typed, trimmed but with its capitals kept. The password keeps
    // its outer spaces, since they may belong to it. With no port typed, 993 and 465 are used.
    const auto config = imapConfigFromDialog(
        {.email = "  Ada@Example.TEST ", .server = " imap.example.test ", .username = "  ", .password = " pass word "});
    // The result is optional, so it is checked before the fields are read through it.
    ASSERT_TRUE(config);
    EXPECT_EQ(config->email, "ada@example.test");
    EXPECT_EQ(config->imapHost, "imap.example.test");
    EXPECT_EQ(config->username, "Ada@Example.TEST");
    EXPECT_EQ(config->password, " pass word ");
    EXPECT_EQ(config->imapPort, 993);
    EXPECT_EQ(config->smtpPort, 465);

    const auto named = imapConfigFromDialog({.email = "a@x.test", .server = "h", .username = " ada ", .password = "p"});
    ASSERT_TRUE(named);
    EXPECT_EQ(named->username, "ada");
    // An address of blanks gives no configuration at all, even with the other fields filled in.
    EXPECT_FALSE(imapConfigFromDialog({.email = "   ", .server = "h", .username = "u", .password = "p"}));
}

TEST(ImapDialog, TakesAPortWrittenAfterTheServer)
{
    // The part after the colon is a port only if it is a whole number from 1 to 65535. Otherwise
    // the text stays the host as typed and the port stays 993: 0 and 65536 lie just outside the
    // range, "99x" is not a number, and an empty part leaves the colon in place. "::1" must stay
    // whole and not be split into a host and port 1.
    const struct {
        const char* server;
        const char* host;
        int port;
    } cases[] = {
        {" 127.0.0.1:40143 ", "127.0.0.1", 40143},
        {"imap.example.test:143", "imap.example.test", 143},
        {"imap.example.test", "imap.example.test", 993},
        {"imap.example.test:", "imap.example.test:", 993},
        {"imap.example.test:0", "imap.example.test:0", 993},
        {"imap.example.test:65536", "imap.example.test:65536", 993},
        {"imap.example.test:99x", "imap.example.test:99x", 993},
        {"::1", "::1", 993},
    };
    for (const auto& c : cases) {
        const auto config = imapConfigFromDialog({.email = "a@x.test", .server = c.server, .username = "", .password = "p"});
        ASSERT_TRUE(config) << c.server;
        EXPECT_EQ(config->imapHost, c.host) << c.server;
        EXPECT_EQ(config->imapPort, c.port) << c.server;
    }
}

// The ports that the mail standards give to STARTTLS are spoken with it; no
// port is ever spoken without TLS.
TEST(ImapDialog, PicksTheSecurityFromTheServersPort)
{
    // A null smtpHost means that no separate outgoing host is stored. That is the case when the
    // field is empty, and also when it names the IMAP host again: "imap.x.test:25" keeps port 25
    // but adds no host. Port 1143 shows that a port without a rule of its own gets implicit TLS.
    const struct {
        const char* server;
        const char* smtpServer;
        TransportSecurity imap;
        const char* smtpHost;
        int smtpPort;
        TransportSecurity smtp;
    } cases[] = {
        {"imap.x.test", "", TransportSecurity::ImplicitTls, nullptr, 465, TransportSecurity::ImplicitTls},
        {"imap.x.test:143", "smtp.x.test:587", TransportSecurity::StartTls, "smtp.x.test", 587, TransportSecurity::StartTls},
        {"imap.x.test:993", "smtp.x.test", TransportSecurity::ImplicitTls, "smtp.x.test", 465, TransportSecurity::ImplicitTls},
        {"imap.x.test:1143", "imap.x.test:25", TransportSecurity::ImplicitTls, nullptr, 25, TransportSecurity::ImplicitTls},
    };
    for (const auto& c : cases) {
        const auto config = imapConfigFromDialog(
            {.email = "a@x.test", .server = c.server, .username = "", .password = "p", .smtpServer = c.smtpServer});
        ASSERT_TRUE(config) << c.server;
        EXPECT_EQ(config->imapSecurity, c.imap) << c.server;
        // The null pointer is turned into nullopt by hand, because an optional holding an empty
        // QString would not compare equal to nullopt.
        EXPECT_EQ(config->smtpHost, c.smtpHost ? std::optional<QString>(QString::fromLatin1(c.smtpHost)) : std::nullopt)
            << c.smtpServer;
        EXPECT_EQ(config->smtpPort, c.smtpPort) << c.smtpServer;
        EXPECT_EQ(config->smtpSecurity, c.smtp) << c.smtpServer;
    }
}

}  // namespace
}  // namespace fenro
