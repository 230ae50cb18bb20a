// RC4 with the key the classic cryptographic provider derives from an MD5 hash: values that
// the older system encrypted under a pass phrase must decrypt here, so the derivation is
// reproduced exactly. The cipher is written out (a few lines) rather than taken from
// OpenSSL 3, which only offers RC4 through its legacy provider.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "crypto/hash.h"

namespace crypto {

using Rc4Key = std::array<std::uint8_t, 16>;

// The 40-bit session key derived from an MD5 hash without flags: the first five digest
// bytes followed by eleven zero bytes.
Rc4Key DeriveRc4Key(const Md5Digest& digest) noexcept;
// DeriveRc4Key of the MD5 of the pass phrase's bytes.
Rc4Key Rc4KeyFromPassphrase(std::string_view passphraseBytes);

// Encrypts or decrypts (the same operation) `data` in place with a fresh key stream.
void Rc4Apply(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) noexcept;
// The same over a byte string; the result has the input's length.
std::string Rc4Apply(std::span<const std::uint8_t> key, std::string_view data);

// RC4 under the key derived from `passphraseBytes`: how a pass phrase encrypts a value.
std::string CipherWithPassphrase(std::string_view passphraseBytes, std::string_view data);

}  // namespace crypto
