// The library's shell pages on the desktop back end under a private Xvfb, in two themes: the
// toolbar and the task menu load from res: with a host double as window.external whose cache
// folder is the install tree's, link the theme's style sheet from there, and the task menu
// draws a menu with a hostile title as text; a widget panel shows the list view its content
// names; the print preview lays a page out on paper. Each is saved as a picture for review.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "preview_window.h"
#include "com/late.h"
#include "com/registry.h"
#include "fixture.h"
#include "testing/find_widget.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "gtk/web_panel.h"
#include "WidgetPanel.h"
#include "qvapui/qvapui.h"
#include "web/resources.h"
#include "web/browser.h"
#include "web/engine.h"
#include "web/ui_handler_defaults.h"
#include "win/desktop.h"
#include "win/window.h"

namespace qvapui::test {
namespace {

using com::Variant;

// Shell: the theme, an open shell (the toolbar builds itself only in one), and the trace and
// status line, which go nowhere.
class ShellDouble final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<ShellDouble>("ShellDouble")
        .Get("Theme", &ShellDouble::Theme).Get("IsOpen", &ShellDouble::IsOpen)
        .Method("Trace", &ShellDouble::Trace).Method("SetStatusText", &ShellDouble::SetStatusText).Done();
    return table;
  }
  std::string Theme() const { return theme; }
  bool IsOpen() const { return true; }
  void Trace(const Variant&, const Variant&) {}
  void SetStatusText(const Variant&, const Variant&) {}
  std::string theme = "default";
};

class AppDouble final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<AppDouble>("AppDouble")
        .Get("CacheDir", &AppDouble::CacheDir).Get("Shell", &AppDouble::Shell)
        .Method("CreateObject", &AppDouble::CreateObject).Done();
    return table;
  }
  std::string CacheDir() const { return std::string(BV_QVAPUI_APP_DIR) + "/Cache"; }
  com::ComPtr<ShellDouble> Shell() const { return shell; }
  com::ComPtr<com::IDispatch> CreateObject(const std::string& progId) {
    return com::ClassRegistry::Instance().CreateObject(progId);
  }
  com::ComPtr<ShellDouble> shell = com::MakeObject<ShellDouble>();
};

class Handler final : public web::UIHandlerDefaults {
 public:
  com::HRESULT GetExternal(com::ComPtr<com::IDispatch>& out) override {
    out = app;
    return com::S_OK;
  }
  com::ComPtr<AppDouble> app = com::MakeObject<AppDouble>();
};

class ShellPagesDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk::InstallDesktopBackEnd());
    RegisterLibraryOnce();
    std::filesystem::create_directories(BV_QVAPUI_ARTEFACTS);
    win::WNDCLASS wc;
    wc.lpszClassName = "QvapuiShellPageTest";
    wc.lpfnWndProc = win::DefWindowProc;
    win::RegisterClass(wc);
  }
  void TearDown() override { gtk::UninstallDesktopBackEnd(); }

  // Opens the page in a window of the given size with the theme; false when it does not load
  // within `limitMs`.
  bool Open(const std::string& url, const std::string& theme, int width, int height, int limitMs = 20000) {
    Close();
    top_ = win::CreateWindowEx(0, "QvapuiShellPageTest", "Shell page", win::WS_OVERLAPPEDWINDOW, 40, 40, width, height,
                               win::NullWindow);
    win::ShowWindow(top_, win::SW_SHOWNORMAL);
    if (web::CreateBrowserControl(top_, "", browser_) != com::S_OK) return false;
    handler_ = com::MakeObject<Handler>();
    handler_->app->shell->theme = theme;
    browser_->SetExternalUIHandler(handler_.get());
    if (browser_->Navigate2(Variant(url), Variant::Missing(), Variant::Missing(), Variant::Missing(),
                            Variant::Missing()) != com::S_OK)
      return false;
    // Loaded once the library's and the theme's style sheets are both in and the page's load
    // handlers have run (they call the program, which answers from this loop).
    return gtk::RunUntil(
        [&] {
          return Eval("String(document.readyState === 'complete' && document.styleSheets.length >= 2 &&"
                      " performance.timing.loadEventEnd > 0)") == "true";
        },
        limitMs);
  }
  void Close() {
    browser_ = nullptr;
    if (win::IsWindow(top_)) win::DestroyWindow(top_);
    top_ = {};
  }
  com::ComPtr<com::IDispatch> Script() {
    com::ComPtr<com::IDispatch> doc, script;
    if (browser_->GetDocument(doc) != com::S_OK || !doc) return {};
    com::ComPtr<web::IHTMLDocument> html = doc.As<web::IHTMLDocument>();
    if (!html || html->GetScript(script) != com::S_OK) return {};
    return script;
  }
  // The value of a page expression (the page's global eval), as text; empty on failure.
  std::string Eval(const std::string& expression) {
    try {
      com::ComPtr<com::IDispatch> script = Script();
      if (!script) return {};
      return com::Call(script, "eval", expression).ToDisplayString();
    } catch (const com::ComError&) {
      return {};
    }
  }
  void Save(const std::string& name) {
    gtk::RunUntil([] { return false; }, 500);  // let the page paint
    gtk::SaveWindowPng(GTK_WIDGET(gtk::DesktopWindowOf(top_)), std::string(BV_QVAPUI_ARTEFACTS) + "/" + name);
  }

  win::Desktop desktop_;
  win::HWND top_{};
  com::ComPtr<web::IWebBrowser2> browser_;
  com::ComPtr<Handler> handler_;
};

