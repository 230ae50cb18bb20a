// Bitmaps loaded from device-independent bitmap files (the splash picture): the size and depth
// come from the file's header; the bytes stay with the handle for a back end that draws them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
bool DeleteObject(HBITMAP bitmap);

}  // namespace win
