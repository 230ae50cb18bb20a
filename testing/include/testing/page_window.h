// A page of a page-hosted control in a real window of its own, for the desktop tests of the
// controls under a private Xvfb: the desktop back end installed, a top-level window with a
// browser control whose window.external creates the page's controls by ProgID, the page
// navigated to and waited for, and the web view found among the toplevels (for pictures and
// synthetic input). One a suite: SetUpTestSuite opens it, TearDownTestSuite closes it. Also the
// text of a printed PDF as pdftotext reads it. Header-only; the including target links the
// GTK layer and WebKitGTK.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "com/variant.h"
#include "documents/process.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "testing/find_widget.h"
#include "testing/page_external.h"
#include "web/browser.h"
#include "web/engine.h"
#include "win/desktop.h"
#include "win/window.h"

namespace testing_support {

inline std::string ReadWholeFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text of `pdf` laid out as printed (pdftotext -layout, written to `text`), or nothing when
// pdftotext is not installed.
inline std::optional<std::string> PdfText(const std::filesystem::path& pdf, const std::filesystem::path& text) {
  const auto tool = documents::FindProgram("pdftotext");
  if (!tool) return std::nullopt;
  documents::RunProgram({*tool, "-layout", pdf.string(), text.string()}, std::chrono::seconds(30));
  return ReadWholeFile(text);
}

// Runs the main loop for `ms` milliseconds (the page paints and answers meanwhile).
inline void PumpFor(int ms) {
  bool done = false;
  g_timeout_add(ms, [](gpointer d) { *static_cast<bool*>(d) = true; return G_SOURCE_REMOVE; }, &done);
  gtk::RunUntil([&] { return done; }, ms + 1000);
}

class PageWindow {
 public:
  // The window of class `className` (registered here) at (20, 20) of `width` x `height`, the page
  // at `url`, and the loop run until `ready` answers true (20 s at most; `describe` says what
  // the page shows when it does not). Fails the test when any step fails.
  void Open(const char* className, const char* title, int width, int height, const std::string& url,
            const std::function<bool()>& ready, const std::function<std::string()>& describe = {}) {
    desktop_ = std::make_unique<win::Desktop>();
    ASSERT_TRUE(gtk::InstallDesktopBackEnd());
    win::WNDCLASS wc;
    wc.lpszClassName = className;
    wc.lpfnWndProc = win::DefWindowProc;
    win::RegisterClass(wc);
    top_ = win::CreateWindowEx(0, className, title, win::WS_OVERLAPPEDWINDOW, 20, 20, width, height, win::NullWindow);
    win::ShowWindow(top_, win::SW_SHOWNORMAL);
    ASSERT_EQ(web::CreateBrowserControl(top_, "", browser_), com::S_OK);
    handler_ = com::MakeObject<CreatingExternalHandler>();
    browser_->SetExternalUIHandler(handler_.get());
    ASSERT_EQ(browser_->Navigate2(com::Variant(url), com::Variant::Missing(), com::Variant::Missing(),
                                  com::Variant::Missing(), com::Variant::Missing()),
              com::S_OK);
    ASSERT_TRUE(gtk::RunUntil(ready, 20000)) << (describe ? describe() : std::string());
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !view_; l = l->next)
      if (gtk_widget_get_visible(GTK_WIDGET(l->data)))
        view_ = FindWidget(GTK_WIDGET(l->data), [](GtkWidget* w) { return WEBKIT_IS_WEB_VIEW(w); }),
        window_ = GTK_WIDGET(l->data);
    g_list_free(all);
    ASSERT_NE(view_, nullptr);
  }
  void Close() {
    browser_ = nullptr;
    handler_ = nullptr;
    if (win::IsWindow(top_)) win::DestroyWindow(top_);
    gtk::UninstallDesktopBackEnd();
    desktop_.reset();
  }

  // The page function's answer (Empty when the call failed).
  template <class... A>
  com::Variant Call(const std::string& name, A&&... args) const {
    return CallPage(browser_, name, std::forward<A>(args)...);
  }
  GtkWidget* view() const { return view_; }      // the web view: input goes here
  GtkWidget* window() const { return window_; }  // its toplevel: pictures are taken of it

 private:
  std::unique_ptr<win::Desktop> desktop_;
  win::HWND top_{};
  com::ComPtr<web::IWebBrowser2> browser_;
  com::ComPtr<CreatingExternalHandler> handler_;
  GtkWidget* view_ = nullptr;
  GtkWidget* window_ = nullptr;
};

}  // namespace testing_support
