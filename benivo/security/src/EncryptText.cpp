// The reversible text encryption of older stored values (user passwords of the older form,
// e-mail passwords written by earlier versions). Texts become Windows-1252 bytes, one per
// character. A shifted code must stay within the byte: a text too long or of too high characters
// for that fails with error 5, as does a text that cannot have been made under the key.
#include "com/error.h"
#include "com/strings.h"
#include "crypto/hex_text.h"
#include "crypto/rc4.h"
#include "security/modSecurityHelper.h"

namespace benivo::modSecurityHelper {

namespace {

// The modulus of the shift taken from the key's first character.
constexpr unsigned kShiftModulus = 16;

unsigned ShiftOf(const std::string& keyBytes) {
  return keyBytes.empty() ? 0u : static_cast<unsigned char>(keyBytes[0]) % kShiftModulus;
}

}  // namespace

std::string EncryptText(const std::string& text, const std::string& key) {
  const std::string keyBytes = com::Utf8ToCp1252(key);
  std::string padded = keyBytes + com::Utf8ToCp1252(text) + keyBytes;
  const unsigned shift = ShiftOf(keyBytes);
  for (std::size_t i = 0; i < padded.size(); ++i) {
    const std::size_t code = static_cast<unsigned char>(padded[i]) + shift + i + 1;
    if (code > 0xFF) com::Raise(5);
    padded[i] = static_cast<char>(code);
  }
  return crypto::modHexFunctions::TextToHex(com::Cp1252ToUtf8(crypto::CipherWithPassphrase(keyBytes, padded)), "-");
}

std::string DecryptText(const std::string& hex, const std::string& key) {
  const std::string keyBytes = com::Utf8ToCp1252(key);
  std::string plain = crypto::CipherWithPassphrase(keyBytes, com::Utf8ToCp1252(crypto::modHexFunctions::HexToText(hex, 1)));
  const unsigned shift = ShiftOf(keyBytes);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const std::size_t down = shift + i + 1;
    if (static_cast<unsigned char>(plain[i]) < down) com::Raise(5);
    plain[i] = static_cast<char>(static_cast<unsigned char>(plain[i]) - down);
  }
  if (plain.size() < 2 * keyBytes.size() || plain.compare(0, keyBytes.size(), keyBytes) != 0 ||
      plain.compare(plain.size() - keyBytes.size(), keyBytes.size(), keyBytes) != 0)
    com::Raise(5);  // not made by EncryptText under this key
  return com::Cp1252ToUtf8(plain.substr(keyBytes.size(), plain.size() - 2 * keyBytes.size()));
}

bool MatchesEncryptedText(const std::string& stored, const std::string& text, const std::string& key) {
  return EncryptText(text, key) == stored;
}

}  // namespace benivo::modSecurityHelper
