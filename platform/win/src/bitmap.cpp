// Bitmap handles over device-independent bitmap files.
#include "win/bitmap.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "win/path.h"

namespace win {
namespace {

// Loading reads a whole file into memory, checks its header and stores size, depth and raw bytes
// in a process-wide table under a new handle. The other functions look that handle up, and
// BitmapPixels decodes from the stored bytes on each call, so the file isn't read again. One
// non-recursive mutex guards the table; BitmapPixels takes no lock itself because GetObject and
// BitmapFileBytes both lock it.
struct Loaded {
  BITMAP info;
  std::string bytes;
};

std::mutex& M() {
  static std::mutex m;
  return m;
}

std::map<std::uint32_t, Loaded>& Table() {
  static std::map<std::uint32_t, Loaded> t;
  return t;
}

// Reads a little-endian number from its highest byte down: 28 00 (hex) at width 2 gives 0x0028,
// 40. There is no bounds check, so the caller must have tested the size.
std::uint32_t Le(const std::string& b, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + std::size_t(i)]);
  return v;
}

}  // namespace

HBITMAP LoadBitmapFile(std::string_view path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) return NullBitmap;
  std::stringstream ss;
  ss << in.rdbuf();
  Loaded l{{}, ss.str()};
  const std::string& b = l.bytes;
  // 26 bytes reach the end of the core header's depth field (24 + 2); the longer header needs 30,
  // tested below.
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return NullBitmap;
  std::uint32_t header = Le(b, 14, 4);
  if (header == 12) {  // the old core header: 16-bit sizes
    l.info.bmWidth = int(Le(b, 18, 2));
    l.info.bmHeight = int(Le(b, 20, 2));
    l.info.bmBitsPixel = int(Le(b, 24, 2));
  } else if (header >= 40 && b.size() >= 30) {
    l.info.bmWidth = int(std::int32_t(Le(b, 18, 4)));
    int height = int(std::int32_t(Le(b, 22, 4)));
    l.info.bmHeight = height < 0 ? -height : height;  // negative: stored top-down
    l.info.bmBitsPixel = int(Le(b, 28, 2));
  } else {
    return NullBitmap;
  }
  if (l.info.bmWidth <= 0 || l.info.bmHeight <= 0) return NullBitmap;
  // Parsing runs unlocked; the lock covers the handle counter as well as the table.
  std::lock_guard lock(M());
  static std::uint32_t next = 0x2000;
  HBITMAP h{next++};
  Table().emplace(static_cast<std::uint32_t>(h), std::move(l));
  return h;
}

bool GetObject(HBITMAP bitmap, BITMAP& info) {
  std::lock_guard lock(M());
  auto it = Table().find(static_cast<std::uint32_t>(bitmap));
  if (it == Table().end()) return false;
  info = it->second.info;
  return true;
}

std::string BitmapFileBytes(HBITMAP bitmap) {
  std::lock_guard lock(M());
  auto it = Table().find(static_cast<std::uint32_t>(bitmap));
  return it == Table().end() ? std::string() : it->second.bytes;
}

bool BitmapPixels(HBITMAP bitmap, std::vector<std::uint32_t>& pixels) {
  pixels.clear();
  BITMAP info;
  if (!GetObject(bitmap, info)) return false;
  const std::string b = BitmapFileBytes(bitmap);
  const std::uint32_t header = Le(b, 14, 4);
  if (header < 40 || b.size() < 54 || Le(b, 30, 4) != 0) return false;  // the old header or compressed
  const int depth = info.bmBitsPixel, width = info.bmWidth, height = info.bmHeight;
  if (depth != 8 && depth != 24 && depth != 32) return false;
  const bool topDown = std::int32_t(Le(b, 22, 4)) < 0;
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and occupy 16.
  const std::size_t offset = Le(b, 10, 4), stride = (std::size_t(width) * std::size_t(depth) / 8 + 3) & ~std::size_t(3);
  // The offset is tested first, so the subtraction cannot wrap around.
  if (offset > b.size() || stride * std::size_t(height) > b.size() - offset) return false;
  std::uint32_t colours = depth == 8 ? Le(b, 46, 4) : 0;
  // A zero count stands for the full 256 entries of an 8-bit table.
  if (depth == 8 && colours == 0) colours = 256;
  const std::size_t table = 14 + header;
  if (depth == 8 && (colours > 256 || table + colours * 4 > offset)) return false;
  pixels.resize(std::size_t(width) * std::size_t(height));
  for (int row = 0; row < height; ++row) {
    // Output runs top row first: in a bottom-up file of height 3, row 0 comes from stored row 2.
    const std::size_t from = offset + std::size_t(topDown ? row : height - 1 - row) * stride;
    for (int x = 0; x < width; ++x) {
      std::uint32_t bgr;  // the file's blue, green, red
      if (depth == 8) {
        const std::uint32_t index = static_cast<unsigned char>(b[from + std::size_t(x)]);
        bgr = index < colours ? Le(b, table + index * 4, 3) : 0;
      } else {
        bgr = Le(b, from + std::size_t(x) * std::size_t(depth / 8), 3);
      }
      // 0x00BBGGRR: the file holds blue in its low byte.
      pixels[std::size_t(row) * std::size_t(width) + std::size_t(x)] =
          ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    }
  }
  return true;
}

bool DeleteObject(HBITMAP bitmap) {
  std::lock_guard lock(M());
  return Table().erase(static_cast<std::uint32_t>(bitmap)) > 0;
}

}  // namespace win
