// MenuDropdown: a small arrow and a bold caption, as a menu title shows in a title bar. A
// click on it, or the Down key while it has the focus, opens the built-in flat menu below the
// page element; a choice raises Click. The caption is highlighted while the pointer is over
// it, and a light box marks the focus. The page element renders the model and reports the
// gestures (MouseUp, KeyDown, FocusChange, MouseMove).
#pragma once

#include <cstdint>
#include <string>

#include "bvcontrols/DropdownControl.h"

namespace bvcontrols {

class MenuDropdown : public DropdownControl {
 public:
  static constexpr const char* kProgId = "BVCONTROLS.MenuDropdown";
  static constexpr std::int32_t kDefaultActive = 13556702;
  static constexpr std::int32_t kDefaultBack = SystemColor(5);
  static constexpr std::int32_t kDownKey = 40;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MenuDropdown"; }

  com::Variant GetForeColor() const { return com::Variant(caption_); }
  void SetForeColor(const com::Variant& v);
  com::Variant GetBackColor() const { return com::Variant(back_); }
  void SetBackColor(const com::Variant& v);
  com::Variant GetActiveColor() const { return com::Variant(active_); }
  void SetActiveColor(const com::Variant& v) { active_ = v.Deref().ToInt32(); }
  std::string GetCaption() const { return text_; }
  // Written by script, the caption shows in upper case.
  void SetCaption(const com::Variant& v);
  com::ComPtr<com::IDispatch> GetMenu() const { return menu1_; }

  void MouseUp();
  void KeyDown(std::int32_t keyCode);
  void FocusChange(bool focused);
  void MouseMove();
  void OnTrackingTick() override;

  bool Focused() const { return focused_; }

 protected:
  void OnAttach() override;
  void OnMenuChoice(std::int32_t id) override;

 private:
  void OpenMenu();
  void SendFace();

  std::int32_t fore_ = 0, caption_ = 0, active_ = kDefaultActive, back_ = kDefaultBack;
  bool focused_ = false;
  std::string text_;
  std::int32_t captionWrites_ = 0;  // script's writes of the caption, told to the face
};

}  // namespace bvcontrols