TEST_F(ShellPagesDesktopTest, TheToolbarAndTaskMenuShowInTwoThemes) {
  for (const char* theme : {"default", "slate"}) {
    ASSERT_TRUE(Open("res://qvapui.dll/toolbar", theme, 760, 70)) << theme;
    EXPECT_EQ(Eval("typeof qvml__WalkFocus"), "function") << theme;  // the shared keyboard walk is loaded
    const std::string sheet = Eval("Array.prototype.map.call(document.querySelectorAll('link'), function (l) { return l.href; }).join(' ')");
    EXPECT_NE(sheet.find(std::string("/Cache/UI/Themes/") + theme + "/theme.css"), std::string::npos) << sheet;
    // The theme's colour of the toolbar reached the page.
    const std::string colour = Eval("getComputedStyle(document.querySelector('.toolbar')).backgroundColor");
    EXPECT_EQ(colour, std::string(theme) == "slate" ? "rgb(74, 107, 90)" : "rgb(89, 114, 183)") << theme;
    // Every picture the bar shows is drawn: the library's and the theme's.
    EXPECT_TRUE(gtk::RunUntil([&] {
      return Eval("String(Array.prototype.every.call(document.querySelectorAll('#tools img'), function (i) {"
                  " return i.offsetWidth === 0 || (i.complete && i.naturalWidth > 0); }))") == "true";
    }, 5000)) << theme;
    EXPECT_EQ(Eval("document.getElementById('button0img').src.replace(/.*\\//, '')"), "back-disabled.gif") << theme;
    EXPECT_EQ(Eval("String(document.getElementById('button0img').naturalWidth)"), "24") << theme;
    Save(std::string("toolbar-") + theme + ".png");

    ASSERT_TRUE(Open("res://qvapui.dll/statusbar", theme, 760, 60)) << theme;
    Eval("document.getElementById('updates').style.display = ''; IsConnected(true); SetStatusText('Ready'); 'ok'");
    EXPECT_TRUE(gtk::RunUntil([&] {
      return Eval("String(document.getElementById('updateimage').complete && document.getElementById('updateimage').naturalWidth)") == "15";
    }, 5000)) << theme;
    Save(std::string("statusbar-") + theme + ".png");

    ASSERT_TRUE(Open("res://qvapui.dll/userpanel", theme, 260, 420)) << theme;
    Eval("InitImages(); SetUserContents('HelpContents', '<h3>Gift aid</h3><p>Gift aid adds to a donor\\'s gifts.</p>');"
         "highlightWord(document.getElementById('HelpContents'), 'gift'); 'ok'");
    EXPECT_EQ(Eval("String(document.querySelectorAll('#HelpContents .help-search-term').length)"), "3") << theme;
    EXPECT_TRUE(gtk::RunUntil([&] {
      return Eval("String(document.getElementById('HelpOptionsArrow').naturalWidth)") == "13";
    }, 5000)) << theme;
    Save(std::string("userpanel-") + theme + ".png");

    ASSERT_TRUE(Open("res://qvapui.dll/taskmenu", theme, 200, 300)) << theme;
    EXPECT_EQ(Eval("typeof qvml__WalkFocus"), "function") << theme;  // the shared keyboard walk is loaded
    Eval("BEGIN_TASKMENU(0); BEGIN_TASKMENU_SECTION('Donors & <b>friends</b>', false, '');"
         "TASKMENU_LINK('Add a donor', 'quorvane://donors/new', '', false);"
         "TASKMENU_LINK('<img src=x onerror=alert(1)>', 'quorvane://donors/list', '', true);"
         "END_TASKMENU_SECTION(); END_TASKMENU(false); 'done'");
    EXPECT_EQ(Eval("String(document.getElementById('taskmenumiddle').textContent.indexOf('Donors & <b>friends</b>') >= 0)"), "true");
    EXPECT_EQ(Eval("String(document.querySelectorAll('#taskmenumiddle img').length)"), "0");
    // The menu goes into the scrolling division of the middle class.
    EXPECT_EQ(Eval("var m = document.getElementById('taskmenumiddle'); m.className + ' ' + getComputedStyle(m).overflowY"),
              "taskmenu-middle auto") << theme;
    Save(std::string("taskmenu-") + theme + ".png");
  }
  Close();
}

