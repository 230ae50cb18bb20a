// Card numbers at rest and on pages (see CardProtection.h).
#include "payments/CardProtection.h"

#include <cstdlib>

#include "com/error.h"
#include "com/late.h"
#include "crypto/secret_protector.h"
#include "ledger/Host.h"

namespace donations::cards {

namespace {
std::filesystem::path DataFolder() {
  if (const char* dir = std::getenv("BENIVO_DATA_DIR"); dir && *dir) return dir;
  if (const char* dir = std::getenv("XDG_DATA_HOME"); dir && *dir) return std::filesystem::path(dir) / "benivo";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "benivo";
}

// Only letters, digits and "-" of the identity reach the file name.
std::string SafeName(const std::string& guid) {
  std::string out;
  for (char c : guid)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') out += c;
  return out;
}
}  // namespace

std::filesystem::path KeyFile() {
  const std::string guid = SafeName(com::Get(host::Document(), "Setting", "db_guid").ToString());
  if (guid.empty()) com::Raise(1717, "Donations", "The open database has no identity, so its card key cannot be found.");
  return DataFolder() / "card-keys" / (guid + ".key");
}

std::string Protect(std::string_view number) {
  if (number.empty()) return {};
  return crypto::SecretProtector(KeyFile()).Protect(number);
}

std::string Reveal(std::string_view stored) {
  if (!crypto::SecretProtector::IsProtected(stored)) return std::string(stored);
  auto clear = crypto::SecretProtector(KeyFile()).Unprotect(stored);
  if (!clear)
    com::Raise(1717, "Donations",
               "A stored card number cannot be read: the card key of this database (" + KeyFile().string() +
                   ") is missing or belongs to another database.");
  return *clear;
}

std::string Mask(std::string_view number) {
  if (number.size() <= 4) return std::string(number.size(), '*');
  return std::string(number.size() - 4, '*') + std::string(number.substr(number.size() - 4));
}

bool IsMasked(std::string_view text) { return text.find('*') != std::string_view::npos; }

}  // namespace donations::cards
