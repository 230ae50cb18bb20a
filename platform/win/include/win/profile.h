// INI files with the platform's profile functions: sections and keys found without regard to
// case, the first "=" splitting key from value, blanks around both trimmed, a value in matching
// quotes unquoted, comments (";") ignored, and the buffer rules: a buffer of n characters holds
// n - 1 of a value, and a list cut short ends with two terminators and reports n - 2. Results
// are returned as the text that lands in the buffer without the final terminator, so their
// size is the platform's return value and lists keep their NUL separators ("A\0B\0").
// Files are read as UTF-8 (cp1252 when they are not valid UTF-8) and written back the same way,
// through a temporary file and a rename.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

// No section: the section names; no key: the section's key names; else the value, or the
// default (trailing blanks removed) when the file, section or key is missing.
std::string GetPrivateProfileString(std::optional<std::string_view> section,
                                    std::optional<std::string_view> key,
                                    std::string_view defaultValue, DWORD size,
                                    std::string_view fileName);
// Leading decimal digits with an optional sign; the default when the key is missing or empty.
UINT GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                          std::string_view fileName);
std::string GetPrivateProfileSectionNames(DWORD size, std::string_view fileName);
// The section's entries as "key=value" (a line without "=" as it is), NUL-separated.
std::string GetPrivateProfileSection(std::string_view section, DWORD size,
                                     std::string_view fileName);

// The user's profile (the platform's win.ini): win.ini in the user's configuration folder
// ($XDG_CONFIG_HOME/benivo, else ~/.config/benivo), read with the rules above.
std::string ProfileFileName();
std::string GetProfileString(std::optional<std::string_view> section,
                             std::optional<std::string_view> key, std::string_view defaultValue,
                             DWORD size);

// No key: removes the section; no value: removes the key; else sets it (adding the section at
// the end when missing). Creates the file, but not its folder.
bool WritePrivateProfileString(std::optional<std::string_view> section,
                               std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view fileName);
// Replaces the section's entries with NUL-separated "key=value" lines; none removes it.
bool WritePrivateProfileSection(std::string_view section, std::optional<std::string_view> lines,
                                std::string_view fileName);

}  // namespace win
