// The application menu (AppMenu.h), built on the UI library's menu engine when it is built.
#if QUORVANE_WITH_APPMENU
#include "shell/AppMenu.h"

#include "shell/ShellFrame.h"
#include "qvapui/MenuEngine.h"
#include "win/menu.h"
#include "win/ui.h"
#include "win/window.h"

namespace quorvane {
namespace {

com::ComPtr<AppMenu>& Instance() {
  static com::ComPtr<AppMenu> menu;
  return menu;
}

// The theme keys in the engine's slot order (border, background, text, grayed text,
// highlight text, highlight, highlight border).
constexpr std::string_view kThemeKeys[7] = {"color-border", "color-background", "color-text", "color-grayed-text",
                                            "color-highlighttext", "color-highlight", "color-highlightborder"};

}  // namespace

AppMenu::AppMenu() : engine_(std::make_shared<qvapui::MenuEngine>()) {
  const qvapui::MenuStyle defaults;  // the desktop's menu colours
  for (int i = 0; i < 7; ++i) colours_[i] = defaults.colors[i];
}

AppMenu::~AppMenu() { TakeOff(); }

void AppMenu::TakeOff() {
  // The engine puts the window's bar back to none and forgets its items.
  if (!win::IsNull(engine_->Owner())) engine_->Reset();
}

void AppMenu::Load(const std::string& module, std::int32_t menuId) {
  // A missing template leaves the engine without a menu: the shell then shows no bar.
  if (module.empty() || !engine_->LoadTemplate(module, static_cast<std::uint32_t>(menuId))) engine_->Clear();
}

bool AppMenu::Attach() {
  const win::HWND shell = Frame().ShellWindow();
  if (win::IsNull(shell) || !win::IsNull(engine_->Owner())) return false;
  for (int i = 0; i < 7; ++i) engine_->Style().colors[i] = colours_[i];
  return engine_->AttachToWindow(shell);
}

com::Status AppMenu::ShowMenu(std::int32_t menuId, const com::Variant& resourceInstance) {
  const bool noInstance = resourceInstance.IsMissing() || resourceInstance.IsEmpty() ||
                          (resourceInstance.IsNumber() && resourceInstance.ToInt64() == 0);
  if (menuId == 0 && noInstance) return HideMenu();
  // Only the number is compared: the same number from another module changes nothing.
  if (menuId == currentMenuId_) return com::S_OK;
  TakeOff();
  const std::string module = resourceInstance.IsString() ? resourceInstance.ToString() : std::string();
  Load(module, menuId);
  // Without a shell window the call fails whether or not the template was there.
  if (!Attach()) return com::E_UNEXPECTED;
  currentMenuId_ = menuId;
  resourceModule_ = module;
  return com::S_OK;
}

com::Status AppMenu::HideMenu() {
  TakeOff();
  currentMenuId_ = -1;
  return com::S_OK;
}

com::HRESULT AppMenu::Refresh() {
  if (currentMenuId_ == 0) return com::S_OK;
  TakeOff();
  // After HideMenu the number is -1: no template has it, and the bar stays empty.
  Load(resourceModule_, currentMenuId_);
  return Attach() ? com::S_OK : com::E_UNEXPECTED;
}

bool AppMenu::SetThemeColour(std::string_view key, std::uint32_t colour) {
  for (int i = 0; i < 7; ++i) {
    if (key != kThemeKeys[i]) continue;
    colours_[i] = colour;
    themed_[i] = true;
    // The bar's background is also the shell frame's menu area.
    if (i == qvapui::kSlotBackground) Frame().Colours().menuBar = colour;
    return true;
  }
  return false;
}

void AppMenu::TakeSystemColours() {
  const qvapui::MenuStyle system;  // the desktop's menu colours now
  for (int i = 0; i < 7; ++i)
    if (!themed_[i]) colours_[i] = system.colors[i];
  if (win::IsNull(engine_->Owner())) return;
  for (int i = 0; i < 7; ++i) engine_->Style().colors[i] = colours_[i];
  if (!win::IsNull(engine_->Menu())) win::SetMenuLook(engine_->Menu(), engine_->Style().Look());
  win::DrawMenuBar(engine_->Owner());
}

const com::DispatchTable& AppMenu::Table() const {
  static const auto table = com::DispatchTable::Build<AppMenu>("QuorvaneAppMenu")
      .Method("ShowMenu", &AppMenu::ShowMenu)
      .Method("HideMenu", &AppMenu::HideMenu)
      .Done();
  return table;
}

com::ComPtr<AppMenu> TheAppMenu() {
  if (!Instance()) Instance() = com::MakeObject<AppMenu>();
  return Instance();
}

void ResetAppMenu() { Instance() = nullptr; }

}  // namespace quorvane
#endif