// A widget panel whose content names the list view shows that control. The host page names it
// from its own load script, as a widget's page does; the page loads promptly although its
// controls call into it while it is still answering the program (answers that come out of
// order wait for their request).
TEST_F(ShellPagesDesktopTest, AWidgetPanelShowsTheControlItsContentNames) {
  web::ResourceRegistry::Global().Register(
      "qvapuitest.dll", "widgethost",
      "<!DOCTYPE html><html><head><script src=\"res://qvapui.dll/pagecontrol.js\"></script>"
      "<script src=\"res://qvapui.dll/controls.js\"></script><link rel=\"stylesheet\" href=\"res://qvapui.dll/css\">"
      "<link rel=\"stylesheet\" href=\"res://qvapui.dll/controls.css\"></head>"
      "<body style=\"margin:8px\"><p>Donors this week</p>"
      "<bv-widgetpanel id=\"W1\" style=\"width:300px; height:120px; border:1px solid #999\"></bv-widgetpanel>"
      "<script>window.addEventListener('load', function () { W1.Content = 'QUORVANE.Listview.1'; });</script>"
      "</body></html>");
  ASSERT_TRUE(Open("res://qvapuitest.dll/widgethost", "default", 340, 200, 5000));
  com::ComPtr<com::IDispatch> panelDisp = com::Call(Script(), "eval", std::string("W1")).ToDispatch();
  auto* panel = dynamic_cast<WidgetPanel*>(panelDisp.get());
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(gtk::RunUntil([&] { return panel->Control() && panel->Control()->Attached(); }, 5000));
  win::RECT r;
  win::GetWindowRect(panel->PanelWindow(), r);
  EXPECT_EQ(r.Width(), 300);  // over the element (its box includes its border)
  EXPECT_EQ(r.Height(), 120);
  com::ComPtr<com::IDispatch> list(panel->Control().get());
  for (const char* item : {"Ada Lovelace", "Grace Hopper", "Mary Somerville"})
    EXPECT_GE(com::Call(list, "InsertItem", 99, std::string(item)).ToInt32(), 0) << item;
  // The inset shows the control's element with its items.
  com::ComPtr<com::IDispatch> doc, script;
  ASSERT_EQ(panel->Browser()->GetDocument(doc), com::S_OK);
  com::ComPtr<web::IHTMLDocument> html = doc.As<web::IHTMLDocument>();
  ASSERT_TRUE(html && html->GetScript(script) == com::S_OK && script);
  EXPECT_TRUE(gtk::RunUntil([&] {
    try {
      return com::Call(script, "eval", std::string("document.getElementById('Control').textContent")).ToString() ==
             "Ada LovelaceGrace HopperMary Somerville";
    } catch (const com::ComError&) {
      return false;
    }
  }, 5000));
  Save("widgetpanel-control.png");
  Close();
}

