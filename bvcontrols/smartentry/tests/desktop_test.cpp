// A smart-entry dialog page with the control, on the desktop back end under a private Xvfb:
// the page lays the grid out from a design and the field dictionary, adds rows with their
// defaults, picks a donor for the first row and marks each row's status; the user then types
// a wrong quantity into a cell, which the page hears as OnValidateCell and the cell shows in
// the error style. The dialog is saved as artefacts/smartentry-dialog.png for review.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>

#include "bvcontrols/ListControls.h"
#include "bvcontrols/SmartEntryControls.h"
#include "com/late.h"
#include "com/registry.h"
#include "smartentry_fixture.h"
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

// The script talks to the test through strings. The load handler sets `ready` as its last step, so
// Ready() answers 'yes' when the whole set-up ran without an exception and the grid has cells. An
// exception ends up in `lastError`, which LastError() hands over. Cell() looks a cell up by row
// number and column key, not by position in the table, and the readers answer '(none)' when there
// is no such cell. Type() plays the user: mouse down opens the editor, key code 13 (Enter) commits
// its text.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>SmartEntry - Friday gifts</title>
<link rel="stylesheet" href="res://bvcontrols.dll/smartentry.css">
<script src="res://bvcontrols.dll/pagecontrol.js"></script>
<script src="res://bvcontrols.dll/smartentry.js"></script>
<style>body { margin: 10px; font: 9pt "DejaVu Sans", sans-serif; background: #ece9d8; }
h2 { font-size: 11pt; margin: 0 0 8px; } .buttons { margin-top: 8px; text-align: right; }
#message { color: #a00000; margin-top: 6px; min-height: 1.2em; }</style>
</head><body><h2>Enter this week's gifts</h2>
<bv-smartentry id="SE1" style="height: 300px; width: 720px"></bv-smartentry>
<div id="message"></div>
<div class="buttons"><button>Validate</button> <button>Save</button> <button>Cancel</button></div>
<script>
var validated = [], ready = false;
function SE1_OnValidateCell(row, column, oldValue, cancel) { validated.push(row + ':' + column); }
function SE1_OnSetDefaultValues(row) {}
window.addEventListener('load', function () {
  try {
    SE1.Initialize(external.App);
    SE1.FieldDictionary = external.Dictionary;
    SE1.SetDefinition(external.Design);
    SE1.LoadDefinition(true);
    for (var i = 0; i < 3; i++) { SE1.InsertRow(); SE1.SetDefaults(); }
    SE1.SelectDonor(1);
    SE1.UpdateStatus(1, 'Ready', '', 0);
    SE1.UpdateStatus(2, 'No donor', 'Choose a donor or enter a new one', 1);
    SE1.UpdateStatus(3, 'Check amount', 'The amount is unusually large', 2);
    ready = true;
  } catch (e) { window.lastError = 'start: ' + e.message; }
});
window.onerror = function (m) { window.lastError = m; };
function LastError() { return String(window.lastError || ''); }
function Ready() { return ready && document.querySelectorAll('#SE1 td').length > 0 ? 'yes' : ''; }
function Cell(row, key) {
  var tds = document.querySelectorAll('#SE1 td');
  for (var i = 0; i < tds.length; i++) {
    var el = document.getElementById('SE1');
    if (Number(tds[i].dataset.pos) === row && el.cols[Number(tds[i].dataset.col)].key === key) return tds[i];
  }
  return null;
}
function CellText(row, key) { var c = Cell(row, key); return c ? c.textContent : '(none)'; }
function CellBack(row, key) { var c = Cell(row, key); return c ? c.style.background : '(none)'; }
function Type(row, key, text) {
  var c = Cell(row, key);
  if (!c) return 'no cell';
  c.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
  var ed = c.querySelector('.bv-se-editor');
  if (!ed) return 'no editor';
  ed.value = text;
  ed.dispatchEvent(new KeyboardEvent('keydown', { keyCode: 13, bubbles: true }));
  return 'ok';
}
function Validated() { return validated.join(','); }
</script></body></html>)";

// The field ids must match those in `kDesign`. The fund list ends with ";" because text after the
// last ";" makes no entry: without it "9=Building" would be dropped.
constexpr const char* kDialogDictionary = R"(<dictionary><fields>
  <field id="firstname" control="text" maxcharacters="50" group="donor">First Name</field>
  <field id="lastname" control="text" maxcharacters="50" group="donor">Last Name</field>
  <field id="amount" control="currency">Amount</field>
  <field id="giftdate" control="date">Date</field>
  <field id="quantity" control="number">Quantity</field>
  <field id="fund" control="listdropdown" data="list" values="1=General;9=Building;">Fund</field>
  <field id="receipt" control="checkbox">Receipt</field>
