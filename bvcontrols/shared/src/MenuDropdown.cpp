// The drop-down menu caption (see MenuDropdown.h).
#include "bvcontrols/MenuDropdown.h"

#include "com/late.h"
#include "com/strings.h"

namespace bvcontrols {

using com::Variant;

void MenuDropdown::OnAttach() {
  caption_ = ColorParam("ForeColor", 0);
  active_ = ColorParam("ActiveColor", kDefaultActive);
  text_ = Param("Caption");  // as given: only script writes are upper-cased
  back_ = ColorParam("BackColor", kDefaultBack);
  fore_ = caption_;
  SendFace();
}

void MenuDropdown::SendFace() {
  if (!Attached()) return;
  SendPatch(std::string("{\"caption\":") + web::JsonString(text_) + ",\"fore\":\"" + CssColor(caption_) +
            "\",\"back\":\"" + CssColor(back_) + "\",\"focus\":" + (focused_ ? "true" : "false") +
            ",\"writes\":" + std::to_string(captionWrites_) + "}");
}

void MenuDropdown::SetForeColor(const Variant& v) {
  fore_ = caption_ = v.Deref().ToInt32();
  SendFace();
}

void MenuDropdown::SetBackColor(const Variant& v) {
  back_ = v.Deref().ToInt32();
  SendFace();
}

void MenuDropdown::SetCaption(const Variant& v) {
  text_ = com::ToUpper(v.Deref().ToString());
  ++captionWrites_;  // the face sizes a written caption at once
  SendFace();
}

void MenuDropdown::MouseUp() { OpenMenu(); }

void MenuDropdown::KeyDown(std::int32_t keyCode) {
  if (keyCode == kDownKey) OpenMenu();
}

void MenuDropdown::FocusChange(bool focused) {
  focused_ = focused;
  if (!focused) menuShown_ = false;
  SendFace();
}

void MenuDropdown::MouseMove() {
  caption_ = active_;
  SendFace();
  timer1_.Start(kTrackMs);
}

void MenuDropdown::OnTrackingTick() {
  if (!Attached()) {
    timer1_.Stop();
    return;
  }
  if (PointerInside()) return;
  // The pointer has gone: the caption takes its colour back and the timer goes on watching, so a
  // return of the pointer is seen without a new hover. The page hears only of a change of colour.
  if (caption_ == fore_) return;
  caption_ = fore_;
  SendFace();
}

void MenuDropdown::OpenMenu() {
  // The element's rectangle as the screen shows it, scroll included: a point taken from the
  // page offsets alone would open the menu, on a scrolled page, as far below the caption as the
  // page is scrolled (and the hover test would miss the caption the same way).
  const win::RECT r = ElementRect();
  TrackBuiltIn(r.left + 2, r.bottom - 2);
}

void MenuDropdown::OnMenuChoice(std::int32_t id) {
  StartRearm();
  if (id != 0) Fire("Click", id);
}

const com::DispatchTable& MenuDropdown::Table() const {
  using D = MenuDropdown;
  static const auto table = com::DispatchTable::Build<D>("MenuDropdown")
      .Inherit(DropdownControl::Members())
      .Property("ForeColor", &D::GetForeColor, &D::SetForeColor)
      .Property("BackColor", &D::GetBackColor, &D::SetBackColor)
      .Property("ActiveColor", &D::GetActiveColor, &D::SetActiveColor)
      .Property("Caption", &D::GetCaption, &D::SetCaption)
      .Get("Menu", &D::GetMenu)
      .Method("MouseUp", &D::MouseUp)
      .Method("KeyDown", &D::KeyDown)
      .Method("FocusChange", &D::FocusChange)
      .Method("MouseMove", &D::MouseMove)
      .Done();
  return table;
}

}  // namespace bvcontrols
