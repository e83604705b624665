/*
 * Checks the signatures card: one row per account, with a subtitle drawn from the stored
 * signature, plus saving, removing and previewing. Accounts are registered in the store first,
 * then open() hands the services to the card and drains events so the rows can load. Saves and
 * removals are followed by another drain, after which both the store and the rows are compared.
 */
#include "ui/settings/signatures_view_model.h"
#include "unit/mail/mail_controller_fixture.h"

#include <QVariantMap>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::drainEvents;
using test::runTask;

TEST(SignaturesViewModel, SubtitleIsTheFirstLineOfThePlainText)
{
    struct Case {
        std::optional<QString> signature;
        QString subtitle;
    };
    // No signature at all gets a placeholder, while a stored but empty one gives an empty
    // subtitle. A <br> ends the first line just as a newline does, and markup without text counts
    // as empty.
    const std::vector<Case> cases{
        {std::nullopt, "No signature"},
        {"<b>Ann Lee</b><br>Head of Sales<br><a href=\"https://acme.test\">Acme</a>", "Ann Lee"},
        {"Plain\nsecond line", "Plain"},
        {"<p></p><br>", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignaturesViewModel::subtitleFor(c.signature), c.subtitle) << c.subtitle.toStdString();
}

class SignaturesViewModelTest : public testing::Test {
protected:
    // Call this after registering the accounts a test needs. The store is delivered by a
    // coroutine, so the events are drained before the card is used.
    void open()
    {
        card.setServices(
            mail.controller,
            [this]() -> QCoro::Task<std::shared_ptr<AccountStore>> {
                co_return std::shared_ptr<AccountStore>(mail.store);
            },
            [](const QString& html) { return QStringLiteral("[safe]") + html; });
        drainEvents();
    }

    QString subtitleOf(const QString& account)
    {
        for (const QVariant& row : card.rows()) {
            if (row.toMap().value("account") == account)
                return row.toMap().value("subtitle").toString();
        }
        // A value no signature here produces, so a missing row can't be mistaken for a row with an
        // empty subtitle.
        return "<no row>";
    }

    test::MailControllerFixture mail;
    SignaturesViewModel card;
};

TEST_F(SignaturesViewModelTest, RowsFollowTheAccountsAndShowStoredSignatures)
{
    runTask(mail.store->registerAccount(mail.me, vocabulary::providerType::imapSmtp));
    runTask(mail.store->registerAccount(mail.other, vocabulary::providerType::imapSmtp));
    runTask(mail.store->setSignature(mail.me, QStringLiteral("<b>Me</b><br>Line two")));
    open();
    ASSERT_EQ(card.rows().size(), 2);
    EXPECT_EQ(subtitleOf(mail.me), "Me");
    EXPECT_EQ(subtitleOf(mail.other), "No signature");
    EXPECT_EQ(card.signatureOf(mail.me), "<b>Me</b><br>Line two");
}

TEST_F(SignaturesViewModelTest, SaveStoresTheTextAsTypedAndRemoveStoresNone)
{
    runTask(mail.store->registerAccount(mail.me, vocabulary::providerType::imapSmtp));
    open();
    // The spaces around the text and the newline must survive in the store. Only the subtitle is
    // stripped down to "Cheers".
    card.save(mail.me, "  <i>Cheers</i>\n");
    drainEvents();
    EXPECT_EQ(runTask(mail.store->signatureOf(mail.me)), std::optional<QString>("  <i>Cheers</i>\n"));
    EXPECT_EQ(subtitleOf(mail.me), "Cheers");

    card.remove(mail.me);
    drainEvents();
    // Removing stores no value, not an empty string; an empty string would give an empty subtitle
    // instead of "No signature".
    EXPECT_EQ(runTask(mail.store->signatureOf(mail.me)), std::nullopt);
    EXPECT_EQ(subtitleOf(mail.me), "No signature");
}

TEST_F(SignaturesViewModelTest, PreviewGoesThroughTheSanitiserAndBlankShowsNothing)
{
    open();
    EXPECT_EQ(card.previewHtml("<b>x</b>"), "[safe]<b>x</b>");
    // Blank input gives an empty string without the prefix, so the preview area has nothing to
    // show.
    EXPECT_EQ(card.previewHtml("  \n"), "");
}

}  // namespace
}  // namespace fenro
