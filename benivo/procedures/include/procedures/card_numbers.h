// Card numbers at rest, for every module that stores or shows one. A card number is stored as
// AES-256-GCM cipher text ("bvsec1:…", the crypto layer's protected text) under a key of the
// open database: one key file per database identity (its db_guid setting) in the program's data
// folder ($BENIVO_DATA_DIR, else $XDG_DATA_HOME/benivo, else ~/.local/share/benivo, then
// "card-keys/<db_guid>.key", mode 0600). The key is never in the database's rows, so a copy of
// the database alone does not reveal card numbers; a backup must keep the key file with it.
// Values an earlier version stored in clear are read as they are.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace benivo::cards {

// The key file of the open database; raises 1717 (from `source`) when the database has no
// identity.
std::filesystem::path KeyFile(std::string_view source);
// While one lives, the key file is looked up once, at its first use, and kept: a run that reads
// many numbers (a mailing's merge rows) asks the database for its identity once, not per row.
class KeyFileScope {
 public:
  KeyFileScope();
  ~KeyFileScope();
  KeyFileScope(const KeyFileScope&) = delete;
  KeyFileScope& operator=(const KeyFileScope&) = delete;
};
// The protected form of a card number ("" stays "").
std::string Protect(std::string_view number, std::string_view source);
// The card number of a stored value: protected text is decrypted, clear text taken as it is. A
// protected value that cannot be decrypted (its key file missing or another database's) raises
// 1717 from `source` rather than passing for a number.
std::string Reveal(std::string_view stored, std::string_view source);
// The last four characters of the card number a stored value holds (all of it when it is
// shorter): what a letter or a payment's description shows of a card.
std::string Ending(std::string_view stored, std::string_view source);
// Whether a stored value is protected text, and what every protected text begins with (a
// statement tells protected values by it).
bool IsProtected(std::string_view stored) noexcept;
std::string_view ProtectedPrefix() noexcept;

}  // namespace benivo::cards
