// The cryptography object: pass-phrase encryption over code-page bytes and hexadecimal
// conversion, for late-bound callers. Encrypting and decrypting are the same RC4 operation.
#include "crypto/Cryptography.h"

#include "com/safearray.h"
#include "com/strings.h"
#include "crypto/hex_text.h"
#include "crypto/rc4.h"

namespace crypto {

// Exposes the pass-phrase cipher and the hexadecimal conversion to callers that find members by
// name. The string and byte-array members share key_, which a non-empty password argument replaces
// and which then serves later calls that pass none. Text is turned into code-page bytes before the
// cipher and back to UTF-8 after it, while byte arrays are changed where they stand. The dispatch
// table is built on the first call and shared by all instances.
const com::DispatchTable& Cryptography::Table() const {
  static const auto table = com::DispatchTable::Build<Cryptography>("Cryptography")
      .Method("EncryptByte", &Cryptography::EncryptByte)
      .Method("EncryptString", &Cryptography::EncryptString)
      .Method("DecryptByte", &Cryptography::DecryptByte)
      .Method("DecryptString", &Cryptography::DecryptString)
      .Put("Key", &Cryptography::SetKey)
      .Method("StringToHex", &Cryptography::StringToHex)
      .Method("HexToString", &Cryptography::HexToString)
      .Done();
  return table;
}

void Cryptography::TakePassword(const std::optional<std::string>& password) {
  if (password && !password->empty()) key_ = *password;
}

std::string Cryptography::EncryptString(const std::string& text, std::optional<std::string> password) {
  TakePassword(password);
  // Each cipher byte comes back as one character, so a six-character secret gives six characters,
  // though their UTF-8 form may take more bytes.
  return com::Cp1252ToUtf8(CipherWithPassphrase(com::Utf8ToCp1252(key_), com::Utf8ToCp1252(text)));
}

std::string Cryptography::DecryptString(const std::string& text, std::optional<std::string> password) {
  return EncryptString(text, std::move(password));
}

void Cryptography::ApplyToByteArray(com::Variant& byteArray, const std::optional<std::string>& password) {
  com::Variant& target = byteArray.Deref();
  // The check comes before TakePassword, so a rejected argument leaves the remembered key as it
  // was.
  if (!target.IsArray() || target.RawArray()->elementType() != com::VT_UI1) com::RaiseTypeMismatch();
  TakePassword(password);
  auto& bytes = target.RawArray()->bytes();
  Rc4Apply(Rc4KeyFromPassphrase(com::Utf8ToCp1252(key_)), std::span(bytes.data(), bytes.size()));
}

void Cryptography::EncryptByte(com::Variant& byteArray, std::optional<std::string> password) {
  ApplyToByteArray(byteArray, password);
}

void Cryptography::DecryptByte(com::Variant& byteArray, std::optional<std::string> password) {
  ApplyToByteArray(byteArray, password);
}

// Unlike TakePassword, this also stores an empty key.
void Cryptography::SetKey(const std::string& key) { key_ = key; }

com::Variant Cryptography::StringToHex(const std::string& text) { return com::Variant(modHexFunctions::TextToHex(text, " ")); }

com::Variant Cryptography::HexToString(const std::string& hex) { return com::Variant(modHexFunctions::HexToText(hex, 1)); }

}  // namespace crypto
