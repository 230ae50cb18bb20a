// The application menu (`QuorvaneAppMenu`, reached as Shell.Appmenu): the shell window's
// classic menu bar, built from a menu template a module names by number in one of its own
// resource libraries, drawn in the flat menu engine's style with the theme's [appmenu]
// colours. Choosing an item sends its command to the shell window as WM_COMMAND (low word),
// where the provider is offered it first. One per process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "com/dispatch.h"
#include "com/object.h"

namespace qvapui {
class MenuEngine;
}

namespace quorvane {

class AppMenu final : public com::Object {
 public:
  AppMenu();
  ~AppMenu() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QuorvaneAppMenu"; }

  // "Shows given menu in shell". ResourceInstance names the module whose menu resources
  // hold the template (a text; no address or handle is taken as one); 0 and 0 hide.
  // E_UNEXPECTED when the menu cannot be attached (no shell window); a missing template is
  // no error and shows no bar.
  com::Status ShowMenu(std::int32_t menuId, const com::Variant& resourceInstance);
  // "Hides current menu in shell".
  com::Status HideMenu();
  // After a theme change: the current menu again, in the current colours.
  com::HRESULT Refresh();

  // A theme key of [appmenu] ("color-background", …); false for a key it does not know.
  bool SetThemeColour(std::string_view key, std::uint32_t colour);
  // After the desktop's colours changed: every colour the theme did not set takes the new
  // system colour, and a bar on the shell shows them.
  void TakeSystemColours();
  std::int32_t CurrentMenuId() const { return currentMenuId_; }
  qvapui::MenuEngine& Engine() { return *engine_; }

 private:
  void TakeOff();
  void Load(const std::string& module, std::int32_t menuId);
  bool Attach();

  std::shared_ptr<qvapui::MenuEngine> engine_;
  std::int32_t currentMenuId_ = 0;
  std::string resourceModule_;
  std::uint32_t colours_[7];  // in the engine's slot order
  bool themed_[7] = {};        // set by a theme key
};

// The process's application menu, made on first use; ResetAppMenu drops it (tests).
com::ComPtr<AppMenu> TheAppMenu();
void ResetAppMenu();

}  // namespace quorvane
