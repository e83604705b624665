#pragma once

#include <string_view>

// Constants of the sealed-vault format. They are written into every blob and
// key check value on the server, so they never change.
namespace fenro::vault_format {

// The text sealed under `kcvEntryKey` as the key check value.
inline constexpr std::string_view kcvMarker = "fenro-vault-kcv-v1";
// Begins the associated data of every seal; the entry key follows it.
inline constexpr std::string_view label = "fenro-vault-v1:";
inline constexpr std::string_view kcvEntryKey = "__kcv__";
// HKDF info for the credential key derived from the recovery phrase's seed.
inline constexpr std::string_view credentialKeyInfo = "fenro/vault/v1/credentials";

inline constexpr char blobVersion = 1;
inline constexpr int keyLength = 32;
inline constexpr int nonceLength = 24;
inline constexpr int tagLength = 16;

static_assert(kcvMarker.size() == 18);
static_assert(label.size() == 15 && label.back() == ':');

}  // namespace fenro::vault_format
