// The host program on the desktop back end, as a process on a private Xvfb display: it opens
// the shell window, the test provider sends it home and its start page loads into the main
// page, the run ends itself when QUORVANE_RUN_SECONDS is over, with exit code 0. The shell
// window is saved as the artefact quorvane-shell.png, and in the slate theme as
// quorvane-shell-slate.png. Quitting by the close box or SIGTERM, idle, while the main page
// never loads or while a modal dialog is open, ends the program within two seconds without a
// stale socket.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/x_desktop.h"

namespace quorvane::testing {
namespace {

constexpr const char* kStartPage = "res://providerui.dll/HTML/startpage.htm";

// The top-level X window titled `title` (there is no window manager on the display, so
// top-level windows are the root's children); 0 when there is none.
::Window FindTopLevel(const std::string& title) {
  // A window the program closes while it is listed is skipped, not an error that ends the test.
  const testing_support::desktop::IgnoredXErrors ignored;
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  ::Window root = DefaultRootWindow(x), parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(x, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    char* name = nullptr;
    if (XFetchName(x, children[i], &name) && name) {
      if (title == name) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

// What the window shows, or null.
GdkPixbuf* Capture(::Window window) {
  GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), window);
  if (!foreign) return nullptr;
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(foreign, 0, 0, gdk_window_get_width(foreign),
                                               gdk_window_get_height(foreign));
  g_object_unref(foreign);
  return shot;
}

// Whether any pixel has the colour: the start page's background shows through the shell.
bool Shows(GdkPixbuf* shot, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      if (p[0] == r && p[1] == g && p[2] == b) return true;
    }
  return false;
}

class DesktopProgram : public ProgramTest {
 protected:
  bool WaitForTrace(const std::string& line, std::chrono::milliseconds limit) const {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      if (ReadText(trace()).find(line) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  fs::path trace() const { return home / "trace.txt"; }
};

TEST_F(DesktopProgram, OpensTheShellOnItsStartPageAndEndsByItself) {
  HostProcess host(home, "desktop", "12", true, {"QUORVANE_TRACE_FILE=" + trace().string()});
  ASSERT_TRUE(WaitForTrace("QUORVANE:PAGE:Load complete '" + std::string(kStartPage) + "'", 20s))
      << ReadText(trace()) << host.Stderr();
  const std::string run = ReadText(trace());
  EXPECT_NE(run.find("QUORVANE:SHELL:Shell started"), std::string::npos);
  EXPECT_NE(run.find("QUORVANE:PAGE:Document complete '" + std::string(kStartPage) + "'"), std::string::npos);
  EXPECT_EQ(run.find("Shell creation failed"), std::string::npos);

  // The page has painted once the loop has had a moment after the load.
  std::this_thread::sleep_for(1s);
  const ::Window shell = FindTopLevel("Benivo");
  ASSERT_NE(shell, 0u) << "no shell window titled Benivo on the display";
  GdkPixbuf* shot = Capture(shell);
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(Shows(shot, 0xf4, 0xf7, 0xfb)) << "the start page's background is not on screen";
  // The toolbar, borders and status bar are the UI library's pages in the default theme.
  EXPECT_TRUE(Shows(shot, 0x59, 0x72, 0xb7)) << "the shell's themed panes are not on screen";
  const std::string artefact = std::string(QUORVANE_ARTEFACTS) + "/quorvane-shell.png";
  EXPECT_TRUE(gdk_pixbuf_save(shot, artefact.c_str(), "png", nullptr, nullptr)) << artefact;
  g_object_unref(shot);

  EXPECT_EQ(host.WaitExit(20s), 0) << host.Stderr();
  EXPECT_NE(ReadText(trace()).find("QUORVANE:APP:Process terminating"), std::string::npos);
}

// The provider sets the theme "slate" as the shell starts: every themed pane reloads in it.
TEST_F(DesktopProgram, TheShellShowsAnotherThemeInEveryPane) {
  HostProcess host(home, "desktop-slate", "12", true,
                   {"QUORVANE_TRACE_FILE=" + trace().string(), "QVTEST_THEME=slate"});
  ASSERT_TRUE(WaitForTrace("QUORVANE:PAGE:Load complete '" + std::string(kStartPage) + "'", 20s))
      << ReadText(trace()) << host.Stderr();
  std::this_thread::sleep_for(2s);  // the panes reload in the new theme
  const ::Window shell = FindTopLevel("Benivo");
  ASSERT_NE(shell, 0u) << "no shell window titled Benivo on the display";
  GdkPixbuf* shot = Capture(shell);
  ASSERT_NE(shot, nullptr);
  // The slate theme's bars and borders, and nothing left in the default theme's blue.
  EXPECT_TRUE(Shows(shot, 0x4a, 0x6b, 0x5a)) << "the slate theme's panes are not on screen";
  EXPECT_FALSE(Shows(shot, 0x59, 0x72, 0xb7)) << "the default theme's blue is still on screen";
  const std::string artefact = std::string(QUORVANE_ARTEFACTS) + "/quorvane-shell-slate.png";
  EXPECT_TRUE(gdk_pixbuf_save(shot, artefact.c_str(), "png", nullptr, nullptr)) << artefact;
  g_object_unref(shot);
  EXPECT_EQ(host.WaitExit(20s), 0) << host.Stderr();
}

// A web server that takes the connection and never answers: a page from it never loads.
class SilentServer {
 public:
  SilentServer() {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listen_, 8) == 0 &&
        getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~SilentServer() { close(listen_); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/never"; }

 private:
  int listen_ = -1, port_ = 0;
};

// Quitting, timed, in each state: the close box or SIGTERM, on an idle start page, while the
// main page never finishes loading, or while a modal dialog is open over the shell; the
// program ends within two seconds every time, with exit code 0 and no socket of its session
// left behind.
TEST_F(DesktopProgram, QuittingEndsTheProgramWithinTwoSecondsInEveryState) {
  SilentServer silent;
  enum class State { Idle, PageNeverLoads, ModalDialog };
  struct Case {
    const char* name;
    State state;
    bool closeBox;
  } cases[] = {{"close box, idle", State::Idle, true},
               {"SIGTERM, idle", State::Idle, false},
               {"close box, page never loads", State::PageNeverLoads, true},
               {"SIGTERM, page never loads", State::PageNeverLoads, false},
               {"close box, modal dialog open", State::ModalDialog, true},
               {"SIGTERM, modal dialog open", State::ModalDialog, false}};
  for (const Case& c : cases) {
    fs::remove(trace());
    std::vector<std::string> env{"QUORVANE_TRACE_FILE=" + trace().string()};
    if (c.state == State::PageNeverLoads) env.push_back("QVTEST_START_URL=" + silent.Url());
    if (c.state == State::ModalDialog) env.push_back("QVTEST_START_DIALOG=1");
    HostProcess host(home, "quit", "0", true, env);
    const std::string loading = c.state == State::PageNeverLoads
                                    ? "QUORVANE:PAGE:Preparing to load '" + silent.Url() + "'"
                                : c.state == State::ModalDialog ? "QUORVANE:PAGE:Load complete 'res://providerui.dll/HTML/question.htm'"
                                                                : "QUORVANE:PAGE:Load complete '" + std::string(kStartPage) + "'";
    ASSERT_TRUE(WaitForTrace(loading, 20s)) << c.name << "\n" << ReadText(trace()) << host.Stderr();
    ::Window shell = 0;
    for (auto end = std::chrono::steady_clock::now() + 10s; !shell && std::chrono::steady_clock::now() < end;)
      if (!(shell = FindTopLevel("Benivo"))) std::this_thread::sleep_for(100ms);
    ASSERT_NE(shell, 0u) << c.name;
    if (c.state == State::ModalDialog) {
      ::Window question = 0;
      for (auto end = std::chrono::steady_clock::now() + 10s; !question && std::chrono::steady_clock::now() < end;)
        if (!(question = FindTopLevel("Question"))) std::this_thread::sleep_for(100ms);
      ASSERT_NE(question, 0u) << c.name << ": the dialog is not on the display";
    }
    std::this_thread::sleep_for(500ms);
    const auto asked = std::chrono::steady_clock::now();
    if (c.closeBox) testing_support::desktop::PressCloseBox(shell);
    else host.Signal(SIGTERM);
    EXPECT_EQ(host.WaitExit(10s), 0) << c.name << "\n" << ReadText(trace());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s) << c.name;
    EXPECT_NE(ReadText(trace()).find("QUORVANE:APP:Exit message loop pending..."), std::string::npos) << c.name;
    EXPECT_EQ(LeftInRuntime(home / "runtime"), "") << c.name;
  }
}

}  // namespace
}  // namespace quorvane::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new gtk::testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
