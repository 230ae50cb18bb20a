// A small demonstration of the desktop back end (not the product), run the way a host runs
// it: the back end installed on the window layer, one top-level window of the layer with two
// browser panels. The left page calls the program in every way the bridge offers (values,
// the three outcomes of the program's calls into the other page, nesting, a message box
// while a timer of the layer keeps the right page ticking, a popup menu, the clipboard); the
// program then shows what reaches it before the page (Shift+F6, and Ctrl+P, which prints the
// page to a PDF) and a context menu on an element. `--screenshot FILE` runs every action,
// saves the window (and the PDF beside it) and exits with the number of actions that failed.
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/object.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "gtk/printing.h"
#include "gtk/synthetic_input.h"
#include "gtk/web_panel.h"
#include "web/engine.h"
#include "web/implements.h"
#include "web/ui_handler_defaults.h"
#include "win/desktop.h"
#include "win/menu.h"
#include "win/queue.h"
#include "win/ui.h"
#include "win/window.h"

namespace {

using com::ComPtr;
using com::HRESULT;
using com::Variant;

constexpr win::UINT kPrintMessage = win::WM_USER + 1;
constexpr std::uintptr_t kTickTimer = 1;

bool automatic = false;  // --screenshot: dialogs and menus answer themselves
std::string pdfPath;

// In automatic runs: after `ms`, the first visible top-level window `find` recognises is
// handed to `act`.
void AnswerLater(int ms, std::function<GtkWidget*(GtkWidget*)> find, std::function<void(GtkWidget*)> act) {
  if (!automatic) return;
  struct Later {
    std::function<GtkWidget*(GtkWidget*)> find;
    std::function<void(GtkWidget*)> act;
  };
  g_timeout_add(guint(ms), [](gpointer d) -> gboolean {
    auto* later = static_cast<Later*>(d);
    GList* all = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* l = all; l && !found; l = l->next)
      if (gtk_widget_get_visible(GTK_WIDGET(l->data))) found = later->find(GTK_WIDGET(l->data));
    g_list_free(all);
    if (found) later->act(found);
    delete later;
    return G_SOURCE_REMOVE;
  }, new Later{std::move(find), std::move(act)});
}

// Picks the menu item labelled `label` of the open popup menu.
void PickMenuItemLater(int ms, std::string label) {
  AnswerLater(ms, [](GtkWidget* w) -> GtkWidget* {
    GtkWidget* child = GTK_IS_BIN(w) ? gtk_bin_get_child(GTK_BIN(w)) : nullptr;
    return child && GTK_IS_MENU(child) ? child : nullptr;
  }, [label](GtkWidget* menu) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = items; l; l = l->next)
      if (GTK_IS_MENU_ITEM(l->data) && label == gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)))
        gtk_menu_item_activate(GTK_MENU_ITEM(l->data));
    g_list_free(items);
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
  });
}

// A page function through the control's document, as the host calls it.
HRESULT CallScript(web::IWebBrowser2* browser, const char* name, std::span<Variant> args,
                   Variant* result, std::string* error = nullptr) {
  ComPtr<com::IDispatch> doc;
  if (browser->GetDocument(doc) != com::S_OK || !doc) return com::E_FAIL;
  auto typed = doc.As<web::IHTMLDocument2>();
  ComPtr<com::IDispatch> script;
  typed->GetScript(script);
  com::DISPID id;
  HRESULT hr = script->GetIDsOfNames(name, id);
  com::ExcepInfo ex;
  if (com::Succeeded(hr)) hr = script->Invoke(id, com::DISPATCH_METHOD, args, result, &ex);
  if (error) *error = ex.description;
  return hr;
}

class Donors : public com::Object {
 public:
  std::int32_t Count() { return 1284; }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Donors>("Donors")
        .Method("Count", &Donors::Count).Done();
    return table;
  }
};

class Modules : public com::Object {
 public:
  com::ComPtr<Donors> GetDonors() { return donors_; }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Modules>("Modules")
        .Get("Donors", &Modules::GetDonors).Done();
    return table;
  }

 private:
  com::ComPtr<Donors> donors_ = com::MakeObject<Donors>();
};

class Shell : public com::Object {
 public:
  win::HWND top{};
  ComPtr<web::IWebBrowser2> left, right;
  int ticks = 0;

  std::string Title() { return win::GetWindowText(top); }
  void SetTitle(const std::string& t) { win::SetWindowText(top, t); }
  std::string Greet(const std::string& name) { return "Hello, " + name; }
  void Fill(Variant& out) {
    GDateTime* now = g_date_time_new_now_local();
    char* text = g_date_time_format(now, "%H:%M:%S");
    out = Variant(std::string(text));
    g_free(text);
    g_date_time_unref(now);
  }
  void Fail() { com::Raise(1000, "Shell", "The donor record is locked"); }
  void Stop() { com::Raise(1000, "Shell", "__quorvane_stop"); }
  Variant AskBack(std::int32_t x) { return Call(left.get(), "inner", Variant(x)); }
  Variant CallOther(const std::string& text) { return Call(right.get(), "receive", Variant(text)); }