// "mshtml:" content in a desktop view: the view has no document before its first page, so the
// text shows once the panel's inset page has loaded (it used to stay a blank panel).
TEST_F(ShellPagesDesktopTest, AWidgetPanelShowsItsInlineMarkup) {
  web::ResourceRegistry::Global().Register(
      "qvapuitest.dll", "widgetinline",
      "<!DOCTYPE html><html><head><script src=\"res://qvapui.dll/pagecontrol.js\"></script>"
      "<script src=\"res://qvapui.dll/controls.js\"></script><link rel=\"stylesheet\" href=\"res://qvapui.dll/css\">"
      "<link rel=\"stylesheet\" href=\"res://qvapui.dll/controls.css\"></head><body style=\"margin:8px\">"
      "<bv-widgetpanel id=\"W1\" style=\"width:300px; height:80px\"></bv-widgetpanel>"
      "<script>window.addEventListener('load', function () { W1.Content = 'MSHTML:<b>Total gifts: 12</b>'; });</script>"
      "</body></html>");
  ASSERT_TRUE(Open("res://qvapuitest.dll/widgetinline", "default", 340, 140, 5000));
  com::ComPtr<com::IDispatch> panelDisp = com::Call(Script(), "eval", std::string("W1")).ToDispatch();
  auto* panel = dynamic_cast<WidgetPanel*>(panelDisp.get());
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(gtk::RunUntil([&] { return bool(panel->Browser()); }, 5000));
  EXPECT_TRUE(gtk::RunUntil([&] {
    com::ComPtr<com::IDispatch> doc, script;
    if (panel->Browser()->GetDocument(doc) != com::S_OK || !doc) return false;
    com::ComPtr<web::IHTMLDocument> html = doc.As<web::IHTMLDocument>();
    if (!html || html->GetScript(script) != com::S_OK || !script) return false;
    try {
      return com::Call(script, "eval", std::string("document.body.innerHTML")).ToString() == "<b>Total gifts: 12</b>";
    } catch (const com::ComError&) {
      return false;
    }
  }, 5000));
  Save("widgetpanel-inline.png");
  Close();
}

// The print preview of a page: the library's template in the preview window, the document on
// paper pages with the header and footer its title names (the browser panel puts them there),
// and the print size, orientation, headers, page bar and page view working on those pages.
struct PreviewRun {
  std::vector<std::pair<std::string, std::string>> seen;  // what was asked of the template, what it said
  bool found = false;
  std::string picture;
};

// A script's result in the preview's page, as text ("" when it failed).
std::string PreviewEval(GtkWidget* page, const std::string& script) {
  struct Answer {
    bool done = false;
    std::string text;
  } answer;
  webkit_web_view_evaluate_javascript(
      WEBKIT_WEB_VIEW(page), script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer d) {
        auto* a = static_cast<Answer*>(d);
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
          gchar* text = jsc_value_to_string(value);
          a->text = text ? text : "";
          g_free(text);
          g_object_unref(value);
        }
        a->done = true;
      },
      &answer);
  gtk::RunUntil([&] { return answer.done; }, 5000);
  return answer.text;
}


using gtk::testing::PreviewWindow;

// While the preview is up: every step of `steps` run in the template, its answer kept, the
// window kept as `picture`, then Close pressed.
gboolean DrivePreview(gpointer d) {
  auto* run = static_cast<std::pair<PreviewRun*, const std::vector<std::string>*>*>(d);
  GtkWidget* window = PreviewWindow();
  GtkWidget* page = window ? testing_support::FindNamedWidget(window, "preview-page") : nullptr;
  if (!page) return G_SOURCE_CONTINUE;
  run->first->found = true;
  gtk::RunUntil([&] {
    return PreviewEval(page, "String(document.querySelectorAll('.page').length > 0 && "
                             "document.getElementById('print').naturalWidth)") == "35";
  }, 10000);
  for (const std::string& step : *run->second) run->first->seen.emplace_back(step, PreviewEval(page, step));
  gtk::RunUntil([] { return false; }, 500);
  gtk::SaveWindowPng(window, std::string(BV_QVAPUI_ARTEFACTS) + "/" + run->first->picture);
  PreviewEval(page, "document.getElementById('close').click(); 'closed'");
  return G_SOURCE_REMOVE;
}

