// The drop-down controls' shared part (see DropdownControl.h).
#include "bvcontrols/DropdownControl.h"

#include <cstdio>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "win/desktop.h"
#include "win/queue.h"

namespace bvcontrols {

using com::Variant;

// Gives drop-down controls their timers, CSS colours, element positions, pointer test and a
// built-in flat menu. The constructor creates the menu by its registered name, colours it and
// starts a re-arm timer. TrackBuiltIn shows the menu and hands the chosen id to OnMenuChoice. The
// menuShown_ flag links the two: while it is set the next TrackBuiltIn only clears it, and the
// re-arm tick clears it as well. A timer calls back through a raw owner pointer, so the owner must
// outlive the running timer.
void ControlTimer::Start(std::uint32_t intervalMs) {
  Stop();
  interval_ = intervalMs;
  void* owner = owner_;
  Tick tick = tick_;
  id_ = win::SetTimer(win::NullWindow, 0, intervalMs,
                      [owner, tick](win::HWND, win::UINT, std::uintptr_t, win::DWORD) { tick(owner); });
}

// Clearing id_ makes a second Stop harmless; otherwise it could end another timer that had since
// been given the same id.
void ControlTimer::Stop() {
  if (id_) win::KillTimer(win::NullWindow, id_);
  id_ = 0;
  interval_ = 0;
}

// A top byte of 0x80 marks a system colour, whose index is in the low byte. Other values hold red
// in the lowest byte, so 0x000000FF becomes "#ff0000". The 8 characters fit the hash, six digits
// and the terminator exactly.
std::string CssColor(std::int32_t oleColor) {
  auto value = static_cast<std::uint32_t>(oleColor);
  if ((value & 0xFF000000u) == 0x80000000u) value = win::GetSysColor(static_cast<int>(value & 0xFF));
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
  return text;
}

DropdownControl::DropdownControl()
    : timer1_(this, [](void* self) { static_cast<DropdownControl*>(self)->OnTrackingTick(); }),
      timer2_(this, [](void* self) { static_cast<DropdownControl*>(self)->OnRearmTick(); }) {
  try {
    menu1_ = com::ClassRegistry::Instance().CreateObject(kFlatmenuProgId);
  } catch (const com::ComError&) {
    // Without the UI library the control still loads; opening its menu says what is missing.
  }
  if (menu1_) {
    com::Put(menu1_, "BackColor", SystemColor(4));
    com::Put(menu1_, "BorderColor", SystemColor(21));
    com::Put(menu1_, "FillColor", SystemColor(13));
    com::Put(menu1_, "ForeColor", std::int32_t{0});
  }
  timer2_.Start(kRearmMs);
}

DropdownControl::~DropdownControl() = default;

// Stopping the timer in its own tick makes each start fire once.
void DropdownControl::OnRearmTick() {
  menuShown_ = false;
  timer2_.Stop();
}

namespace {

// A null object reference: the page's null, or Nothing.
bool IsNullReference(const Variant& v) { return v.IsNull() || v.IsNothing(); }

// Adds up an element's offsets along its offsetParent chain; startSize first adds the element's
// own size to reach the far edge. Offsets 5, 10 and 20 give 35 for the left edge, and 135 for the
// right edge with a clientWidth of 100. A start that is no object gives 0.
std::int32_t WalkOffsets(const Variant& element, const char* offset, const char* startSize) {
  const Variant& start = element.Deref();
  if (!start.IsObject() || start.IsNothing()) return 0;
  std::int32_t sum = 0;
  Variant node = start;
  try {
    if (startSize) sum = com::Get(node, startSize).ToInt32();
    for (;;) {
      // Reading past the topmost element fails: the walk ends with the sum reached.
      if (IsNullReference(node)) return sum;
      const Variant parent = com::Get(node, "offsetParent");
      // A parent that is neither an object nor null means this is no element chain, so the partial
      // sum is dropped.
      if (!parent.IsObject() && !IsNullReference(parent)) return 0;
      sum += com::Get(node, offset).ToInt32();
      node = parent;
    }
  } catch (const com::ComError&) {
    return sum;
  }
}

}  // namespace

std::int32_t DropdownControl::ElementLeft(const Variant& element) { return WalkOffsets(element, "offsetLeft", nullptr); }
std::int32_t DropdownControl::ElementTop(const Variant& element) { return WalkOffsets(element, "offsetTop", nullptr); }
std::int32_t DropdownControl::ElementRight(const Variant& element) {
  return WalkOffsets(element, "offsetLeft", "clientWidth");
}
std::int32_t DropdownControl::ElementBottom(const Variant& element) {
  return WalkOffsets(element, "offsetTop", "clientHeight");
}

bool DropdownControl::PointerInside() { return PointerInside(ElementRect()); }

// All four edges count as inside.
bool DropdownControl::PointerInside(const win::RECT& r) {
  const win::POINT pt = PointerPosition();
  return r.left <= pt.x && pt.x <= r.right && r.top <= pt.y && pt.y <= r.bottom;
}

void DropdownControl::TrackBuiltIn(std::int32_t x, std::int32_t y) {
  if (menuShown_) {
    menuShown_ = false;
    return;
  }
  // Set before Track is called, so a call that arrives while the menu is open takes the branch
  // above and does not open a second one.
  menuShown_ = true;
  if (!menu1_) com::Raise(429, std::string(ErrorSource()), "The flat menu is not available.");
  com::ComPtr<DropdownControl> keep(this);  // a Click handler may drop the page's last reference
  const Variant chosen = com::Call(menu1_, "Track", x, y);
  // The flat menu answers the chosen item's id, 0 when it was dismissed without a choice; any
  // other id (a negative one too) is the item's own.
  OnMenuChoice(chosen.IsEmpty() ? 0 : chosen.ToInt32());
}

std::int32_t DropdownControl::ColorParam(const char* name, std::int32_t fallback) const {
  return bvcontrols::ColorParam(*this, name, fallback);
}

// A parameter that is absent, empty or not convertible to a number gives the fallback, so bad page
// text does not stop the control.
std::int32_t ColorParam(const web::PageControl& control, const char* name, std::int32_t fallback) {
  const std::string text = control.Param(name);
  if (text.empty()) return fallback;
  try {
    return Variant(text).ToInt32();
  } catch (const com::ComError&) {
    return fallback;
  }
}

const com::DispatchTable& DropdownControl::Members() {
  using D = DropdownControl;
  static const auto table = com::DispatchTable::Build<D>("DropdownControl")
      .Inherit(web::PageControl::Members())
      .Method("ElementLeft", &D::ElementLeft)
      .Method("ElementTop", &D::ElementTop)
      .Method("ElementRight", &D::ElementRight)
      .Method("ElementBottom", &D::ElementBottom)
      .Done();
  return table;
}

}  // namespace bvcontrols
