// The pointer helpers of the controls. `Cursor` shows the system hand pointer over a link and
// puts back the pointer it replaced; `modCursorControl` reads the pointer's position in a
// window's client coordinates and builds the small values that name system pointers.
#pragma once

#include <cstdint>
#include <string>

#include "win/types.h"

namespace bvcontrols {

class Cursor {
 public:
  Cursor();
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  void ChangeToHand();
  void Revert();

  bool HandShown() const { return handShown_; }
  int PreviousPointer() const { return previous_; }

 private:
  int hand_;
  int previous_ = 0;
  bool handShown_ = false;
};

namespace modCursorControl {

// The 16 bits of `value` read as unsigned.
std::int32_t WordToLong(std::int16_t value);
// `high` in bits 16 to 31, `low` in bits 0 to 15, without overflow.
std::int32_t MakeLong(std::int16_t low, std::int16_t high);
// "#" and the decimal digits of the resource number: how a system pointer is named.
std::string MakeIntResource(std::int16_t id);
// The pointer's position, in `window`'s client coordinates, or the screen's for NullWindow.
std::int32_t GetCursorX(win::HWND window);
std::int32_t GetCursorY(win::HWND window);

}  // namespace modCursorControl

}  // namespace bvcontrols
