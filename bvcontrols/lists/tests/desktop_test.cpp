// The smart list view on the desktop back end under a private Xvfb: a list page places
// <bv-smartlistview>, shows a list of a million donors (bound whole, as on Jet) when it has
// loaded, and the grid's renderer paints the first rows; the page is then scrolled far down
// and sorted by a heading click. Only windows of rows cross the bridge. Each state is saved
// as a picture for review, and the time from the page's load to its first painted rows is
// kept beside them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>

#include "ado/client_recordset.h"
#include "bvcontrols/Register.h"
#include "bvcontrols/SmartListView.h"
#include "com/late.h"
#include "com/registry.h"
#include "fakes.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "gtk/web_panel.h"
#include "web/browser.h"
#include "web/engine.h"
#include "web/resources.h"
#include "web/ui_handler_defaults.h"
#include "win/desktop.h"
#include "win/window.h"

namespace bvcontrols::test {
namespace {

constexpr std::int32_t kDonors = 1000000;

constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Donors</title>
<link rel="stylesheet" href="res://bvcontrols.dll/grid.css">
<link rel="stylesheet" href="res://bvcontrols.dll/lists.css">
<script src="res://bvcontrols.dll/pagecontrol.js"></script>
<script src="res://bvcontrols.dll/grid.js"></script>
<script src="res://bvcontrols.dll/lists.js"></script>
<style>body { margin: 8px; font: 9pt "DejaVu Sans", sans-serif; } h1 { font-size: 12pt; margin: 0 0 6px; }</style>
</head><body><h1>All Donors</h1>
<bv-smartlistview id="SLV1" style="height: 420px; width: 720px"></bv-smartlistview>
<script>
var loaded = 0, painted = 0, selections = [];
function SLV1_SelectionChanged(i) { selections.push(i); }
window.addEventListener('load', function () {
  loaded = performance.now();
  document.querySelector('.bv-grid').addEventListener('bvgridpainted', function () { painted = performance.now(); });
  // window.external itself reaches the program as null; the application object it answers
  // as App is the same object and passes as one.
  try { SLV1.ShowListByList(external.App, external.TestList); } catch (e) { window.lastError = 'show: ' + e.message; }
});
function Diag() {
  var g = document.querySelector('.bv-grid'), el = document.getElementById('SLV1');
  try { if (el.view) el.view.draw(); } catch (e) { return 'draw: ' + e.message + ' ' + e.stack; }
  return 'grid=' + !!g + ' loaded=' + loaded + ' rows=' + document.querySelectorAll('.bv-grid-row').length +
         ' body=' + (g ? Body().clientHeight : -1) + ' control=' + (typeof SLV1) +
         ' model=' + (el.view && el.view.model ? el.view.model.rows : 'none') +
         ' pending=' + (el.pendingModel ? el.pendingModel.rows : 'none');
}
window.onerror = function (m) { window.lastError = m; };
function LastError() { return String(window.lastError || ''); }
function FirstPaint() { return painted ? String(Math.round(painted - loaded)) : ''; }
function Body() { return document.querySelector('.bv-grid-body'); }
function ScrollTo(row) { Body().scrollTop = row * 20; return Body().scrollTop; }
function FirstRowText() {
  var rows = document.querySelectorAll('.bv-grid-row');
  var top = Body().scrollTop;
  for (var i = 0; i < rows.length; i++) {
    var r = rows[i].getBoundingClientRect(), b = Body().getBoundingClientRect();
    if (r.bottom > b.top + 1 && rows[i].textContent) return rows[i].textContent;
  }
  return '';
}
function RowsInPage() { return String(document.querySelectorAll('.bv-grid-row').length); }
function ClickHeading(i) { document.querySelectorAll('.bv-grid-hcell')[i].click(); return 'ok'; }
function HeadingClass(i) { return document.querySelectorAll('.bv-grid-hcell')[i].className; }
</script></body></html>)";

class External final : public com::Object {
 public:
  explicit External(Host& host, ListDouble& list) : host_(host), list_(list) {}
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    if (com::EqualsNoCase(name, "TestList")) {
      id = 500;
      return com::S_OK;
    }
    if (com::EqualsNoCase(name, "App")) {
      id = 501;
      return com::S_OK;
    }
    return host_.app->GetIDsOfNames(name, id);
  }
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<Variant> args, Variant* result,
                             com::ExcepInfo* excep) override {
    if (id == 500 || id == 501) {
      if (result) *result = id == 500 ? list_.List() : Variant(static_cast<com::IDispatch*>(this));
      return com::S_OK;
    }
    return host_.app->Invoke(id, flags, args, result, excep);
  }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<External>("External")
        .Method("CreateObject", &External::CreateObject).Done();
    return table;
  }
  com::ComPtr<com::IDispatch> CreateObject(const std::string& progId) {
    return com::ClassRegistry::Instance().CreateObject(progId);
  }

 private:
  Host& host_;
  ListDouble& list_;
};

class Handler final : public web::UIHandlerDefaults {
 public:
  explicit Handler(com::ComPtr<External> e) : external(std::move(e)) {}
  com::HRESULT GetExternal(com::ComPtr<com::IDispatch>& out) override {
    out = external;
    return com::S_OK;
  }
  com::ComPtr<External> external;
};

