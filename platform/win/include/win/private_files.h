// The program's private files: a folder in the user's own data folder and files in it that the
// user alone can read, for whatever may hold a user's data or a connection's password (import
// logs and maps).
#pragma once

#include <string>

namespace win {

// Local application data + "/Benivo", made (0700) when missing; raises when it cannot be made.
std::string PrivateDataFolder();
// Writes `text` to `path`, replacing it, readable and writable by the user alone (a file left
// with wider rights is narrowed first; a symbolic link is not followed); raises error 75.
void WritePrivateFile(const std::string& path, const std::string& text);

}  // namespace win
