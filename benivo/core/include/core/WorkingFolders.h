// The rules behind the provider handler's working folders, database file names, row counts and
// file-store folders, as plain functions of their inputs so that every case is testable without
// a host: folder tokens between percent signs, the host-flag overrides, the file name a database
// display name becomes, the rows-per-page clamp and the file-store identifier check.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace benivo::core {

// Resolves the text of one folder token ("{programdata}", "{usersettings}" or a special-folder
// number); raises the conversion error for any other text.
using TokenResolver = std::function<std::string(const std::string& token)>;

// The path with its first %token% replaced; nullopt when it holds no token (no pair of signs,
// or two adjacent signs). The parts around the token and the token itself are trimmed.
std::optional<std::string> ResolveFolderToken(std::string_view path, const TokenResolver& resolve);

// The override key of a working-folder type in the host flags ("|programdata=" for 1, …), or ""
// for a type without one.
std::string_view OverrideKey(std::int32_t directoryType);

// The folder GetWorkingDirectory chooses: the override from `flags` when there is one, else the
// default (the relative part appended only to a default whose token was resolved).
std::string ChooseWorkingDirectory(std::int32_t directoryType, std::string_view defaultFolder,
                                   std::string_view relativePath, std::string_view flags,
                                   const TokenResolver& resolve);

// A display name as a database file name: the characters | > < : " ? * ; / \ dropped, spaces as
// "-", the rest in lower case; ".bds" appended only for document type 0.
std::string FixDataStoreName(std::string_view name, std::int32_t documentType);

// The rows a paged list shows: the preference, else the default, 100 for none or 0, at most
// the maximum (5000 when unset) and never fewer than 1.
std::int32_t CalculateRowsPerPage(std::string_view currentPreference, std::string_view defaultRows,
                                  std::string_view maximumRows);

// Whether `id` can name a stored file: exactly 32 hexadecimal digits, nothing else, so no path
// is ever built from a separator, a dot or a drive letter in it.
bool IsFileStoreId(std::string_view id);

// The four-level folder of a stored file below `root` ("<root>/a/b/c/d/"), with the root's own
// separator; the identifier must pass IsFileStoreId.
std::string FileStoreFolder(const std::string& root, std::string_view id);

}  // namespace benivo::core
