// QuorvaneModuleContext, the context a module receives in Initialize: where the module's UI
// files come from (its resource library, a debug folder, the program's cache or the current
// theme) and how it shows them: pages loaded into the shell's panes (main page, task menu,
// toolbar, title bar, navigation bar), dialogs, separate windows and the error window. The
// module wrapper creates it and resets it before each call into the module.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"

namespace quorvane {

enum UITypeEnum : std::int32_t { uiModule = 1, uiCache = 2, uiURL = 3, uiTheme = 4 };
enum StdNavbarEnum : std::int32_t { navbarNone = 0, navbarBlank = 1, navbarDone = 2, navbarCancel = 3, navbarBack = 4 };

class ModuleContext : public com::Object {
 public:
  // Made through its class: no module, so nothing resolves.
  ModuleContext() = default;
  explicit ModuleContext(std::string moduleName) : moduleName_(std::move(moduleName)), hasModule_(true) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.ModuleContext"; }

  bool UIDebugMode() const { return debugMode_; }
  void SetUIDebugMode(bool on) { debugMode_ = on; }
  std::string UIDebugFolder() const { return debugFolder_; }
  void SetUIDebugFolder(const std::string& folder) { debugFolder_ = folder; }
  // The key stands in for the module's name; reading it fixes the name in.
  std::string UIKey();
  void SetUIKey(const std::string& key);
  std::string UIResLibrary();
  void SetUIResLibrary(const std::string& library);

  com::Status LoadPanel(std::int32_t from, const std::string& file, const com::Variant& titleBar);
  com::Status LoadTaskmenu(std::int32_t from, const std::string& file);
  com::Status LoadToolbar(std::int32_t from, const std::string& file);
  com::Status LoadDialog(std::int32_t from, const std::string& file, const std::string& title,
                         const com::Variant& width, const com::Variant& height, const com::Variant& flags);
  com::Status LoadWindow(std::int32_t from, const std::string& file, const std::string& id,
                         com::IDispatch* queryString, const std::string& title, const com::Variant& width,
                         const com::Variant& height, const com::Variant& flags);
  com::WithStatus<std::string> GetUIFile(std::int32_t from, const std::string& file);
  com::Status LoadNavbar(std::int32_t from, const std::string& file, const com::Variant& height);
  com::Status LoadStdNavbar(std::int32_t type);
  com::Status LoadTitlebar(std::int32_t from, const std::string& file, const com::Variant& height);
  com::Status LoadErrorWindow(std::int32_t from, const std::string& file, const std::string& title,
                              const com::Variant& width, const com::Variant& height, const com::Variant& flags);

  // Before each call into the module: the navigation bar is the new call's to load.
  com::HRESULT Reset() {
    navbarLoaded_ = false;
    return com::S_OK;
  }
  bool NavbarLoaded() const { return navbarLoaded_; }
  // E_POINTER without a file, E_UNEXPECTED without a module.
  com::HRESULT ResolveUIFile(std::int32_t from, const std::string* file, std::string& url) const;

 private:
  std::string Key() const { return uiKey_.empty() ? moduleName_ : uiKey_; }
  // Navigates a pane to a file of the module, or to `fallback` when the file is empty.
  com::HRESULT LoadBar(bool navbar, std::int32_t from, const std::string& file, const com::Variant& height);

  std::string moduleName_;
  bool hasModule_ = false;
  std::string debugFolder_, uiKey_, resLibrary_;
  bool debugMode_ = false;
  bool navbarLoaded_ = false;
};

}  // namespace quorvane
