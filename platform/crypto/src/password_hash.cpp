// yescrypt through libxcrypt, behind a prefix of this system's own.
#include "crypto/password_hash.h"

#include <crypt.h>
#include <openssl/crypto.h>

#include <array>
#include <memory>

#include "com/error.h"
#include "crypto/random.h"

namespace crypto {
namespace {

// Makes and checks stored password hashes. HashPassword draws a salt, has the library build a
// setting string from it, and stores the prefix with the complete result, so salt and parameters
// travel with the hash. VerifyPassword first lets IsPasswordHash vet the stored value, then hashes
// the candidate with that value as the setting and compares the two strings.
constexpr std::string_view kPrefix = "bvhash1:";
constexpr std::string_view kMethod = "$y$";

// libxcrypt's work area holds material derived from the password; wipe it before freeing.
struct CryptDataFree {
  void operator()(crypt_data* d) const noexcept {
    OPENSSL_cleanse(d, sizeof *d);
    delete d;
  }
};
using CryptData = std::unique_ptr<crypt_data, CryptDataFree>;

}  // namespace

std::string HashPassword(std::string_view password) {
  if (password.find('\0') != std::string_view::npos)
    com::Raise(5, {}, "A password cannot contain a NUL character.");
  std::array<std::uint8_t, 32> salt;
  FillRandom(salt);
  std::array<char, CRYPT_GENSALT_OUTPUT_SIZE> setting{};
  // A count of 0 selects the library's default cost.
  if (!crypt_gensalt_rn(kMethod.data(), 0, reinterpret_cast<const char*>(salt.data()),
                        static_cast<int>(salt.size()), setting.data(), static_cast<int>(setting.size())))
    throw com::ComError(com::E_FAIL, {}, "The password hash could not be prepared.");
  CryptData data(new crypt_data{});
  // The library reads up to a NUL, which a string_view need not have, hence the copy.
  const std::string pw(password);
  const char* hashed = crypt_rn(pw.c_str(), setting.data(), data.get(), sizeof(crypt_data));
  // A result starting with '*' is the library's failure token, not a hash, and must not be stored.
  if (!hashed || hashed[0] == '*')
    throw com::ComError(com::E_FAIL, {}, "The password could not be hashed.");
  return std::string(kPrefix) + hashed;
}

bool IsPasswordHash(std::string_view stored) noexcept {
  if (!stored.starts_with(kPrefix)) return false;
  std::string rest(stored.substr(kPrefix.size()));
  // "$y$" params "$" salt "$" hash: four '$' and a non-empty hash after the last.
  if (!rest.starts_with(kMethod) || rest.find_first_of(" \t\r\n:") != std::string::npos) return false;
  // A setting without its hash, of the shape "$y$params$salt", has only three '$' and is refused
  // here, although the library could accept it as a salt.
  std::size_t dollars = 0;
  for (char c : rest) dollars += c == '$';
  if (dollars != 4 || rest.back() == '$') return false;
  return crypt_checksalt(rest.c_str()) == CRYPT_SALT_OK;
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  if (!IsPasswordHash(stored) || password.find('\0') != std::string_view::npos) return false;
  const std::string setting(stored.substr(kPrefix.size()));
  CryptData data(new crypt_data{});
  const std::string pw(password);
  // The library takes only parameters and salt from the full stored string and returns a full
  // string again, so a matching password reproduces it exactly.
  const char* hashed = crypt_rn(pw.c_str(), setting.c_str(), data.get(), sizeof(crypt_data));
  if (!hashed || hashed[0] == '*') return false;
  const std::string_view h(hashed);
  // CRYPTO_memcmp needs equal lengths, hence the size test first. Its running time does not depend
  // on where the bytes differ.
  return h.size() == setting.size() && CRYPTO_memcmp(h.data(), setting.data(), h.size()) == 0;
}

}  // namespace crypto