</fields></dictionary>)";

// The field order fixes the column numbers the page reports. Three leading columns take 0 to 2, so
// firstname is 3, lastname 4, amount 5, giftdate 6 and quantity 7. The defaults are stored values,
// not shown texts: fund 1 appears as "General" and receipt -1 as "Yes".
constexpr const char* kDesign = R"(<smartentry><fields>
  <field id="firstname" visible="true" width="100"><default><![CDATA[]]></default></field>
  <field id="lastname" visible="true" width="110"><default><![CDATA[]]></default></field>
  <field id="amount" visible="true" width="75"><default><![CDATA[25]]></default></field>
  <field id="giftdate" visible="true" width="85"><default><![CDATA[today]]></default></field>
  <field id="quantity" visible="true" width="60"><default><![CDATA[1]]></default></field>
  <field id="fund" visible="true" width="85"><default><![CDATA[1]]></default></field>
  <field id="receipt" visible="true" width="60"><default><![CDATA[-1]]></default></field>
</fields></smartentry>)";

// window.external: the application double and the two documents the page lays out with, and
// CreateObject through the class registry (what the page library creates controls with).
class External final : public com::Object {
 public:
  External(Variant app, Variant dictionary, Variant design)
      : app_(std::move(app)), dictionary_(std::move(dictionary)), design_(std::move(design)) {}
  Variant App() const { return app_; }
  Variant Dictionary() const { return dictionary_; }
  Variant Design() const { return design_; }
  com::ComPtr<com::IDispatch> CreateObject(const std::string& progId) {
    return com::ClassRegistry::Instance().CreateObject(progId);
  }
  // The names given here are the ones the page's script uses on `external`, so a renamed entry
  // must change in `kPage` too. The table is built on the first call and then shared by later
  // ones.
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<External>("External")
        .Get("App", &External::App).Get("Dictionary", &External::Dictionary).Get("Design", &External::Design)
        .Method("CreateObject", &External::CreateObject).Done();
    return table;
  }

 private:
  Variant app_, dictionary_, design_;
};

// Supplies the object the page sees as window.external and leaves the other callbacks to the
// defaults.
class Handler final : public web::UIHandlerDefaults {
 public:
  explicit Handler(com::ComPtr<External> e) : external(std::move(e)) {}
  com::HRESULT GetExternal(com::ComPtr<com::IDispatch>& out) override {
    out = external;
    return com::S_OK;
  }
  com::ComPtr<External> external;
};

