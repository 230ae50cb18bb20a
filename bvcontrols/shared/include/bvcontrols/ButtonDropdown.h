// ButtonDropdown: a flat button with a caption and a drop-down arrow. The arrow opens a menu
// just below the page element; with a default menu item the face is split, and pressing the
// caption part fires that item at once. The menu is the built-in flat menu (`Menu`) or one the
// page assigns. The part under the pointer is highlighted while the pointer is over it.
//
// The page element renders the face from the model this control sends ({caption, colours,
// split, enabled}) and reports gestures in element pixels through FaceMouseDown and
// FaceMouseMove; everything the face does is decided here.
#pragma once

#include <cstdint>
#include <string>

#include "bvcontrols/DropdownControl.h"

namespace bvcontrols {

class ButtonDropdown : public DropdownControl {
 public:
  static constexpr const char* kProgId = "BVCONTROLS.ButtonDropdown";
  static constexpr std::int32_t kDefaultActive = 14608367, kDefaultBack = 13556702;
  static constexpr std::int32_t kDropWidth = 20;  // the arrow part, in pixels, divider included

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ButtonDropdown"; }

  com::Variant GetForeColor() const { return com::Variant(caption_); }
  void SetForeColor(const com::Variant& v);
  com::Variant GetBackColor() const { return com::Variant(controlBack_); }
  void SetBackColor(const com::Variant& v);
  com::Variant GetActiveColor() const { return com::Variant(active_); }
  void SetActiveColor(const com::Variant& v) { active_ = v.Deref().ToInt32(); }
  std::int16_t GetDefaultMenuId() const { return defaultMenuId_; }
  void SetDefaultMenuId(const com::Variant& v);
  std::string GetCaption() const { return text_; }
  void SetCaption(const com::Variant& v);
  com::ComPtr<com::IDispatch> GetMenu() const { return assigned_ ? assigned_ : menu1_; }
  void SetMenu(const com::Variant& v);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(const com::Variant& v);
  // Carried for the pages that set it; nothing acts on it.
  com::Variant GetDefaultButton() const { return com::Variant(); }
  void SetDefaultButton(const com::Variant&) {}

  // Gestures on the face, `x` (and `y`, when given) from the element's left (top) edge, `width`
  // the element's width. The face has a fixed, invisible hit area (`Image1`: 2430, 2835 twips,
  // 540 by 450): a press there opens the menu, a move lights the control's own background.
  void FaceMouseDown(std::int32_t x, std::int32_t width, const com::Variant& y = com::Variant());
  void FaceMouseMove(std::int32_t x, std::int32_t width, const com::Variant& y = com::Variant());
  void OnTrackingTick() override;

  // The current fills, for the face and for tests.
  std::int32_t ButtonFill() const { return buttonFill_; }
  std::int32_t DropFill() const { return dropFill_; }
  std::int32_t ArrowColor() const { return arrow_; }

 protected:
  void OnAttach() override;
  void OnMenuChoice(std::int32_t id) override;

 private:
  void OpenMenu();
  void RefreshColors();
  void SendFace();

  std::int32_t fore_ = 0, active_ = kDefaultActive, back_ = kDefaultBack, controlBack_ = kDefaultBack;
  std::int32_t caption_ = 0, arrow_ = SystemColor(8);
  std::int32_t buttonFill_ = kDefaultBack, dropFill_ = kDefaultBack;
  std::int16_t defaultMenuId_ = -1;
  bool enabled_ = true;
  std::string text_;
  com::ComPtr<com::IDispatch> assigned_;
};

}  // namespace bvcontrols
