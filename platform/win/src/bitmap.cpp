// Bitmap handles over device-independent bitmap files.
#include "win/bitmap.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "win/path.h"

namespace win {
namespace {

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

bool DeleteObject(HBITMAP bitmap) {
  std::lock_guard lock(M());
  return Table().erase(static_cast<std::uint32_t>(bitmap)) > 0;
}

}  // namespace win