  // The program's calls into the other page: no such function, one that throws, one that works.
  std::string Outcomes() {
    const char* names[] = {"nosuch", "broken", "tick"};
    std::string out;
    for (const char* name : names) {
      Variant arg(std::int32_t(0)), result;
      Variant args[] = {arg};
      HRESULT hr = CallScript(right.get(), name, args, &result);
      out += std::string(out.empty() ? "" : ", ") + name + " → " +
             (hr == com::DISP_E_UNKNOWNNAME ? "missing"
              : hr == com::SCRIPT_E_RECORDED ? "script error"
              : hr == com::S_OK             ? "success"
                                            : "FAIL");
    }
    return out;
  }

  // A message box while the page that opened it waits; the layer's timer keeps ticking.
  std::string Modal(std::int32_t ms) {
    AnswerLater(ms, [](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w) ? w : nullptr; },
                [](GtkWidget* box) { gtk_dialog_response(GTK_DIALOG(box), win::IDOK); });
    int before = ticks;
    win::MessageBox(top, "A modal dialog opened by the left page", "Bridge demo",
                    win::MB_OK | win::MB_ICONINFORMATION);
    int during = ticks - before;
    return during > 0 ? "dialog closed; the other page ticked " + std::to_string(during) + " times"
                      : "FAIL: the other page stood still";
  }

  std::string Menu() {
    win::HMENU menu = win::CreatePopupMenu();
    win::AppendMenu(menu, win::MF_STRING, 101, "&Donors");
    win::AppendMenu(menu, win::MF_STRING, 102, "&Gifts");
    win::AppendMenu(menu, win::MF_STRING, 103, "&Campaigns");
    PickMenuItemLater(300, "_Gifts");
    win::POINT at{200, 200};
    win::ClientToScreen(top, at);
    win::UINT chosen = win::TrackPopupMenu(menu, win::TPM_RETURNCMD, at.x, at.y, top);
    win::DestroyMenu(menu);
    return chosen == 102 ? "chose Gifts (102)" : "FAIL: chose " + std::to_string(chosen);
  }

  std::string Clipboard(const std::string& text) {
    if (!win::OpenClipboard(top)) return "FAIL: clipboard busy";
    win::EmptyClipboard();
    win::SetClipboardData(win::CF_TEXT, text);
    auto back = win::GetClipboardData(win::CF_TEXT);
    win::CloseClipboard();
    return back == text ? "copied and read back \"" + text + "\"" : "FAIL: read back something else";
  }

  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Shell>("Shell")
        .Property("Title", &Shell::Title, &Shell::SetTitle)
        .Method("Greet", &Shell::Greet)
        .Method("Fill", &Shell::Fill)
        .Method("Fail", &Shell::Fail)
        .Method("Stop", &Shell::Stop)
        .Method("AskBack", &Shell::AskBack)
        .Method("CallOther", &Shell::CallOther)
        .Method("Outcomes", &Shell::Outcomes)
        .Method("Modal", &Shell::Modal)
        .Method("Menu", &Shell::Menu)
        .Method("Clipboard", &Shell::Clipboard)
        .Done();
    return table;
  }

 private:
  static Variant Call(web::IWebBrowser2* browser, const char* fn, Variant arg) {
    Variant args[] = {std::move(arg)};
    Variant result;
    std::string error;
    HRESULT hr = CallScript(browser, fn, args, &result, &error);
    if (com::Failed(hr)) throw com::ComError(hr, "Shell", error);
    return result;
  }
};

class External : public com::Object {
 public:
  com::ComPtr<Shell> shell = com::MakeObject<Shell>();
  com::ComPtr<Modules> modules = com::MakeObject<Modules>();
  com::ComPtr<Shell> GetShell() { return shell; }
  com::ComPtr<Modules> GetModules() { return modules; }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<External>("External")
        .Get("Shell", &External::GetShell)
        .Get("Modules", &External::GetModules)
        .Done();
    return table;
  }
};

// Writes a line into the left page's log (a failure counts).
int Log(Shell& shell, const std::string& text, bool failed = false) {
  Variant args[] = {Variant(text), Variant(failed)};
  CallScript(shell.left.get(), "log", args, nullptr);
  return failed ? 1 : 0;
}

// What each panel gives its pages and does with their keys and context menus.
class Handler final : public web::UIHandlerDefaults {
 public:
  explicit Handler(External& external) : external_(&external) {}
  std::vector<std::string> keysTaken, menus;

