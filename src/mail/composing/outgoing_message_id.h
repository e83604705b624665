#pragma once

#include <QString>

namespace fenro {

// A new, unique Message-ID for a message sent from `fromAddress`, angle
// brackets included: a random UUID at the address's domain, or at
// "localhost" when that domain is not a plain host name.
QString newOutgoingMessageId(const QString& fromAddress);

}  // namespace fenro
