#pragma once

#include <QString>

namespace fenro {

// The display form of an API key: a short provider prefix such as "sk-" when
// the key has one, twelve bullets and the last four characters; a key of eight
// characters or fewer shows as eight bullets only.
QString maskApiKey(const QString& key);

}  // namespace fenro
