// What the drop-down button and the drop-down menu caption share: the built-in flat menu
// `Menu1`, the menu-shown flag with its 500 ms re-arm timer (a press that arrives just after
// the menu closed, often the very click that closed it, opens nothing), the 20 ms pointer
// tracking while the pointer is over the control, the page-element coordinate methods, the
// scripting-safety answer, and the face model the page element renders.
#pragma once

#include <cstdint>
#include <string>

#include "bvcontrols/ObjectSafety.h"
#include "web/page_control.h"

namespace bvcontrols {

// A thread timer of the UI thread that calls one member of its control.
class ControlTimer {
 public:
  using Tick = void (*)(void* owner);
  ControlTimer(void* owner, Tick tick) : owner_(owner), tick_(tick) {}
  ~ControlTimer() { Stop(); }
  ControlTimer(const ControlTimer&) = delete;
  ControlTimer& operator=(const ControlTimer&) = delete;
  void Start(std::uint32_t intervalMs);
  void Stop();
  // 0 while off.
  std::uint32_t Interval() const { return interval_; }

 private:
  void* owner_;
  Tick tick_;
  std::uintptr_t id_ = 0;
  std::uint32_t interval_ = 0;
};

// OLE colours: 0x00BBGGRR, or 0x800000nn for system colour nn.
constexpr std::int32_t SystemColor(int index) { return static_cast<std::int32_t>(0x80000000u | static_cast<std::uint32_t>(index)); }
// The CSS form "#rrggbb" of an OLE colour (a system colour as the desktop paints it).
std::string CssColor(std::int32_t oleColor);
// An OLE colour among a page control's parameters, or `fallback` when it has none or it is
// no number.
std::int32_t ColorParam(const web::PageControl& control, const char* name, std::int32_t fallback);

class DropdownControl : public web::PageControl, public ScriptSafe<> {
 public:
  static constexpr const char* kFlatmenuProgId = "QUORVANE.Flatmenu.1";
  static constexpr std::uint32_t kTrackMs = 20, kRearmMs = 500;

  BVCONTROLS_SAFE_UNKNOWN

  // The sum of the offsets along the element's offset-parent chain, in page pixels; Right
  // and Bottom start from the element's client width and height. Never raises: 0 for a
  // value that is no page element.
  std::int32_t ElementLeft(const com::Variant& element);
  std::int32_t ElementTop(const com::Variant& element);
  std::int32_t ElementRight(const com::Variant& element);
  std::int32_t ElementBottom(const com::Variant& element);

  com::ComPtr<com::IDispatch> BuiltInMenu() const { return menu1_; }
  bool MenuShown() const { return menuShown_; }
  const ControlTimer& TrackingTimer() const { return timer1_; }
  const ControlTimer& RearmTimer() const { return timer2_; }

  // The timers' ticks (the timers call them; tests may too).
  virtual void OnTrackingTick() = 0;
  void OnRearmTick();

  static const com::DispatchTable& Members();

 protected:
  DropdownControl();
  ~DropdownControl() override;

  // The pointer over the element's screen rectangle, bounds included.
  bool PointerInside();
  bool PointerInside(const win::RECT& element);
  // Opens the built-in menu at the screen point unless the flag says it just closed; answers
  // the chosen id, 0 when dismissed or not opened.
  void TrackBuiltIn(std::int32_t x, std::int32_t y);
  // What the built-in menu's choice does (0: dismissed).
  virtual void OnMenuChoice(std::int32_t id) = 0;
  void StartRearm() { timer2_.Start(kRearmMs); }
  std::int32_t ColorParam(const char* name, std::int32_t fallback) const;

  com::ComPtr<com::IDispatch> menu1_;
  bool menuShown_ = false;
  ControlTimer timer1_, timer2_;
};

}  // namespace bvcontrols
