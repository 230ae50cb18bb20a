// Bitmaps loaded from device-independent bitmap files (the splash picture): the size and depth
// come from the file's header; the bytes stay with the handle for a back end that draws them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace win {

enum class HBITMAP : std::uint32_t {};
constexpr HBITMAP NullBitmap{};

struct BITMAP {
  int bmWidth = 0;
  int bmHeight = 0;
  int bmBitsPixel = 0;
};

// NullBitmap when the file is missing or is not a bitmap file.
HBITMAP LoadBitmapFile(std::string_view path);
bool GetObject(HBITMAP bitmap, BITMAP& info);
// The whole file as loaded; empty for an unknown handle.
std::string BitmapFileBytes(HBITMAP bitmap);
// The picture's pixels, top row first, each 0x00BBGGRR (what a canvas draws): uncompressed 8-bit
// (with its colour table), 24-bit and 32-bit bitmaps; false (and nothing) for any other kind.
bool BitmapPixels(HBITMAP bitmap, std::vector<std::uint32_t>& pixels);
bool DeleteObject(HBITMAP bitmap);

}  // namespace win
