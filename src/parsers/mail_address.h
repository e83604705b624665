#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// One mailbox of an address field: the display name (empty when none) and
// the address itself, its domain as written (international domains in
// Unicode).
struct MailAddress {
    QString name{};
    QString address{};

    bool operator==(const MailAddress&) const = default;
};

// One entry of an address field as the person wrote it: the mailbox it
// names, or why it names none.
struct AddressEntry {
    QString written{};
    std::optional<MailAddress> mailbox{};
    // Empty when `mailbox` is set; otherwise a sentence for the person.
    QString problem{};

    bool operator==(const AddressEntry&) const = default;
};

// What the person is told of an entry that is no address: the entry and why.
QString entryProblemText(const AddressEntry& entry);

// Splits an address field into its entries as the message format reads
// them: `Name <address>`, a bare address, quoted names that hold commas,
// comments (taken as the name of a bare address), and groups
// (`Team: a@x, b@y;`, whose members become entries of their own). A
// semicolon outside a group separates entries as a comma does, as people
// type it. Blank entries are left out.
std::vector<AddressEntry> parseAddressList(const QString& field);

// Where the field's last entry begins: just after its last comma or
// semicolon outside quotes, comments and angle brackets (0 when it has none).
qsizetype lastEntryStart(const QString& field);

// The address for the SMTP envelope: an international domain in its ASCII
// (IDNA) form, the rest as written.
QString envelopeAddress(const MailAddress& mailbox);

// The mailbox as one header entry: `address`, or `Name <address>` with the
// name quoted where the format needs it.
QString headerEntry(const MailAddress& mailbox);

}  // namespace fenro
