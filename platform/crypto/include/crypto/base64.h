// Base64 (RFC 4648, the standard alphabet with padding) through OpenSSL: whole values, and the
// line-broken form that MIME bodies carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crypto {

std::string Base64(std::span<const std::uint8_t> in);
std::string Base64(std::string_view in);

// Appends `in` to `out` in lines of `lineLength` characters (a multiple of 4), each followed
// by CR LF; nothing for empty input.
void AppendBase64Lines(std::string& out, std::string_view in, std::size_t lineLength = 76);

// The bytes of one unbroken base64 value; nullopt for text that is not one (wrong length,
// characters outside the alphabet).
std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view in);

}  // namespace crypto