TEST(SmartListViewDesktop, AMillionRowListPaintsScrollsAndSortsWithWindowsOfRows) {
  ASSERT_TRUE(gtk::InstallDesktopBackEnd());
  static const bool registered = [] {
    RegisterListControls(com::ClassRegistry::Instance());
    return true;
  }();
  (void)registered;
  web::ResourceRegistry::Global().Register("bvcontrolstest", "list.html", kPage);

  Host host;
  host.documentType = 0;  // a Jet database: the whole list is bound and the grid sorts it
  host.app->Set("CacheDir", Variant(std::string(BV_BVCONTROLS_APP_DIR) + "/Cache"));
  ListDouble lists(host);
  std::vector<Variant> cells;
  cells.reserve(static_cast<std::size_t>(kDonors) * 3);
  for (std::int32_t i = 1; i <= kDonors; ++i) {
    cells.emplace_back(i);
    cells.emplace_back("Donor " + std::to_string(i));
    cells.emplace_back("City " + std::to_string((static_cast<std::int64_t>(i) * 7919) % 1000));
  }
  const Variant rs(ado::MakeClientRecordset({{"id", ado::adInteger}, {"name"}, {"city"}}, std::move(cells), "donors"));
  lists.items->On("Recordset", [rs](std::span<Variant>) { return rs; });
  lists.columns = {MakeColumn({"donor_name", "name", "Name", true, true, 180}),
                   MakeColumn({"donor_city", "city", "City", true, true, 140})};

  win::Desktop desktop;
  win::WNDCLASS wc;
  wc.lpszClassName = "BvcontrolsDesktopTest";
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);
  win::HWND top = win::CreateWindowEx(0, "BvcontrolsDesktopTest", "Donors", win::WS_OVERLAPPEDWINDOW, 40, 40, 760, 520,
                                      win::NullWindow);
  win::ShowWindow(top, win::SW_SHOWNORMAL);
  com::ComPtr<web::IWebBrowser2> browser;
  ASSERT_EQ(web::CreateBrowserControl(top, "", browser), com::S_OK);
  auto handler = com::MakeObject<Handler>(com::MakeObject<External>(host, lists));
  browser->SetExternalUIHandler(handler.get());
  auto call = [&](const std::string& name, Variant arg = Variant::Missing()) -> Variant {
    com::ComPtr<com::IDispatch> doc;
    if (browser->GetDocument(doc) != com::S_OK || !doc) return {};
    com::ComPtr<web::IHTMLDocument> html = doc.As<web::IHTMLDocument>();
    com::ComPtr<com::IDispatch> script;
    if (!html || html->GetScript(script) != com::S_OK) return {};
    try {
      return arg.IsMissing() ? com::Call(script, name) : com::Call(script, name, arg);
    } catch (const com::ComError&) {
      return {};
    }
  };
  ASSERT_EQ(browser->Navigate2(Variant("res://bvcontrolstest/list.html"), Variant::Missing(), Variant::Missing(),
                               Variant::Missing(), Variant::Missing()),
            com::S_OK);
  ASSERT_TRUE(gtk::RunUntil([&] { return !call("FirstPaint").ToDisplayString().empty(); }, 30000))
      << call("Diag").ToDisplayString() << " " << call("LastError").ToDisplayString() << " "
      << (host.shown.empty() ? std::string() : host.shown.back());
  const std::int32_t firstPaint = Variant(call("FirstPaint").ToDisplayString()).ToInt32();

  const std::string artefacts = BV_BVCONTROLS_ARTEFACTS;
  std::filesystem::create_directories(artefacts);
  GtkWidget* window = GTK_WIDGET(gtk::DesktopWindowOf(top));
  auto save = [&](const char* name) {
    gtk::RunUntil([] { return false; }, 400);  // let the page paint
    gtk::SaveWindowPng(window, artefacts + "/" + name);
  };
  save("smartlist-first-page.png");
  EXPECT_EQ(call("FirstRowText").ToDisplayString(), "Donor 1City 919");
  // The page holds a screenful of rows (and a margin), never the list.
  EXPECT_LT(Variant(call("RowsInPage").ToDisplayString()).ToInt32(), 80);

  call("ScrollTo", Variant(std::int32_t{654321}));
  ASSERT_TRUE(gtk::RunUntil([&] { return call("FirstRowText").ToDisplayString().rfind("Donor 65432", 0) == 0; }, 10000))
      << call("FirstRowText").ToDisplayString();
  save("smartlist-scrolled.png");

  call("ScrollTo", Variant(std::int32_t{0}));
  ASSERT_TRUE(gtk::RunUntil([&] { return call("FirstRowText").ToDisplayString() == "Donor 1City 919"; }, 10000));
  // The Name column, clicked twice as the user would: ascending, then descending.
  auto heading = [&] { return call("HeadingClass", Variant(std::int32_t{0})).ToDisplayString(); };
  call("ClickHeading", Variant(std::int32_t{0}));
  ASSERT_TRUE(gtk::RunUntil([&] { return heading().find("bv-asc") != std::string::npos; }, 20000)) << heading();
  call("ClickHeading", Variant(std::int32_t{0}));
  ASSERT_TRUE(gtk::RunUntil([&] { return heading().find("bv-desc") != std::string::npos; }, 20000)) << heading();
  ASSERT_TRUE(gtk::RunUntil([&] { return call("FirstRowText").ToDisplayString().rfind("Donor 999999", 0) == 0; }, 20000))
      << call("FirstRowText").ToDisplayString();
  save("smartlist-sorted.png");

  std::ofstream(artefacts + "/smartlist-first-paint.txt") << firstPaint << " ms from the page's load to its first painted rows\n";
  EXPECT_LE(firstPaint, 300);
  browser = nullptr;
  if (win::IsWindow(top)) win::DestroyWindow(top);
  gtk::UninstallDesktopBackEnd();
}

}  // namespace
}  // namespace bvcontrols::test
