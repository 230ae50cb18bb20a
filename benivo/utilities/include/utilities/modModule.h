// Procedures of the core that other classes call directly: one row of the settings table
// INTERNAL_settings by name, through the document provider; the table and worksheet names of
// an import source file; the connection string of an import source; and the paths of
// special folders (255: the temporary folder).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace benivo {

constexpr std::int32_t kTemporaryFolder = 255;

namespace modModule {

// True when the row exists; `value` is then its text (empty when it cannot be read as text).
bool GetDatabaseSetting(std::string_view name, std::string& value);
void PutDatabaseSetting(std::string_view name, std::string_view value);
void DeleteDatabaseSetting(std::string_view name);

// The tables (Access) or worksheets (Excel) of the file, each followed by "::". Any failure
// is raised as error 777 with the source "GetObjects" and the failure's description.
std::string GetObjects(std::int16_t sourceType, std::string_view filename);
inline std::string GetImportObjectNames(std::int16_t sourceType, std::string_view filename) {
  return GetObjects(sourceType, filename);
}

// How a catalogue entry is listed: Access sources leave out "SYSTEM TABLE" and "ACCESS TABLE"
// entries; workbooks list a system table without a final "$", a table without a leading "'",
// then a final "'", then a final "$", and nothing of another type.
std::optional<std::string> ListedObjectName(const std::string& name, const std::string& type, bool access);

// The text after the file name's last "." (the whole name without one), lower-cased.
std::string ImportExtension(std::string_view filename);
// The provider's connection string for a source type (3, 4, 7, 8; 6 with `textFolder`) and a
// file, or "" when the type is another or the file's extension is not the type's. `headers`
// adds HDR to the Excel strings; without it they carry none. The file name (or folder) is
// quoted when it holds anything a connection string reads specially, so it cannot add
// properties of its own.
std::string ImportConnectionString(std::int16_t sourceType, std::string_view filename,
                                   std::optional<bool> headers = std::nullopt, std::string_view textFolder = {});

// The folder's path; 255 is the temporary folder without its final separator. "" when the
// folder is unknown.
std::string GetSpecialFolderPath(std::int32_t folderId, bool defaultPath = false);

}  // namespace modModule
}  // namespace benivo
