// A secret sealed under a pass phrase, for a value that every installation knowing the pass
// phrase must read back (not only the user who wrote it): AES-256-GCM under a key derived from
// the pass phrase with PBKDF2-HMAC-SHA256 (a random 16-byte salt per value, 200,000 rounds).
//
// Sealed bytes: "BVP1" | salt | 12-byte nonce | cipher text | 16-byte tag; the version and the
// salt are authenticated with the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crypto {

std::vector<std::uint8_t> SealWithPassphrase(std::string_view passphrase, std::string_view secret);
// The secret, or nullopt when `sealed` is no sealed value, was changed, or was sealed under
// another pass phrase.
std::optional<std::string> OpenWithPassphrase(std::string_view passphrase, std::span<const std::uint8_t> sealed);
// Whether `bytes` begin as a sealed value does (its version), whatever sealed it.
bool IsPassphraseSealed(std::span<const std::uint8_t> bytes) noexcept;

}  // namespace crypto
