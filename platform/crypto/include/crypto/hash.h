// Message digests: MD5, SHA-1 and SHA-256 over OpenSSL, and the hexadecimal form the callers store.
// The cipher helpers (rc4.h) derive their keys from MD5; error hashes and file checks use
// the digests directly.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace crypto {

using Md5Digest = std::array<std::uint8_t, 16>;
using Sha1Digest = std::array<std::uint8_t, 20>;
using Sha256Digest = std::array<std::uint8_t, 32>;

// The digest of `data` (raw bytes; a std::string_view is taken byte for byte). A failure of
// the library raises com::ComError with the object-error base as its number.
Md5Digest Md5(std::span<const std::uint8_t> data);
Md5Digest Md5(std::string_view bytes);
Sha1Digest Sha1(std::span<const std::uint8_t> data);
Sha1Digest Sha1(std::string_view bytes);
Sha256Digest Sha256(std::string_view bytes);
// The SHA-256 of a file read in pieces (memory does not grow with the file); raises
// com::ComError when the file cannot be read.
Sha256Digest Sha256OfFile(const std::string& path);

// Two lower-case hexadecimal digits per byte ("%02x" each), no separators.
std::string LowerHex(std::span<const std::uint8_t> bytes);

}  // namespace crypto
