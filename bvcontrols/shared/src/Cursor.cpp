// The hand pointer and the pointer-position helpers (see Cursor.h).
#include "bvcontrols/Cursor.h"

#include "win/window.h"

namespace bvcontrols {

namespace modCursorControl {

std::int32_t WordToLong(std::int16_t value) { return static_cast<std::int32_t>(static_cast<std::uint16_t>(value)); }

std::int32_t MakeLong(std::int16_t low, std::int16_t high) {
  const auto bits = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16) |
                    static_cast<std::uint32_t>(WordToLong(low));
  return static_cast<std::int32_t>(bits);
}

std::string MakeIntResource(std::int16_t id) { return "#" + std::to_string(MakeLong(id, 0)); }

namespace {

win::POINT PointerIn(win::HWND window) {
  win::POINT pt{};
  win::GetCursorPos(pt);
  // A failed conversion leaves the screen position, as the caller cannot act on it anyway.
  if (window != win::NullWindow) win::ScreenToClient(window, pt);
  return pt;
}

}  // namespace

std::int32_t GetCursorX(win::HWND window) { return PointerIn(window).x; }
std::int32_t GetCursorY(win::HWND window) { return PointerIn(window).y; }

}  // namespace modCursorControl

namespace {

// The system pointer named "#<number>": the number itself.
int SystemPointer(const std::string& name) { return std::stoi(name.substr(1)); }

}  // namespace

Cursor::Cursor() : hand_(SystemPointer(modCursorControl::MakeIntResource(static_cast<std::int16_t>(win::IDC_HAND)))) {}

Cursor::~Cursor() { Revert(); }

void Cursor::ChangeToHand() {
  if (!handShown_) {
    previous_ = win::SetCursor(hand_);
    handShown_ = true;
    return;
  }
  // The system puts its own pointer back between movements: show the hand again, and the
  // pointer it replaced is the one to restore.
  if (previous_ != hand_) previous_ = win::SetCursor(hand_);
}

void Cursor::Revert() {
  if (!handShown_) return;
  win::SetCursor(previous_);
  handShown_ = false;
}

}  // namespace bvcontrols
