/*
 * Checks how GraphCodec turns Graph JSON into mail structs and drafts back into JSON. The reading
 * tests pass JSON values straight to parseMessage and mapAttachments and compare the resulting
 * fields, including what stands in for absent or unusable ones. The writing test compares dumped
 * text, so key order counts as much as content there. No server or provider takes part, and the
 * tests share no state.
 */
#include "parsers/format_exception.h"
#include "mail/graph/graph_codec.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using Json = GraphCodec::Json;

TEST(GraphCodec, ParsesAMessageResource)
{
    // The sender address has stray spaces and mixed case, and comes out trimmed and lower-cased.
    // Of the three recipients only the first survives: the second has a name but no address, and
    // the third's address is blank.
    const Json message = Json::parse(R"({
      "@odata.etag": "W/\"CQAAABYAAAA\"", "id": "AAMkAGI2=", "receivedDateTime": "2026-03-14T08:15:00Z",
      "hasAttachments": true, "internetMessageId": "<abc@contoso.test>", "subject": "Plans",
      "bodyPreview": "Short preview", "isRead": false,
      "body": {"contentType": "HTML", "content": "<html><body>Plans</body></html>"},
      "from": {"emailAddress": {"name": "Megan Bowen", "address": " MeganB@Contoso.TEST "}},
      "toRecipients": [{"emailAddress": {"name": "Me", "address": "Me@Contoso.test"}}, {"emailAddress": {"name": "Nobody"}},
                       {"emailAddress": {"address": "  "}}],
      "ccRecipients": []
    })");

    const GraphMessageData data = GraphCodec::parseMessage(message);

    EXPECT_EQ(data, (GraphMessageData{.id = "AAMkAGI2=",
                                      .fromAddress = "meganb@contoso.test",
                                      .fromName = QString("Megan Bowen"),
                                      .subject = QString("Plans"),
                                      .bodyPreview = QString("Short preview"),
                                      .receivedDateTime = QDateTime(QDate(2026, 3, 14), QTime(8, 15), Qt::UTC).toLocalTime(),
                                      .htmlContent = QString("<html><body>Plans</body></html>"),
                                      .to = {"me@contoso.test"},
                                      .internetMessageId = QString("<abc@contoso.test>"),
                                      .hasAttachments = true,
                                      .isRead = false}));
}

TEST(GraphCodec, ReadsTextBodiesAndToleratesMissingParts)
{
    // Only the id is mandatory. An unreadable date becomes nullopt instead of an error, a missing
    // sender gives an empty address with no name, and a missing hasAttachments counts as false.
    const Json message{{"id", "m"}, {"receivedDateTime", "yesterday"}, {"body", {{"contentType", "text"}, {"content", "hi"}}}};

    const GraphMessageData data = GraphCodec::parseMessage(message);

    EXPECT_EQ(data.textContent, "hi");
    EXPECT_EQ(data.htmlContent, std::nullopt);
    EXPECT_EQ(data.fromAddress, "");
    EXPECT_EQ(data.fromName, std::nullopt);
    EXPECT_EQ(data.receivedDateTime, std::nullopt);
    EXPECT_FALSE(data.hasAttachments);
    EXPECT_THROW(GraphCodec::parseMessage(Json{{"subject", "no id"}}), FormatException);
}

TEST(GraphCodec, MapsAttachments)
{
    // The second entry has nothing but an id, so it shows the defaults: the name "attachment", no
    // content type and size 0.
    const std::vector<Json> attachments{
        Json{{"@odata.type", "#microsoft.graph.fileAttachment"}, {"id", "a1"}, {"name", "plan.pdf"},
             {"contentType", "application/pdf"}, {"size", 1234}},
        Json{{"id", "a2"}},
    };

    EXPECT_EQ(GraphCodec::mapAttachments(attachments),
              (std::vector<MailAttachment>{{"a1", "plan.pdf", QString("application/pdf"), 1234},
                                           {"a2", "attachment", std::nullopt, 0}}));
}

TEST(GraphCodec, BuildsDraftUpdatesAndNewDraftsInTheirKeyOrder)
{
    // With no cc or bcc set, the update still writes both as empty lists, while the new draft
    // leaves the keys out.
    const DraftMessage draft{.to = {"bob@x.test"}, .subject = QString("Re: Plans"), .text = "Sure."};
    EXPECT_EQ(GraphCodec::buildDraftUpdate(draft).dump(),
              R"({"subject":"Re: Plans","body":{"contentType":"Text","content":"Sure."},)"
              R"("toRecipients":[{"emailAddress":{"address":"bob@x.test"}}],"ccRecipients":[],"bccRecipients":[]})");
    EXPECT_EQ(GraphCodec::buildNewDraft(draft).dump(),
              R"({"subject":"Re: Plans","body":{"contentType":"Text","content":"Sure."},)"
              R"("toRecipients":[{"emailAddress":{"address":"bob@x.test"}}]})");

    // Here the HTML body replaces the text "t", the unset subject is omitted, and toRecipients
    // stays although it is empty.
    const DraftMessage full{.to = {}, .cc = {"c@x.test"}, .bcc = {"b@x.test"}, .text = "t", .html = QString("<p>t</p>"),
                            .attachments = {{"a.txt", QByteArray("hey")}}};
    // Attachments are added to the draft one by one.
    EXPECT_EQ(GraphCodec::buildNewDraft(full).dump(),
              R"({"body":{"contentType":"HTML","content":"<p>t</p>"},"toRecipients":[],)"
              R"("ccRecipients":[{"emailAddress":{"address":"c@x.test"}}],"bccRecipients":[{"emailAddress":{"address":"b@x.test"}}]})");
}

}  // namespace
}  // namespace fenro
