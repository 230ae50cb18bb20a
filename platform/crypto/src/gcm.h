// AES-256-GCM as the layer's sealed forms use it: a random 12-byte nonce, the cipher text and
// a 16-byte tag, with `aad` authenticated beside them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crypto::detail {

constexpr std::size_t kGcmNonce = 12;
constexpr std::size_t kGcmTag = 16;

// nonce | cipher text | tag. Raises com::ComError when the library fails.
std::vector<std::uint8_t> SealGcm(std::span<const std::uint8_t, 32> key, std::string_view aad, std::string_view plain);
// The plain text, or nullopt when `sealed` was changed, made under another key or is too short.
std::optional<std::string> OpenGcm(std::span<const std::uint8_t, 32> key, std::string_view aad,
                                   std::span<const std::uint8_t> sealed);

}  // namespace crypto::detail
