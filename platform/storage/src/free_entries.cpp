/*
 * Patches the directory of a finished compound file in place. MarkFreeDirectoryEntries checks the
 * header, has FatSectors collect the numbers of the FAT's sectors, then follows the directory's
 * chain through that table and rewrites unused entries as it goes. Sectors does the reading and
 * writing by absolute offset, so no file position is shared between calls. Sectors already
 * rewritten stay so when a later step fails, so after a false answer the file may be partly
 * patched.
 */
#include "free_entries.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace storage {
namespace {

constexpr std::uint32_t kNoStream = 0xFFFFFFFF;  // also FREESECT in a FAT
constexpr std::uint32_t kLastSector = 0xFFFFFFFA;  // MAXREGSECT: anything above is a marker
constexpr std::size_t kHeaderSize = 512;
// A 512-byte sector holds 4 entries and a 4096-byte one holds 32, so an entry never spans two
// sectors.
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kEntryType = 66;    // 0 = unused
constexpr std::size_t kEntryLinks = 68;   // left sibling, right sibling, child: three 32-bit links
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Puts the value together from little-endian bytes, whatever the host's byte order or the
// pointer's alignment: FE FF FF FF gives 0xFFFFFFFE. Each byte is widened before its shift so that
// the top one does not land in a signed int's sign bit.
std::uint32_t U32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The file's sectors, read and written by number (sector n follows the header's sector).
class Sectors {
 public:
  // Borrows the descriptor, which must stay open as long as this object is used.
  Sectors(int fd, std::size_t size) : fd_(fd), size_(size) {}
  // A short read counts as failure, so a sector number past the end of the file is caught here.
  bool Read(std::uint32_t n, std::vector<unsigned char>& out) const {
    out.resize(size_);
    return ::pread(fd_, out.data(), size_, Offset(n)) == static_cast<ssize_t>(size_);
  }
  // Writes Size() bytes whatever the vector's length, so pass a buffer that Read has filled.
  bool Write(std::uint32_t n, const std::vector<unsigned char>& bytes) const {
    return ::pwrite(fd_, bytes.data(), size_, Offset(n)) == static_cast<ssize_t>(size_);
  }
  std::size_t Size() const { return size_; }

 private:
  // The header takes up one whole sector, hence the added one: with 512-byte sectors, sector 3
  // starts at 2048. The sum is done in 64 bits so that large numbers do not wrap.
  off_t Offset(std::uint32_t n) const { return static_cast<off_t>((std::uint64_t{n} + 1) * size_); }
  int fd_;
  std::size_t size_;
};

// The numbers of the FAT's sectors: the header's first 109, then those the DIFAT chain lists.
bool FatSectors(const Sectors& sectors, const unsigned char* header, std::vector<std::uint32_t>& out) {
  // With 512-byte sectors a DIFAT sector lists 127 numbers. A count of 110 takes 109 from the
  // header and one from the first DIFAT sector.
  const std::uint32_t count = U32(header + 44);
  for (std::size_t i = 0; i < 109 && out.size() < count; ++i) out.push_back(U32(header + 76 + 4 * i));
  std::vector<unsigned char> block;
  const std::size_t perBlock = sectors.Size() / 4 - 1;  // the last word links the next DIFAT sector
  for (std::uint32_t n = U32(header + 68), hops = 0; out.size() < count; n = U32(block.data() + 4 * perBlock)) {
    // Each DIFAT sector adds at least one number, so a chain needing more sectors than the count
    // must loop. A chain that ends before the count is reached fails too.
    if (n >= kLastSector || ++hops > count || !sectors.Read(n, block)) return false;
    for (std::size_t i = 0; i < perBlock && out.size() < count; ++i) out.push_back(U32(block.data() + 4 * i));
  }
  return true;
}

}  // namespace

bool MarkFreeDirectoryEntries(const std::string& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  // Closes the descriptor on every return below.
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } closer{fd};
  std::array<unsigned char, kHeaderSize> header{};
  if (::pread(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()) ||
      std::memcmp(header.data(), kSignature, sizeof kSignature) != 0) {
    why = "the file has no compound-file header";
    return false;
  }
  const unsigned shift = header[30] | header[31] << 8;
  // Checked before the shift is used: 9 gives 512-byte sectors and 12 gives 4096-byte ones.
  if (shift != 9 && shift != 12) {
    why = "the file's sector size is not one the format has";
    return false;
  }
  const Sectors sectors(fd, std::size_t{1} << shift);
  std::vector<std::uint32_t> fat;
  if (!FatSectors(sectors, header.data(), fat)) {
    why = "the file's sector table cannot be read";
    return false;
  }
  const std::size_t perFatSector = sectors.Size() / 4;
  std::vector<unsigned char> block, fatBlock;
  std::uint32_t fatBlockNumber = kNoStream;
  // The directory's chain, sector by sector; a chain longer than the FAT has entries loops.
  for (std::uint32_t n = U32(header.data() + 48), hops = 0; n < kLastSector; ++hops) {
    if (hops > fat.size() * perFatSector || !sectors.Read(n, block)) {
      why = "the file's directory cannot be read";
      return false;
    }
    // A sector is written back only if an entry in it changed, so a second run over the same file
    // writes nothing.
    bool changed = false;
    for (std::size_t at = 0; at + kEntrySize <= block.size(); at += kEntrySize) {
      unsigned char* entry = block.data() + at;
      if (entry[kEntryType] != 0) continue;
      // The wanted form: zeros, with bytes 68 to 79, the three links, set to FF. The whole entry
      // is replaced, so leftovers in a free entry's other fields go as well.
      unsigned char unused[kEntrySize] = {};
      std::memset(unused + kEntryLinks, 0xFF, 12);
      if (std::memcmp(entry, unused, kEntrySize) == 0) continue;
      std::memcpy(entry, unused, kEntrySize);
      changed = true;
    }
    if (changed && !sectors.Write(n, block)) {
      why = "the file's directory cannot be written";
      return false;
    }
    // Finds the FAT entry that names the next sector. With 128 entries to a FAT sector, directory
    // sector 300 is entry 44 of the FAT's sector at index 2. The last FAT sector read is kept, so
    // neighbouring directory sectors do not read it again.
    const std::size_t index = n / perFatSector;
    if (index >= fat.size() || (fat[index] != fatBlockNumber && !sectors.Read(fat[index], fatBlock))) {
      why = "the file's sector table cannot be read";
      return false;
    }
    fatBlockNumber = fat[index];
    // An end-of-chain mark read here is not below kLastSector and ends the loop.
    n = U32(fatBlock.data() + 4 * (n % perFatSector));
  }
  return true;
}

}  // namespace storage