  HRESULT ShowContextMenu(std::uint32_t, std::int32_t x, std::int32_t y, com::IUnknown*,
                          com::IDispatch* element, HRESULT& result) override {
    std::string id = element ? com::Get(element, "id").ToString() : "";
    win::HMENU menu = win::CreatePopupMenu();
    win::AppendMenu(menu, win::MF_STRING, 201, "&Copy the element's id");
    win::AppendMenu(menu, win::MF_STRING, 202, "&Ignore");
    PickMenuItemLater(300, "_Copy the element's id");
    win::UINT chosen = win::TrackPopupMenu(menu, win::TPM_RETURNCMD, x, y, external_->shell->top);
    win::DestroyMenu(menu);
    if (chosen == 201) external_->shell->Clipboard(id);
    menus.push_back(id + (chosen == 201 ? " (id copied)" : " (nothing chosen)"));
    result = com::S_OK;
    return com::S_OK;
  }
  // Shift+F6 and Ctrl+P are the program's; Ctrl+P prints once the key has been handled.
  HRESULT TranslateAccelerator(const win::MSG& msg, std::string_view, std::uint32_t,
                               HRESULT& result) override {
    result = com::S_FALSE;
    if (msg.wParam == win::VK_F6 && win::GetKeyState(win::VK_SHIFT) < 0) {
      keysTaken.push_back("Shift+F6");
      result = com::S_OK;
    } else if (msg.wParam == 'P' && win::GetKeyState(win::VK_CONTROL) < 0) {
      keysTaken.push_back("Ctrl+P");
      win::PostMessage(external_->shell->top, kPrintMessage, 0, 0);
      result = com::S_OK;
    }
    return com::S_OK;
  }
  HRESULT GetExternal(ComPtr<com::IDispatch>& out) override {
    out = ComPtr<com::IDispatch>(external_);
    return com::S_OK;
  }

 private:
  ComPtr<External> external_;
};

// The panel's page, loaded with the handler in place (so it gets window.external).
ComPtr<web::IWebBrowser2> OpenPanel(win::HWND container, Handler& handler, const char* file) {
  ComPtr<web::IWebBrowser2> browser;
  if (web::CreateBrowserControl(container, "", browser) != com::S_OK) return {};
  browser->SetExternalUIHandler(&handler);
  std::string url = "file://" + std::string(BV_GTK_DEMO_PAGES) + "/" + file;
  browser->Navigate2(Variant(url), Variant::Missing(), Variant::Missing(), Variant::Missing(),
                     Variant::Missing());
  auto complete = [&] {
    web::ReadyState state{};
    browser->GetReadyState(state);
    return state == web::ReadyState::Complete;
  };
  if (gtk::RunUntil(complete, 15000)) return browser;
  std::fprintf(stderr, "bridge_demo: %s did not load\n", file);
  return {};
}

// The panel's view in the GTK window: the layout's children in the order the panels came.
// The layout is the fixed row of the window's box (a menu bar, when there is one, is above).
GtkWidget* ViewOf(win::HWND top, int index) {
  GtkWidget* box = gtk_bin_get_child(GTK_BIN(gtk::DesktopWindowOf(top)));
  GList* rows = gtk_container_get_children(GTK_CONTAINER(box));
  GtkWidget* layout = nullptr;
  for (GList* r = rows; r; r = r->next)
    if (GTK_IS_FIXED(r->data)) layout = GTK_WIDGET(r->data);
  g_list_free(rows);
  GList* children = gtk_container_get_children(GTK_CONTAINER(layout));
  GtkWidget* view = GTK_WIDGET(g_list_nth_data(children, guint(index)));
  g_list_free(children);
  return view;
}

void PumpFor(int ms) {
  bool done = false;
  g_timeout_add(guint(ms), [](gpointer d) { *static_cast<bool*>(d) = true; return G_SOURCE_REMOVE; }, &done);
  while (!done) {
    win::PumpMessages();
    g_main_context_iteration(nullptr, TRUE);
  }
}

