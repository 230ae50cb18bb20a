// Small value types shared by the drawing layer: colours, points, the layer's error.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace gdi {

// A colour as 8-bit channels; `FromColorRef` reads the Windows packing red + 256 green +
// 65536 blue.
struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
  static constexpr Colour FromColorRef(std::uint32_t ref) {
    return {static_cast<std::uint8_t>(ref & 0xFF), static_cast<std::uint8_t>((ref >> 8) & 0xFF),
            static_cast<std::uint8_t>((ref >> 16) & 0xFF)};
  }
  constexpr std::uint32_t ColorRef() const { return r + 256u * g + 65536u * b; }
  friend constexpr bool operator==(Colour, Colour) = default;
  static constexpr Colour White() { return {255, 255, 255}; }
};

struct Point {
  int x = 0, y = 0;
  friend constexpr bool operator==(Point, Point) = default;
};

// Any failure of the drawing layer (a picture that cannot be read, a file that cannot be
// written, a surface that failed).
class GdiError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised for bitmap bytes that are no readable picture.
class InvalidImage : public GdiError {
 public:
  InvalidImage() : GdiError("Invalid image") {}
};

}  // namespace gdi
