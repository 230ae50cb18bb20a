// RC4 and the provider's key derivation. RC4 is kept only to read and write values that the
// older system encrypted; nothing new relies on it for secrecy.
#include "crypto/rc4.h"

#include <algorithm>
#include <numeric>

namespace crypto {

Rc4Key DeriveRc4Key(const Md5Digest& digest) noexcept {
  Rc4Key key{};
  std::copy_n(digest.begin(), 5, key.begin());
  return key;
}

Rc4Key Rc4KeyFromPassphrase(std::string_view passphraseBytes) {
  return DeriveRc4Key(Md5(passphraseBytes));
}

void Rc4Apply(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) noexcept {
  if (key.empty()) return;
  std::array<std::uint8_t, 256> s;
  std::iota(s.begin(), s.end(), std::uint8_t{0});
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + s[i] + key[i % key.size()]);
    std::swap(s[i], s[j]);
  }
  std::uint8_t i = 0;
  j = 0;
  for (std::uint8_t& b : data) {
    ++i;
    j = static_cast<std::uint8_t>(j + s[i]);
    std::swap(s[i], s[j]);
    b ^= s[static_cast<std::uint8_t>(s[i] + s[j])];
  }
}

std::string Rc4Apply(std::span<const std::uint8_t> key, std::string_view data) {
  std::string out(data);
  Rc4Apply(key, std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
  return out;
}

std::string CipherWithPassphrase(std::string_view passphraseBytes, std::string_view data) {
  return Rc4Apply(Rc4KeyFromPassphrase(passphraseBytes), data);
}

}  // namespace crypto
