// Protection of card numbers at rest. A card number is stored as AES-256-GCM cipher text
// ("bvsec1:…", the platform's protected-text form) under a key of the open database: one key
// file per database identity (its db_guid setting) in the program's data folder
// ($BENIVO_DATA_DIR, else $XDG_DATA_HOME/benivo, else ~/.local/share/benivo, then
// "card-keys/<db_guid>.key", mode 0600). The key is never in the database's rows, so a copy of
// the database alone does not reveal card numbers; a backup must keep the key file with it.
// Values an earlier version stored in clear are read as they are and protected at their next
// save. Pages only ever see the masked form; the card number is never traced.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace donations::cards {

// The key file of the open database.
std::filesystem::path KeyFile();
// The protected form of a card number ("" stays "").
std::string Protect(std::string_view number);
// The card number of a stored value: protected text is decrypted, clear text taken as it is.
// A protected value that cannot be decrypted (its key file missing or another database's)
// raises error 1717 rather than passing for a number.
std::string Reveal(std::string_view stored);
// Every character but the last four replaced by "*" (a number of four or fewer: all of them).
std::string Mask(std::string_view number);
bool IsMasked(std::string_view text);

}  // namespace donations::cards
