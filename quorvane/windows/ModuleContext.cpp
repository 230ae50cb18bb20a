// The module context's members. Every member returns the first failure it meets (the file's
// resolution, an optional argument that does not convert, the pane or window it drives) and
// reports nothing itself.
#include "windows/ModuleContext.h"

#include <array>

#include "state/HostState.h"
#include "windows/ErrorWindow.h"
#include "windows/HostWindow.h"
#include "windows/WindowParts.h"
#include "shell/Panels.h"
#include "shell/ShellFrame.h"
#include "shell/ShellObject.h"
#include "shell/ShellRun.h"
#include "shell/WebPanel.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"

namespace quorvane {
namespace {

constexpr std::size_t kNameLimit = 255;
constexpr std::string_view kDefaultNavbar = "res://qvapui.dll/pagefooter";
constexpr std::string_view kDefaultTitlebar = "res://qvapui.dll/pageheader";

// A value converted to `type` with the automation rules.
template <class T>
com::HRESULT ConvertTo(const com::Variant& v, com::VARTYPE type, T& out) {
  com::Variant converted;
  com::HRESULT hr = com::VariantChangeType(converted, v, type);
  if (com::Failed(hr)) return hr;
  out = static_cast<T>(converted.ToInt64());
  return com::S_OK;
}

// An optional argument: absent leaves `out` as it is.
template <class T>
com::HRESULT OptionalAs(const com::Variant& v, com::VARTYPE type, T& out) {
  return v.IsMissing() ? com::S_OK : ConvertTo(v, type, out);
}

// Width and height of a window: the default unless Width is given, and then both must
// convert (a Width without a Height fails).
com::HRESULT WindowSize(const com::Variant& width, const com::Variant& height, int& w, int& h) {
  w = 440;
  h = 375;
  if (width.IsMissing()) return com::S_OK;
  std::int16_t cx = 0, cy = 0;
  com::HRESULT hr = ConvertTo(width, com::VT_I2, cx);
  if (com::Succeeded(hr)) hr = ConvertTo(height, com::VT_I2, cy);
  if (com::Failed(hr)) return hr;
  w = cx;
  h = cy;
  return com::S_OK;
}

com::HRESULT NavigatePane(Pane pane, const std::string& url) {
  WebPanel* panel = ShellPanel(pane);
  return panel ? panel->Navigate(url) : com::E_UNEXPECTED;
}

}  // namespace

const com::DispatchTable& ModuleContext::Table() const {
  static const auto table = com::DispatchTable::Build<ModuleContext>("QuorvaneModuleContext")
      .Property("UIDebugMode", &ModuleContext::UIDebugMode, &ModuleContext::SetUIDebugMode)
      .Property("UIDebugFolder", &ModuleContext::UIDebugFolder, &ModuleContext::SetUIDebugFolder)
      .Method("LoadPanel", &ModuleContext::LoadPanel)
      .Method("LoadTaskmenu", &ModuleContext::LoadTaskmenu)
      .Method("LoadToolbar", &ModuleContext::LoadToolbar)
      .Method("LoadDialog", &ModuleContext::LoadDialog)
      .Method("LoadWindow", &ModuleContext::LoadWindow)
      .Method("GetUIFile", &ModuleContext::GetUIFile)
      .Method("LoadNavbar", &ModuleContext::LoadNavbar)
      .Method("Reset", &ModuleContext::Reset)
      .Property("UIKey", &ModuleContext::UIKey, &ModuleContext::SetUIKey)
      .Property("UIResLibrary", &ModuleContext::UIResLibrary, &ModuleContext::SetUIResLibrary)
      .Method("LoadStdNavbar", &ModuleContext::LoadStdNavbar)
      .Method("LoadTitlebar", &ModuleContext::LoadTitlebar)
      .Method("LoadErrorWindow", &ModuleContext::LoadErrorWindow)
      .Done();
  return table;
}

std::string ModuleContext::UIKey() {
  if (uiKey_.empty()) uiKey_ = com::Utf16Left(moduleName_, kNameLimit);
  return uiKey_;
}

void ModuleContext::SetUIKey(const std::string& key) { uiKey_ = com::Utf16Left(key, kNameLimit); }

std::string ModuleContext::UIResLibrary() {
  if (resLibrary_.empty()) resLibrary_ = com::Utf16Left(UIKey() + "ui.dll", kNameLimit);
  return resLibrary_;
}

void ModuleContext::SetUIResLibrary(const std::string& library) { resLibrary_ = com::Utf16Left(library, kNameLimit); }

com::HRESULT ModuleContext::ResolveUIFile(std::int32_t from, const std::string* file, std::string& url) const {
  if (!file) return com::E_POINTER;
  if (!hasModule_) return com::E_UNEXPECTED;
  const HostState& host = Host();
  const std::string key = Key();
  switch (from) {
    case uiCache:
      url = "file://" + host.appDirectory + "/Cache/" + key + "/" + *file;
      break;
    case uiModule:
      if (!debugMode_) {
        const std::string library = resLibrary_.empty() ? com::Utf16Left(key + "ui.dll", kNameLimit) : resLibrary_;
        url = "res://" + library + "/HTML/" + *file;
      } else if (!debugFolder_.empty()) {
        url = "file://" + debugFolder_ + "/" + *file;
      } else {
        url = "file://" + host.debugDirectory + "/" + key + "/" + *file;
      }
      break;
    case uiTheme: {
      std::string theme = TheShell() ? TheShell()->Theme() : std::string();
      if (theme.empty()) theme = "default";
      url = "file://" + host.appDirectory + "/Cache/UI/Themes/" + theme + "/" + *file;
      break;
    }
    default:
      url = *file;
      break;
  }
  return com::S_OK;
}

com::WithStatus<std::string> ModuleContext::GetUIFile(std::int32_t from, const std::string& file) {
  std::string url;
  com::HRESULT hr = ResolveUIFile(from, &file, url);
  return {hr, com::Succeeded(hr) ? url : std::string()};
}

com::Status ModuleContext::LoadPanel(std::int32_t from, const std::string& file, const com::Variant& titleBar) {
  bool showTitle = true;
  if (!titleBar.IsMissing() && !titleBar.IsEmpty()) {
    try {
      showTitle = titleBar.ToBool();
    } catch (const com::ComError&) {
      // A value that is no yes or no leaves the title bar shown.
    }
  }
  Panel* panel = MainPanel();
  if (!panel) return com::E_UNEXPECTED;
  Frame().SetTitlebarVisible(showTitle);
  // A title bar page that cannot take the title (no "SetTitleText", or no page at all) fails the load.
  com::HRESULT hr = panel->SetTitle("").hr;
  if (com::Failed(hr)) return hr;
  // Only a navigation bar this call loaded stays.
  if (!navbarLoaded_) Frame().SetNavbarVisible(false);
  Frame().Arrange();
  std::string url;
  if (com::Failed(hr = ResolveUIFile(from, &file, url))) return hr;
  if (Shell* shell = TheShell()) {
    auto taskmenu = shell->Taskmenu();
    if (com::Succeeded(taskmenu.hr) && taskmenu.value) {
      try {
        com::Call(taskmenu.value, "Clear");
      } catch (const com::ComError& e) {
        return e.hr();
      }
    }
    // The coming navigation is this module's page, not a task of its own.
    shell->SetPageLoaded();
  }
  hr = panel->Load(url).hr;
  return com::Failed(hr) ? hr : com::S_OK;
}

com::Status ModuleContext::LoadTaskmenu(std::int32_t from, const std::string& file) {
  std::string url;
  com::HRESULT hr = ResolveUIFile(from, &file, url);
  return com::Failed(hr) ? hr : NavigatePane(Pane::TaskMenu, url);
}

com::Status ModuleContext::LoadToolbar(std::int32_t from, const std::string& file) {
  std::string url;
  com::HRESULT hr = ResolveUIFile(from, &file, url);
  return com::Failed(hr) ? hr : NavigatePane(Pane::Toolbar, url);
}

com::HRESULT ModuleContext::LoadBar(bool navbar, std::int32_t from, const std::string& file, const com::Variant& height) {
  std::int16_t h = -1;
  com::HRESULT hr = OptionalAs(height, com::VT_I2, h);
  if (com::Failed(hr)) return hr;
  std::string url;
  if (file.empty()) {
    url = navbar ? kDefaultNavbar : kDefaultTitlebar;
    h = -1;
  } else if (com::Failed(hr = ResolveUIFile(from, &file, url))) {
    return hr;
  }
  if (navbar) {
    Frame().SetNavbarHeight(h);
    Frame().SetNavbarVisible(true);
    Frame().Arrange();
    navbarLoaded_ = true;
  } else {
    // Whether the title bar shows is the panel load's choice.
    Frame().SetTitlebarHeight(h);
  }
  return NavigatePane(navbar ? Pane::NavigationBar : Pane::TitleBar, url);
}

com::Status ModuleContext::LoadNavbar(std::int32_t from, const std::string& file, const com::Variant& height) {
  return LoadBar(true, from, file, height);
}

com::Status ModuleContext::LoadTitlebar(std::int32_t from, const std::string& file, const com::Variant& height) {
  return LoadBar(false, from, file, height);
}

com::Status ModuleContext::LoadStdNavbar(std::int32_t type) {
  static constexpr std::array<std::string_view, 5> kUrls = {
      "", "res://qvapui.dll/navbarblank", "res://qvapui.dll/navbardone", "res://qvapui.dll/navbarcancel",
      "res://qvapui.dll/navbarback"};
  if (type < navbarNone || type > navbarBack) {
    com::SetErrorInfo({com::E_INVALIDARG, std::string(ErrorSource()), "Unknown standard navigation bar."});
    return com::E_INVALIDARG;
  }
  const bool show = type != navbarNone;
  Frame().SetNavbarVisible(show);
  Frame().SetNavbarHeight(-1);
  Frame().Arrange();
  navbarLoaded_ = show;
  return show ? NavigatePane(Pane::NavigationBar, std::string(kUrls[static_cast<std::size_t>(type)])) : com::S_OK;
}

com::Status ModuleContext::LoadDialog(std::int32_t from, const std::string& file, const std::string& title,
                                      const com::Variant& width, const com::Variant& height, const com::Variant& flags) {
  std::string url;
  com::HRESULT hr = ResolveUIFile(from, &file, url);
  if (com::Failed(hr)) return hr;
  Shell* shell = TheShell();
  if (!shell) return com::E_UNEXPECTED;
  auto dialog = shell->Dialog();
  if (com::Failed(dialog.hr)) return dialog.hr;
  if (!dialog.value) return com::E_UNEXPECTED;
  try {
    com::Call(dialog.value, "Load", url, title, width, height, flags);
  } catch (const com::ComError& e) {
    return e.hr();
  }
  return com::S_OK;
}

com::Status ModuleContext::LoadWindow(std::int32_t from, const std::string& file, const std::string& id,
                                      com::IDispatch* queryString, const std::string& title, const com::Variant& width,
                                      const com::Variant& height, const com::Variant& flags) {
  WindowRequest request;
  com::HRESULT hr = ResolveUIFile(from, &file, request.url);
  if (com::Failed(hr)) return hr;
  request.id = id;
  request.title = title;
  request.queryString = com::ComPtr<com::IDispatch>(queryString);
  if (HostWindow* open = FindWindowById(id)) return open->LoadAgain(request.url);
  if (com::Failed(hr = WindowSize(width, height, request.width, request.height))) return hr;
  request.style = HostWindow::kDefaultStyle;
  if (com::Failed(hr = OptionalAs(flags, com::VT_I4, request.style))) return hr;
  return OpenModuleWindow(request);
}

com::Status ModuleContext::LoadErrorWindow(std::int32_t from, const std::string& file, const std::string& title,
                                           const com::Variant& width, const com::Variant& height, const com::Variant&) {
  std::string url;
  com::HRESULT hr = ResolveUIFile(from, &file, url);
  if (com::Failed(hr)) return hr;
  int w = 0, h = 0;
  if (com::Failed(hr = WindowSize(width, height, w, h))) return hr;
  if (!Parts().errorWindow) return com::E_UNEXPECTED;
  return Parts().errorWindow->Load(url, title, w, h);
}

}  // namespace quorvane
