/*
 * Writes and extends multi-page files made of a fixed-size directory followed by the pages.
 * WriteDcx builds a one-page file in memory, while AppendDcxPage edits an existing one in place,
 * using DcxPageOffsets to check the directory and find its first free entry.
 */
#include "gdi/dcx.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "gdi/types.h"

namespace gdi {
namespace {

constexpr std::uint32_t kDcxMagic = 987654321;
constexpr std::size_t kDirectoryEntries = 1024;  // the last one always stays 0
// 4 bytes of magic number and 1024 entries of 4 bytes: 4100 bytes, which is also the first page's
// offset.
constexpr std::size_t kHeaderSize = 4 + 4 * kDirectoryEntries;

// Reads the low byte first; the caller must ensure that four bytes exist from `at`.
std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
void Put32(std::uint8_t* b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Takes its text from errno, so call it before anything else can change that.
[[noreturn]] void FileError(const std::string& path) {
  throw GdiError(path + ": " + std::strerror(errno));
}

}  // namespace

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) FileError(path);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing writes out buffered data and can fail itself, so its result counts too; it runs even
  // after a short write.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) FileError(path);
}

void WriteDcx(const std::string& path, std::span<const std::uint8_t> pcx) {
  std::vector<std::uint8_t> file(kHeaderSize, 0);
  Put32(file.data(), kDcxMagic);
  Put32(file.data() + 4, static_cast<std::uint32_t>(kHeaderSize));
  file.insert(file.end(), pcx.begin(), pcx.end());
  WriteFile(path, file);
}

std::vector<std::uint32_t> DcxPageOffsets(std::span<const std::uint8_t> file) {
  std::vector<std::uint32_t> offsets;
  // The header alone is enough input, and the offsets are not compared with the file's size.
  if (file.size() < kHeaderSize || Get32(file, 0) != kDcxMagic) return offsets;
  for (std::size_t i = 0; i < kDirectoryEntries; ++i) {
    std::uint32_t o = Get32(file, 4 + 4 * i);
    if (o == 0) break;
    offsets.push_back(o);
  }
  return offsets;
}

void AppendDcxPage(const std::string& path, std::span<const std::uint8_t> pcx) {
  // This mode neither creates nor truncates, so a missing file is an error and existing pages are
  // kept.
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!f) FileError(path);
  std::vector<std::uint8_t> header(kHeaderSize);
  f.seekg(0, std::ios::end);
  auto size = static_cast<std::size_t>(f.tellg());
  if (size == 0) {
    f.close();
    return WriteDcx(path, pcx);
  }
  f.seekg(0);
  if (size < kHeaderSize || !f.read(reinterpret_cast<char*>(header.data()), kHeaderSize))
    throw GdiError(path + ": not a DCX file");
  auto offsets = DcxPageOffsets(header);
  if (offsets.empty()) throw GdiError(path + ": not a DCX file");
  // At 1023 pages only the last entry is left, and it must stay 0 to end the list.
  if (offsets.size() >= kDirectoryEntries - 1) throw GdiError(path + ": the DCX file holds its most pages");
  std::uint8_t entry[4];
  // The new page starts at the old end of the file. With one page of 500 bytes, the offset 4600
  // goes into the entry at byte 4 + 4 * 1 = 8.
  Put32(entry, static_cast<std::uint32_t>(size));
  f.seekp(static_cast<std::streamoff>(4 + 4 * offsets.size()));
  f.write(reinterpret_cast<const char*>(entry), 4);
  f.seekp(0, std::ios::end);
  f.write(reinterpret_cast<const char*>(pcx.data()), static_cast<std::streamsize>(pcx.size()));
  // A stream stays failed after an error, so this one check covers the seeks and writes above as
  // well.
  if (!f.flush()) FileError(path);
}

}  // namespace gdi