TEST_F(ShellPagesDesktopTest, ThePrintPreviewLaysThePageOutWithTheHeaderAndFooterOfItsTitle) {
  struct Case {
    const char* title;
    std::vector<std::string> steps;
    std::vector<std::string> answers;
    const char* picture;
  };
  const std::string pages = "String(document.querySelectorAll('.page').length) + ' ' + "
                            "document.getElementById('pagetotal').textContent";
  const std::string texts = "Array.prototype.map.call(document.querySelectorAll('#page1 .header, #page1 .footer'),"
                            " function (e) { return e.className + '=' + e.textContent; }).join('|')";
  const std::vector<Case> cases = {
      {"preview_footer=Gift%20Report%20%26%20More; preview_header=Friends of the Park&bPage &p of &P",
       {texts, pages,
        // A larger print size makes more pages; a custom size that is no number is refused.
        "var s = document.getElementById('printsize'); s.value = '200'; s.onchange(); " + pages,
        "s.value = 'custom'; s.onchange(); var c = document.getElementById('customsize'); c.value = 'abc'; c.onchange();"
        " document.getElementById('message').textContent + ' ' + document.getElementById('pagetotal').textContent",
        "c.value = '50'; c.onchange(); document.getElementById('message').textContent + '|' + " + pages,
        "s.value = '200'; s.onchange(); document.getElementById('next').click(); document.getElementById('pagenumber').value",
        "document.getElementById('pagenumber').value = '99'; document.getElementById('pagenumber').onchange();"
        " document.getElementById('message').textContent + ' ' + document.getElementById('pagenumber').value",
        // Landscape turns the sheets; headers and footers go off and on.
        "document.getElementById('landscape').click(); var p = document.getElementById('page1');"
        " String(p.offsetWidth > p.offsetHeight)",
        "document.getElementById('headers').click(); String(document.querySelectorAll('.header, .footer').length)",
        "document.getElementById('headers').click(); var v = document.getElementById('pageview'); v.value = '2'; v.onchange();"
        " String(document.getElementById('page2').getBoundingClientRect().top ==="
        " document.getElementById('page1').getBoundingClientRect().top)",
        "String(document.querySelectorAll('#page1 .margins').length + document.querySelectorAll('#page1 .handle').length)"},
       {"header left=Friends of the Park|header right=Page 1 of 3|footer left=Gift Report & More", "3 of 3",
        "6 of 6", "The print size is a whole percentage from 10 to 999. of 3", "|2 of 2", "2",
        "Type a page number from 1 to 6. 2", "true", "0", "true", "5"},
       "printpreview.png"},
      // A title without the two parts prints no header and no footer.
      {"Donor Report", {texts, pages}, {"", "3 of 3"}, "printpreview-plain.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    web::ResourceRegistry::Global().Register(
        "qvapuitest.dll", "tallpage",
        std::string("<!DOCTYPE html><html><head><title>") + std::regex_replace(std::string(c.title), std::regex("&"), "&amp;") +
            "</title><link rel=\"stylesheet\" href=\"res://qvapui.dll/css\">"
            "<link rel=\"stylesheet\" href=\"res://qvapui.dll/controls.css\"></head>"
        "<body style=\"margin:0\"><div style=\"width:700px; height:2400px; "
        "background: linear-gradient(#3c6e9e, #e0a030)\">Three pages of a report</div></body></html>");
    ASSERT_TRUE(Open("res://qvapuitest.dll/tallpage", "default", 720, 500, 5000));
    // The page's width: shrunk to fit, 700 pixels on the 672 a Letter page prints across.
    PreviewRun run;
    run.picture = c.picture;
    std::pair<PreviewRun*, const std::vector<std::string>*> driving{&run, &c.steps};
    guint timer = g_timeout_add(200, DrivePreview, &driving);
    auto target = browser_.As<web::IOleCommandTarget>();
    ASSERT_TRUE(target);
    Variant templ{std::string("res://qvapui.dll/printpreview")};
    EXPECT_EQ(target->Exec(&web::CGID_MSHTML, web::IDM_PRINTPREVIEW, web::OLECMDEXECOPT_PROMPTUSER, &templ, nullptr),
              com::S_OK);
    if (!run.found) g_source_remove(timer);
    ASSERT_TRUE(run.found) << "no print preview page";
    EXPECT_EQ(PreviewWindow(), nullptr);
    ASSERT_EQ(run.seen.size(), c.answers.size());
    for (std::size_t i = 0; i < c.answers.size(); ++i) EXPECT_EQ(run.seen[i].second, c.answers[i]) << run.seen[i].first;
  }
  Close();
}

}  // namespace
}  // namespace qvapui::test
