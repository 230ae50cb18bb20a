// Secrets sealed under a pass phrase (see passphrase_seal.h).
#include "crypto/passphrase_seal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>

#include "com/error.h"
#include "crypto/random.h"
#include "gcm.h"

namespace crypto {

namespace {

// Derives a key from a pass phrase and a random salt, and seals the secret with AES-256-GCM under
// it. The result is version, salt, nonce, cipher text and tag in that order, so opening needs
// nothing but the pass phrase. The version and salt are passed as extra authenticated data, so a
// change to either makes opening fail.
constexpr std::string_view kVersion = "BVP1";
constexpr std::size_t kSalt = 16;
// The count is not stored in the sealed bytes, so changing it under the same version would leave
// existing values unopenable.
constexpr int kRounds = 200000;

std::array<std::uint8_t, 32> DeriveKey(std::string_view passphrase, std::span<const std::uint8_t> salt) {
  std::array<std::uint8_t, 32> key{};
  if (PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt.data(), static_cast<int>(salt.size()),
                        kRounds, EVP_sha256(), static_cast<int>(key.size()), key.data()) != 1)
    throw com::ComError(com::E_FAIL, {}, "The key could not be derived from the pass phrase.");
  return key;
}

// The version and the salt: what the tag authenticates beside the cipher text.
std::string_view Header(std::span<const std::uint8_t> sealed) {
  return std::string_view(reinterpret_cast<const char*>(sealed.data()), kVersion.size() + kSalt);
}

}  // namespace

// Looks at the version alone, so a truncated value still passes here and is turned down by the
// length check in OpenWithPassphrase.
bool IsPassphraseSealed(std::span<const std::uint8_t> bytes) noexcept {
  return bytes.size() >= kVersion.size() && std::memcmp(bytes.data(), kVersion.data(), kVersion.size()) == 0;
}

std::vector<std::uint8_t> SealWithPassphrase(std::string_view passphrase, std::string_view secret) {
  std::vector<std::uint8_t> out(kVersion.begin(), kVersion.end());
  out.resize(kVersion.size() + kSalt);
  FillRandom(std::span(out.data() + kVersion.size(), kSalt));
  auto key = DeriveKey(passphrase, std::span(out.data() + kVersion.size(), kSalt));
  std::vector<std::uint8_t> body;
  try {
    // At this point out holds exactly the 20 header bytes. The body is appended only afterwards,
    // because growing out could move the bytes that Header points to.
    body = detail::SealGcm(key, Header(out), secret);
  } catch (...) {
    OPENSSL_cleanse(key.data(), key.size());
    throw;
  }
  OPENSSL_cleanse(key.data(), key.size());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::optional<std::string> OpenWithPassphrase(std::string_view passphrase, std::span<const std::uint8_t> sealed) {
  // The least length is 4 + 16 + 12 + 16 = 48 bytes, which is a sealed empty secret. It also
  // guarantees the 20 bytes that Header reads.
  if (!IsPassphraseSealed(sealed) || sealed.size() < kVersion.size() + kSalt + detail::kGcmNonce + detail::kGcmTag)
    return std::nullopt;
  auto key = DeriveKey(passphrase, sealed.subspan(kVersion.size(), kSalt));
  std::optional<std::string> plain = detail::OpenGcm(key, Header(sealed), sealed.subspan(kVersion.size() + kSalt));
  OPENSSL_cleanse(key.data(), key.size());
  return plain;
}

}  // namespace crypto
