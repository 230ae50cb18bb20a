// DCX files: a page directory (a magic number and up to 1023 page offsets, ended by 0)
// followed by PCX pages.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gdi {

// Creates (or replaces) `path` as a DCX file of the one PCX page.
void WriteDcx(const std::string& path, std::span<const std::uint8_t> pcx);
// Appends the PCX page to the DCX file at `path`; an empty file receives a whole DCX file.
// Throws GdiError when the file is no DCX file or its directory is full.
void AppendDcxPage(const std::string& path, std::span<const std::uint8_t> pcx);
// Writes bytes to a file, replacing it; throws GdiError with the system's text.
void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);
// The page offsets of a DCX file's directory (empty for a file that is no DCX file).
std::vector<std::uint32_t> DcxPageOffsets(std::span<const std::uint8_t> file);

}  // namespace gdi
