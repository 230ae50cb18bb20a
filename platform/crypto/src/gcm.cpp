// AES-256-GCM through OpenSSL (see gcm.h).
#include "gcm.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

#include "com/error.h"
#include "crypto/random.h"

namespace crypto::detail {

namespace {
// Seals and opens byte strings with an authenticated cipher, laying nonce, cipher text and tag in
// one buffer. SealGcm fills the nonce first and then uses those same bytes as the initialization
// vector; OpenGcm finds each piece again by its offset. Both feed the extra data before the text,
// and the caller must pass the same extra data to both.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const noexcept { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
}  // namespace

std::vector<std::uint8_t> SealGcm(std::span<const std::uint8_t, 32> key, std::string_view aad, std::string_view plain) {
  // GCM adds no padding, so a 5-byte secret takes 12 + 5 + 16 = 33 bytes.
  std::vector<std::uint8_t> out(kGcmNonce + plain.size() + kGcmTag);
  FillRandom(std::span(out.data(), kGcmNonce));
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The 12-byte nonce is GCM's default length, so no length is set. A null output pointer marks
  // the extra data, and the tag exists only after the final step.
  const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), out.data()) == 1 &&
                  EVP_EncryptUpdate(ctx.get(), nullptr, &len, Bytes(aad), static_cast<int>(aad.size())) == 1 &&
                  EVP_EncryptUpdate(ctx.get(), out.data() + kGcmNonce, &len, Bytes(plain), static_cast<int>(plain.size())) == 1 &&
                  EVP_EncryptFinal_ex(ctx.get(), out.data() + kGcmNonce + len, &len) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTag, out.data() + kGcmNonce + plain.size()) == 1;
  if (!ok) throw com::ComError(com::E_FAIL, {}, "The secret could not be encrypted.");
  return out;
}

std::optional<std::string> OpenGcm(std::span<const std::uint8_t, 32> key, std::string_view aad,
                                   std::span<const std::uint8_t> sealed) {
  // Without this check the subtraction below would wrap around. Exactly 28 bytes is valid and
  // opens to an empty secret.
  if (sealed.size() < kGcmNonce + kGcmTag) return std::nullopt;
  const std::size_t n = sealed.size() - kGcmNonce - kGcmTag;
  std::string plain(n, '\0');
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The tag is set before the final step; the library does not write through the pointer.
  auto* tag = const_cast<std::uint8_t*>(sealed.data() + kGcmNonce + n);
  const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) == 1 &&
                  EVP_DecryptUpdate(ctx.get(), nullptr, &len, Bytes(aad), static_cast<int>(aad.size())) == 1 &&
                  EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                                    sealed.data() + kGcmNonce, static_cast<int>(n)) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTag, tag) == 1 &&
                  EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
  // Decryption writes to plain before the final step has checked the tag, so on failure the
  // unverified text is wiped and not returned.
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}

}  // namespace crypto::detail
