// Card numbers at rest (see card_numbers.h).
#include "procedures/card_numbers.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "com/error.h"
#include "com/late.h"
#include "crypto/secret_protector.h"
#include "procedures/accessors.h"

namespace benivo::cards {

namespace {

// The first variable that is set and not empty decides. BENIVO_DATA_DIR is used as it stands,
// while the others get a benivo folder below them: HOME=/home/u gives /home/u/.local/share/benivo.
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

// The scopes open now and the key file they keep (the UI thread alone reads card numbers).
int scopes = 0;
std::optional<std::filesystem::path> kept;

}  // namespace

KeyFileScope::KeyFileScope() { ++scopes; }

KeyFileScope::~KeyFileScope() {
  // Scopes nest, so only the last one to close forgets the path. The next scope then asks the open
  // document again, which may by then be another database.
  if (--scopes == 0) kept.reset();
}

std::filesystem::path KeyFile(std::string_view source) {
  // Inside a scope the first path found answers each later call without asking the application, so
  // the open document must not change while a scope is open.
  if (scopes > 0 && kept) return *kept;
  const com::Variant document = com::Get(com::Variant(RequireApplication()), "Document");
  const std::string guid = SafeName(com::Get(document, "Setting", "db_guid").ToString());
  // An identity with no usable character is refused too; otherwise such databases would share the
  // file ".key".
  if (guid.empty())
    com::Raise(1717, std::string(source), "The open database has no identity, so its card key cannot be found.");
  std::filesystem::path file = DataFolder() / "card-keys" / (guid + ".key");
  if (scopes > 0) kept = file;
  return file;
}

std::string Protect(std::string_view number, std::string_view source) {
  // An empty number stays empty and needs neither an open database nor a key.
  if (number.empty()) return {};
  return crypto::SecretProtector(KeyFile(source)).Protect(number);
}

std::string Reveal(std::string_view stored, std::string_view source) {
  // Text without the protection mark is returned as it is, before the key file is looked up.
  if (!IsProtected(stored)) return std::string(stored);
  const std::filesystem::path key = KeyFile(source);
  auto clear = crypto::SecretProtector(key).Unprotect(stored);
  if (!clear)
    com::Raise(1717, std::string(source),
               "A stored card number cannot be read: the card key of this database (" + key.string() +
                   ") is missing or belongs to another database.");
  return *clear;
}

// The whole number is revealed first, so a protected one needs its key even for four digits. A
// number of four characters or fewer comes back whole.
std::string Ending(std::string_view stored, std::string_view source) {
  const std::string number = Reveal(stored, source);
  return number.size() <= 4 ? number : number.substr(number.size() - 4);
}

bool IsProtected(std::string_view stored) noexcept { return crypto::SecretProtector::IsProtected(stored); }

std::string_view ProtectedPrefix() noexcept { return crypto::SecretProtector::kProtectedPrefix; }

}  // namespace benivo::cards
