// The cryptography object handed to pages and modules: symmetric encryption of a text or a
// byte array under a pass phrase (MD5 of the pass phrase, RC4 with the derived 40-bit key,
// over Windows-1252 bytes) and hexadecimal conversion. Values it encrypts read back under
// the older system and the other way round.
#pragma once

#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace crypto {

class Cryptography : public com::Object {
 public:
  const com::DispatchTable& Table() const override;

  // `byteArray` is a byte array, replaced by its encryption.
  void EncryptByte(com::Variant& byteArray, std::optional<std::string> password);
  std::string EncryptString(const std::string& text, std::optional<std::string> password);
  void DecryptByte(com::Variant& byteArray, std::optional<std::string> password);
  std::string DecryptString(const std::string& text, std::optional<std::string> password);
  void SetKey(const std::string& key);
  com::Variant StringToHex(const std::string& text);
  com::Variant HexToString(const std::string& hex);

 private:
  void TakePassword(const std::optional<std::string>& password);
  void ApplyToByteArray(com::Variant& byteArray, const std::optional<std::string>& password);

  std::string key_;
};

}  // namespace crypto
