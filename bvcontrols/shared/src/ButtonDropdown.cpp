// The drop-down button (see ButtonDropdown.h).
#include "bvcontrols/ButtonDropdown.h"

#include "com/error.h"
#include "com/late.h"

namespace bvcontrols {

using com::Variant;

namespace {

// System colour 17 is Windows' grey text colour; SetEnabled gives it to caption and arrow alike.
constexpr std::int32_t kGrayText = SystemColor(17);

// True as the language writes it (-1), not any number that counts as true.
bool IsExactlyTrue(const Variant& v) {
  // A Boolean answers directly; a number passes only as -1, so 1 fails here although ToBool takes
  // it as true.
  if (v.IsBool()) return v.RawBool();
  return v.IsNumber() && v.ToDouble() == -1;
}

// The hit area `Image1`, in pixels of 15 twips: left 2430, top 2835, 540 wide, 450 high.
bool OnHitArea(std::int32_t x, const Variant& yArg) {
  const Variant& y = yArg.Deref();
  // Without a y the area never matches, and the callers then decide by x alone.
  if (y.IsMissing() || y.IsEmpty() || y.IsNull()) return false;
  const std::int32_t py = y.ToInt32();
  // Right and bottom edges are exclusive: x runs from 162 to 197 and y from 189 to 218.
  return x >= 162 && x < 162 + 36 && py >= 189 && py < 189 + 30;
}

}  // namespace

void ButtonDropdown::OnAttach() {
  caption_ = ColorParam("ForeColor", 0);
  active_ = ColorParam("ActiveColor", kDefaultActive);
  text_ = Param("Caption");
  controlBack_ = ColorParam("BackColor", kDefaultBack);
  const std::string id = Param("DefaultMenuId");
  if (!id.empty()) {
    try {
      defaultMenuId_ = Variant(id).ToInt16();
    } catch (const com::ComError&) {
      // An id that cannot be read as a 16-bit number becomes -1, which means no default item: the
      // face is not split and a press anywhere opens the menu.
      defaultMenuId_ = -1;
    }
  }
  const std::string enabled = Param("Enabled");
  // Loaded disabled, the face keeps its normal colours: only a written Enabled greys it.
  if (!enabled.empty()) {
    try {
      enabled_ = Variant(enabled).ToBool();
    } catch (const com::ComError&) {
      // An unreadable value counts as enabled.
      enabled_ = true;
    }
  }
  back_ = controlBack_;
  // Both copies must precede RefreshColors, which overwrites caption_ from fore_ and both fills
  // from back_; otherwise the colours just read would be lost.
  fore_ = caption_;
  RefreshColors();
}

void ButtonDropdown::RefreshColors() {
  buttonFill_ = dropFill_ = back_;
  caption_ = fore_;
  SendFace();
}

void ButtonDropdown::SendFace() {
  // Until the control is attached, setters only change the fields; OnAttach sends the face once it
  // has read the parameters.
  if (!Attached()) return;
  SendPatch(std::string("{\"caption\":") + web::JsonString(text_) + ",\"fore\":\"" + CssColor(caption_) +
            "\",\"arrow\":\"" + CssColor(arrow_) + "\",\"buttonBack\":\"" + CssColor(buttonFill_) +
            "\",\"dropBack\":\"" + CssColor(dropFill_) + "\",\"back\":\"" + CssColor(controlBack_) +
            "\",\"split\":" + (defaultMenuId_ != -1 ? "true" : "false") + ",\"enabled\":" +
            (enabled_ ? "true" : "false") + "}");
}

void ButtonDropdown::SetForeColor(const Variant& v) {
  fore_ = v.Deref().ToInt32();
  RefreshColors();
}

void ButtonDropdown::SetBackColor(const Variant& v) {
  back_ = v.Deref().ToInt32();
  RefreshColors();
}

void ButtonDropdown::SetDefaultMenuId(const Variant& v) {
  defaultMenuId_ = v.Deref().ToInt16();  // overflow outside the 16-bit range
  RefreshColors();
}

void ButtonDropdown::SetCaption(const Variant& v) {
  text_ = v.Deref().ToString();
  SendFace();
}

void ButtonDropdown::SetMenu(const Variant& v) {
  const Variant& value = v.Deref();
  // Anything but an object raises an error and keeps the current menu. Nothing is accepted and
  // clears it, so OpenMenu goes back to the built-in menu.
  if (!value.IsObject()) com::RaiseObjectRequired(std::string(ErrorSource()));
  assigned_ = value.IsNothing() ? nullptr : value.ToDispatch();
}

void ButtonDropdown::SetEnabled(const Variant& v) {
  const Variant& value = v.Deref();
  enabled_ = value.ToBool();
  // Two tests apply: ToBool decides whether gestures work, while the exact test decides the
  // colours. The number 1 therefore leaves the button working but drawn grey.
  if (IsExactlyTrue(value)) {
    caption_ = fore_;
    arrow_ = 0;
  } else {
    caption_ = arrow_ = kGrayText;
  }
  SendFace();
}

void ButtonDropdown::FaceMouseDown(std::int32_t x, std::int32_t width, const Variant& y) {
  if (!enabled_) return;
  // The hit area is tested first, so a press at (170, 200) opens the menu even when a default item
  // exists. Otherwise only the rightmost kDropWidth pixels open it, and the rest chooses the
  // default item.
  if (OnHitArea(x, y) || defaultMenuId_ == -1 || x >= width - kDropWidth) {
    OpenMenu();
    return;
  }
  OnMenuChoice(defaultMenuId_);
}

void ButtonDropdown::FaceMouseMove(std::int32_t x, std::int32_t width, const Variant& y) {
  if (!enabled_) return;
  if (OnHitArea(x, y)) {
    controlBack_ = active_;
    SendFace();
    timer1_.Start(kTrackMs);
    return;
  }
  const bool overDrop = defaultMenuId_ != -1 && x >= width - kDropWidth;
  // Exactly one part is given the active colour. Without a default item overDrop is always false,
  // so it is the button part wherever the pointer is.
  buttonFill_ = overDrop ? back_ : active_;
  dropFill_ = overDrop ? active_ : back_;
  SendFace();
  timer1_.Start(kTrackMs);
}

void ButtonDropdown::OnTrackingTick() {
  if (!enabled_) return;
  // The page could not say where its element is (it has gone, or its reads failed): the
  // tracking ends and the fills stay as they are.
  const win::RECT element = ElementRect();
  if (!Attached() || element == win::RECT{}) {
    timer1_.Stop();
    return;
  }
  // While the pointer stays inside, the timer keeps running; the first tick that finds it outside
  // restores both fills and stops.
  if (PointerInside(element)) return;
  buttonFill_ = dropFill_ = back_;
  SendFace();
  timer1_.Stop();
}

void ButtonDropdown::OpenMenu() {
  if (!enabled_) return;
  // Drops the hit area's highlight before the menu shows.
  controlBack_ = back_;
  SendFace();
  // Just below the element: its last pixel row, where the page shows it on the screen.
  const win::RECT r = ElementRect();
  const std::int32_t x = r.left, y = r.bottom - 1;
  if (!assigned_) {
    TrackBuiltIn(x, y);
    return;
  }
  com::Call(assigned_, "Track", x, y);
}

void ButtonDropdown::OnMenuChoice(std::int32_t id) {
  // Runs for every id, before the page's handler. Only positive ids raise Click, so a default id
  // of 0 splits the face but its press raises nothing.
  StartRearm();
  if (id > 0) Fire("Click", id);
}

const com::DispatchTable& ButtonDropdown::Table() const {
  using D = ButtonDropdown;
  // Built on the first call and shared by all instances. PutRef routes an object assignment to the
  // same SetMenu as a plain one, and the two Face methods are listed so that they can be called by
  // name.
  static const auto table = com::DispatchTable::Build<D>("ButtonDropdown")
      .Inherit(DropdownControl::Members())
      .Property("ForeColor", &D::GetForeColor, &D::SetForeColor)
      .Property("BackColor", &D::GetBackColor, &D::SetBackColor)
      .Property("ActiveColor", &D::GetActiveColor, &D::SetActiveColor)
      .Property("DefaultMenuId", &D::GetDefaultMenuId, &D::SetDefaultMenuId)
      .Property("Caption", &D::GetCaption, &D::SetCaption)
      .Property("Menu", &D::GetMenu, &D::SetMenu)
      .PutRef("Menu", &D::SetMenu)
      .Property("Enabled", &D::GetEnabled, &D::SetEnabled)
      .Property("DefaultButton", &D::GetDefaultButton, &D::SetDefaultButton)
      .Method("FaceMouseDown", &D::FaceMouseDown)
      .Method("FaceMouseMove", &D::FaceMouseMove)
      .Done();
  return table;
}

}  // namespace bvcontrols
