#pragma once

#include "mail/provider/draft_message.h"
#include "store/records/local_draft.h"

#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// What the user wrote, plus the account's signature, to be turned into a
// DraftMessage.
struct DraftInput {
    std::vector<QString> to{};
    std::vector<QString> cc{};
    std::vector<QString> bcc{};
    std::optional<QString> subject{};
    // The plain text the user wrote; never trimmed.
    QString body{};
    // The account's signature as an HTML fragment.
    std::optional<QString> signature{};
    DraftKind kind = DraftKind::fresh;
    std::optional<QString> inReplyTo{};
    std::optional<QString> threadRemoteId{};
    std::optional<QString> rfcInReplyTo{};
    std::vector<QString> rfcReferences{};
    std::vector<DraftAttachmentData> attachments{};
};

// The entries of a recipient field as the message format reads them (see
// parseAddressList): each address as one header entry (`Name <address>`,
// the name quoted where needed), an entry that is no address as written,
// blank entries dropped. Duplicates and letter case stay as typed.
std::vector<QString> parseAddresses(const QString& field);

// Why the field's first entry that is no address is none, naming the entry;
// none when every entry is an address.
std::optional<QString> addressProblem(const QString& field);

// Readable plain text of an HTML fragment: line breaks for <br> and for the
// ends of paragraphs, divisions, list items, table rows and headings; other
// tags removed; six common entities decoded ("&amp;" last, so an escaped
// entity stays escaped once); at most one blank line in a row; trimmed.
QString stripHtml(const QString& html);

// The message to send. Without a (non-blank) signature the body goes out
// unchanged as plain text only. With one, the plain text gets "\n\n-- \n" and
// the signature's text, and an HTML alternative carries the escaped body and
// the signature's HTML.
DraftMessage composeDraft(DraftInput input);

}  // namespace fenro
