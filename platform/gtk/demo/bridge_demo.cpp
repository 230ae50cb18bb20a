// A small demonstration of the desktop back end (not the product): one window with two
// pages. The left page calls the program in every way the bridge offers; the right page is
// called by the program from a timer, also while a modal dialog is up, and by the left page
// through the program. `--screenshot FILE` runs every action, saves the window and exits with
// the number of actions that failed.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/object.h"
#include "gtk/bridge_host.h"
#include "gtk/loop.h"
#include "gtk/web_panel.h"

namespace {

using com::Variant;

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
  GtkWidget* window = nullptr;
  gtk::WebPanel* left = nullptr;
  gtk::WebPanel* right = nullptr;
  int ticks = 0;

  std::string Title() { return gtk_window_get_title(GTK_WINDOW(window)); }
  void SetTitle(const std::string& t) { gtk_window_set_title(GTK_WINDOW(window), t.c_str()); }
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
  Variant AskBack(std::int32_t x) { return CallPage(*left, "inner", Variant(x)); }
  Variant CallOther(const std::string& text) { return CallPage(*right, "receive", Variant(text)); }
  // A modal dialog while the page that opened it waits; the tick timer keeps running.
  std::string Modal(std::int32_t ms) {
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window), GTK_DIALOG_MODAL,
                                               GTK_MESSAGE_INFO, GTK_BUTTONS_OK,
                                               "A modal dialog opened by the left page");
    g_timeout_add(static_cast<guint>(ms), [](gpointer d) {
      gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
      return G_SOURCE_REMOVE;
    }, dialog);
    int before = ticks;
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    int during = ticks - before;
    return during > 0 ? "dialog closed; the other page ticked " + std::to_string(during) + " times"
                      : "FAIL: the other page stood still";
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
        .Method("Modal", &Shell::Modal)
        .Done();
    return table;
  }

 private:
  static Variant CallPage(gtk::WebPanel& panel, const char* fn, Variant arg) {
    Variant args[] = {std::move(arg)};
    Variant result;
    com::ExcepInfo ex;
    com::HRESULT hr = panel.CallFunction(fn, args, &result, &ex);
    if (com::Failed(hr)) throw com::ComError(hr, "Shell", ex.description);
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

bool Open(gtk::WebPanel& panel, const std::string& file, com::IDispatch* external) {
  panel.SetExternal(external);
  panel.Navigate("file://" + std::string(BV_GTK_DEMO_PAGES) + "/" + file);
  if (panel.WaitLoaded(15000)) return true;
  std::fprintf(stderr, "bridge_demo: %s\n", panel.LoadError().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = argc == 3 && std::strcmp(argv[1], "--screenshot") == 0 ? argv[2] : nullptr;
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bridge_demo: no display\n");
    return 2;
  }
  gtk::BridgeHost host({BV_GTK_EXTENSION_DIR, BV_GTK_DEMO_PAGES, 20000});
  auto external = com::MakeObject<External>();
  Shell& shell = *external->shell;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bridge demo");
  gtk_window_set_default_size(GTK_WINDOW(window), 960, 520);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* paned = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_container_add(GTK_CONTAINER(window), paned);
  GtkWidget* leftBox = gtk_frame_new(nullptr);
  GtkWidget* rightBox = gtk_frame_new(nullptr);
  gtk_paned_pack1(GTK_PANED(paned), leftBox, TRUE, FALSE);
  gtk_paned_pack2(GTK_PANED(paned), rightBox, TRUE, FALSE);
  gtk_paned_set_position(GTK_PANED(paned), 600);
  gtk_widget_show_all(window);

  gtk::WebPanel left(host, leftBox), right(host, rightBox);
  shell.window = window;
  shell.left = &left;
  shell.right = &right;
  if (!Open(left, "left.html", external.get()) || !Open(right, "right.html", external.get()))
    return 3;

  g_timeout_add(100, [](gpointer d) -> gboolean {
    Shell& s = *static_cast<Shell*>(d);
    Variant args[] = {Variant(++s.ticks)};
    s.right->CallFunction("tick", args, nullptr);
    return G_SOURCE_CONTINUE;
  }, &shell);

  if (!screenshot) {
    gtk_main();
    return 0;
  }
  Variant failures;
  com::ExcepInfo ex;
  if (com::Failed(left.CallFunction("runAll", {}, &failures, &ex))) {
    std::fprintf(stderr, "bridge_demo: runAll failed: %s\n", ex.description.c_str());
    return 4;
  }
  bool painted = false;
  g_timeout_add(500, [](gpointer d) { *static_cast<bool*>(d) = true; return G_SOURCE_REMOVE; },
                &painted);
  gtk::RunUntil([&] { return painted; }, 2000);
  if (!gtk::SaveWindowPng(window, screenshot)) {
    std::fprintf(stderr, "bridge_demo: cannot save %s\n", screenshot);
    return 5;
  }
  return failures.ToInt32();
}