// The program's own actions after the page's: keys before the page, Ctrl+P printing to the
// PDF, a context menu on the donor card. Answers how many failed.
int RunHostActions(Shell& shell, Handler& handler) {
  int failed = 0;
  GtkWidget* view = ViewOf(shell.top, 0);
  gtk_widget_grab_focus(view);
  gtk::SendKey(view, GDK_KEY_F6, GDK_SHIFT_MASK);
  gtk::SendKey(view, GDK_KEY_p, GDK_CONTROL_MASK);
  PumpFor(200);
  std::string keys;
  for (const std::string& k : handler.keysTaken) keys += (keys.empty() ? "" : ", ") + k;
  failed += Log(shell, "keys before the page: " + keys, handler.keysTaken.size() != 2);

  struct stat st{};
  bool printed = gtk::RunUntil([&] { return stat(pdfPath.c_str(), &st) == 0 && st.st_size > 0; }, 30000);
  failed += Log(shell, printed ? "Ctrl+P printed the page to " + pdfPath + " (" +
                                     std::to_string(st.st_size) + " bytes)"
                               : "Ctrl+P: FAIL no PDF", !printed);

  gtk::SendRightClick(view, 500, 30);
  bool shown = gtk::RunUntil([&] { return !handler.menus.empty(); }, 5000);
  failed += Log(shell, shown ? "context menu on #" + handler.menus[0] : "context menu: FAIL none",
                !shown || handler.menus[0] != "card (id copied)");
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = argc == 3 && std::strcmp(argv[1], "--screenshot") == 0 ? argv[2] : nullptr;
  automatic = screenshot != nullptr;
  win::Desktop desktop;
  if (!gtk::InstallDesktopBackEnd({BV_GTK_EXTENSION_DIR, BV_GTK_DEMO_PAGES, 20000})) {
    std::fprintf(stderr, "bridge_demo: no display\n");
    return 2;
  }
  if (screenshot) {
    std::string shot = screenshot;
    pdfPath = shot.substr(0, shot.rfind('.')) + ".pdf";
    std::remove(pdfPath.c_str());
    gtk::SetPrintToPdf(pdfPath);  // without it, Ctrl+P shows the print dialog
  }

  auto external = com::MakeObject<External>();
  Shell& shell = *external->shell;
  auto handler = com::MakeObject<Handler>(*external);
  win::WNDCLASS wc;
  wc.lpszClassName = "BridgeDemoFrame";
  wc.lpfnWndProc = [&](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
    if (m == kPrintMessage) {
      shell.left->ExecWB(web::OLECMDID_PRINT, automatic ? web::OLECMDEXECOPT_DONTPROMPTUSER
                                                        : web::OLECMDEXECOPT_PROMPTUSER,
                         nullptr, nullptr);
      return 0;
    }
    if (m == win::WM_TIMER && w == kTickTimer) {
      Variant args[] = {Variant(++shell.ticks)};
      CallScript(shell.right.get(), "tick", args, nullptr);
      return 0;
    }
    if (m == win::WM_DESTROY) win::PostQuitMessage(0);
    return win::DefWindowProc(h, m, w, l);
  };
  win::RegisterClass(wc);
  win::RECT frame{0, 0, 960, 520};
  win::AdjustWindowRectEx(frame, win::WS_OVERLAPPEDWINDOW, false, 0);
  shell.top = win::CreateWindowEx(0, "BridgeDemoFrame", "Bridge demo", win::WS_OVERLAPPEDWINDOW,
                                  20, 20, frame.Width(), frame.Height(), win::NullWindow);
  win::HWND leftBox = win::CreateWindowEx(0, "BridgeDemoFrame", "", win::WS_CHILD | win::WS_VISIBLE,
                                          0, 0, 600, 520, shell.top);
  win::HWND rightBox = win::CreateWindowEx(0, "BridgeDemoFrame", "", win::WS_CHILD | win::WS_VISIBLE,
                                           600, 0, 360, 520, shell.top);
  win::ShowWindow(shell.top, win::SW_SHOWNORMAL);
  shell.left = OpenPanel(leftBox, *handler, "left.html");
  shell.right = OpenPanel(rightBox, *handler, "right.html");
  if (!shell.left || !shell.right) return 3;
  win::SetTimer(shell.top, kTickTimer, 100);

  if (!screenshot) {
    win::MSG msg;
    while (win::GetMessage(msg) > 0) {
      win::TranslateMessage(msg);
      win::DispatchMessage(msg);
    }
    gtk::UninstallDesktopBackEnd();
    return 0;
  }
  Variant failures;
  std::string error;
  if (com::Failed(CallScript(shell.left.get(), "runAll", {}, &failures, &error))) {
    std::fprintf(stderr, "bridge_demo: runAll failed: %s\n", error.c_str());
    return 4;
  }
  int failed = failures.ToInt32() + RunHostActions(shell, *handler);
  PumpFor(500);
  if (!gtk::SaveWindowPng(GTK_WIDGET(gtk::DesktopWindowOf(shell.top)), screenshot)) {
    std::fprintf(stderr, "bridge_demo: cannot save %s\n", screenshot);
    return 5;
  }
  win::KillTimer(shell.top, kTickTimer);
  shell.left = nullptr;
  shell.right = nullptr;
  win::DestroyWindow(shell.top);
  gtk::UninstallDesktopBackEnd();
  return failed;
}
