// The program's private files: a folder in the user's own data folder and files in it that the
// user alone can read, for whatever may hold a user's data or a connection's password (import
// logs and maps); and a private temporary folder, for copies that no other user of the machine
// may read, replace or plant ahead (the shared temporary folder lets anybody make a name there).
#pragma once

#include <string>

namespace win {

// Local application data + "/Benivo", made (0700) when missing; raises when it cannot be made.
std::string PrivateDataFolder();
// Writes `text` to `path`, replacing it, readable and writable by the user alone (a file left
// with wider rights is narrowed first; a symbolic link is not followed); raises error 75.
void WritePrivateFile(const std::string& path, const std::string& text);

// A folder only this user may enter, in the temporary folder (GetTempPath) under a name nobody
// can guess: made (0700) on first use and again when it has gone, removed with its files when
// the program ends. One that has become a symbolic link, another user's or open to others is
// refused. Raises error 75 "Could not make a private temporary folder in <base>." or
// "The temporary folder <path> is not the user's own."
std::string PrivateTempFolder();
// A new, empty file `folder` + "/" + `seed` + six random characters + `suffix`, made
// exclusively with mode 0600; raises error 75 when none can be made.
std::string NewPrivateFile(const std::string& folder, const std::string& seed, const std::string& suffix);
// Makes `path` a new, empty file for the user alone (0600). Nothing already at the name is used
// or touched, a symbolic link included: answers 0, or the errno of the refusal.
int CreatePrivateFile(const std::string& path);

}  // namespace win