// The order matters: back end and control classes first, then the fakes, the window and the
// browser, and the external object before the page loads. The checks follow once the page says it
// is ready.
TEST(SmartEntryDesktopTest, TheDialogLaysOutItsGridTakesADonorAndShowsAWrongValue) {
  ASSERT_TRUE(gtk::InstallDesktopBackEnd());
  RegisterListControls(com::ClassRegistry::Instance());  // the page library's script
  RegisterSmartEntryControls(com::ClassRegistry::Instance());
  std::filesystem::create_directories(BV_SMARTENTRY_ARTEFACTS);
  win::Desktop desktop;
  Host host;
  // SE1.Initialize needs the theme's layout file, which it looks for below this folder, so the
  // path has to be set before the page loads.
  host.app->Set("CacheDir", Variant(std::string(BV_SMARTENTRY_APP_DIR) + "/Cache"));
  auto donor = MakeFake(), dialogs = MakeFake(), dialog = MakeFake(), donors = MakeFake();
  host.modules->Set("donor", Variant(donor));
  donor->Set("Dialogs", Variant(dialogs)).Set("DonorManage", Variant(donors));
  // The lambda holds its own reference to `dialog` and returns that same object for every call.
  // Create answering true stands for a user who chose a donor, whose id and name are then read
  // from the dialog.
  dialogs->On("NewDialog", [dialog](std::span<Variant>) { return Variant(dialog); });
  dialog->On("Create", [](std::span<Variant>) { return Variant(true); });
  dialog->Set("DonorId", Variant(42)).Set("DonorName", Variant("Ada Lovelace"));
  donors->On("GetDonor", [](std::span<Variant>) {
    auto d = MakeFake();
    d->Set("ReceiptGifts", Variant(true));
    return Variant(d);
  });
  auto external = com::MakeObject<External>(host.App(), Doc(kDialogDictionary), Doc(kDesign));

  web::ResourceRegistry::Global().Register("bvcontrolstest", "smartentry.html", kPage);
  win::WNDCLASS wc;
  wc.lpszClassName = "SmartEntryDesktopTest";
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);
  win::HWND top = win::CreateWindowEx(0, "SmartEntryDesktopTest", "SmartEntry", win::WS_OVERLAPPEDWINDOW, 40, 40, 780, 460,
                                      win::NullWindow);
  win::ShowWindow(top, win::SW_SHOWNORMAL);
  com::ComPtr<web::IWebBrowser2> browser;
  ASSERT_EQ(web::CreateBrowserControl(top, "", browser), com::S_OK);
  // The browser is given a raw pointer. Keeping the handler in a local variable holds it alive for
  // the rest of the test.
  auto handler = com::MakeObject<Handler>(external);
  // This has to come before Navigate2, because the page's load handler reads external.App straight
  // away.
  browser->SetExternalUIHandler(handler.get());
  ASSERT_EQ(browser->Navigate2(Variant("res://bvcontrolstest/smartentry.html"), Variant::Missing(), Variant::Missing(),
                               Variant::Missing(), Variant::Missing()),
            com::S_OK);
  // Calls a function of the page and returns its result as text. The document and script are
  // fetched afresh each time, since early calls may come before the page exists. Those return an
  // empty string, which a polling caller takes as "not yet". A script error becomes "error: ..."
  // text, so a failed comparison prints the reason instead of ending the test with an exception.
  auto call = [&](const std::string& name, std::vector<Variant> args = {}) -> std::string {
    com::ComPtr<com::IDispatch> doc;
    if (browser->GetDocument(doc) != com::S_OK || !doc) return {};
    com::ComPtr<web::IHTMLDocument> html = doc.As<web::IHTMLDocument>();
    com::ComPtr<com::IDispatch> script;
    if (!html || html->GetScript(script) != com::S_OK) return {};
    try {
      return com::InvokeByName(script.get(), name, com::DISPATCH_METHOD, std::span<Variant>(args)).ToDisplayString();
    } catch (const com::ComError& e) {
      return std::string("error: ") + e.what();
    }
  };
  // The page loads while the loop runs, so the test has to poll. If the limit passes, the page's
  // own error text is printed with the failure.
  ASSERT_TRUE(gtk::RunUntil([&] { return call("Ready") == "yes"; }, 30000)) << call("LastError");
  EXPECT_EQ(call("LastError"), "");
  // The cell's text includes the ellipsis that stands before the donor's name.
  EXPECT_EQ(call("CellText", {Variant(1), Variant("donorname")}), "\u2026Ada Lovelace");
  // Row 2 never had a donor picked, so this is the design's default 1 shown through the fund list.
  EXPECT_EQ(call("CellText", {Variant(2), Variant("fund")}), "General");
  EXPECT_EQ(call("CellText", {Variant(2), Variant("rowstatus")}), "No donor");
  EXPECT_EQ(call("CellText", {Variant(1), Variant("receipt")}), "Yes");  // the donor's receipt setting

  // "ok" says that an editor was found and Enter was sent to it, not that the value was accepted.
  EXPECT_EQ(call("Type", {Variant(2), Variant("quantity"), Variant("abc")}), "ok");
  // The wrong text must stay in the cell rather than give way to the old value, so "abc" is what
  // the loop waits for.
  ASSERT_TRUE(gtk::RunUntil([&] { return call("CellText", {Variant(2), Variant("quantity")}) == "abc"; }, 10000))
      << call("CellText", {Variant(2), Variant("quantity")});
  // Row 2, column 7: quantity is the fifth design field after three leading columns, and columns
  // count from 0. The exact match also shows that the event came once, and that laying out and
  // filling the rows raised none.
  EXPECT_EQ(call("Validated"), "2:7");
  EXPECT_EQ(call("CellBack", {Variant(2), Variant("quantity")}), "rgb(255, 224, 224)");  // ValidateError
  // The same colour as #F8D0D0 in the theme: F8 is 248 and D0 is 208. Row 2 got it from the 1
  // passed as the last argument of UpdateStatus.
  EXPECT_EQ(call("CellBack", {Variant(2), Variant("rowstatus")}), "rgb(248, 208, 208)");  // StatusError
  // The condition is never true, so the loop runs for the full time limit.
  gtk::RunUntil([] { return false; }, 600);  // let the page paint
  EXPECT_TRUE(gtk::SaveWindowPng(GTK_WIDGET(gtk::DesktopWindowOf(top)), std::string(BV_SMARTENTRY_ARTEFACTS) + "/smartentry-dialog.png"));

  // Taken down in the reverse order of creation: the browser sits in the window, and the window
  // still needs the back end when it is destroyed.
  browser = nullptr;
  win::DestroyWindow(top);
  gtk::UninstallDesktopBackEnd();
}

}  // namespace
}  // namespace bvcontrols::test
