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
#include <sstream>
#include <vector>

#include "ado/client_recordset.h"
#include "com/safearray.h"
#include "bvcontrols/SmartListView.h"
#include "desktop_page.h"
#include "gtk/synthetic_input.h"
#include "xml/document.h"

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


TEST_F(DesktopPage, AMillionRowListPaintsScrollsAndSortsWithWindowsOfRows) {
  host.documentType = 0;  // a Jet database: the whole list is bound and the grid sorts it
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
  Open("list.html", kPage, {{"TestList", lists.List()}});
  ASSERT_TRUE(gtk::RunUntil([&] { return !Text("FirstPaint").empty(); }, 30000))
      << Text("Diag") << " " << Text("LastError") << " " << (host.shown.empty() ? std::string() : host.shown.back());
  const std::int32_t firstPaint = Variant(Text("FirstPaint")).ToInt32();
  Save("smartlist-first-page.png");
  EXPECT_EQ(Text("FirstRowText"), "Donor 1City 919");
  // The page holds a screenful of rows (and a margin), never the list.
  EXPECT_LT(Variant(Text("RowsInPage")).ToInt32(), 80);

  Call("ScrollTo", Variant(std::int32_t{654321}));
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("FirstRowText").rfind("Donor 65432", 0) == 0; }, 10000)) << Text("FirstRowText");
  Save("smartlist-scrolled.png");

  Call("ScrollTo", Variant(std::int32_t{0}));
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("FirstRowText") == "Donor 1City 919"; }, 10000));
  // The Name column, clicked twice as the user would: ascending, then descending.
  auto heading = [&] { return Text("HeadingClass", Variant(std::int32_t{0})); };
  Call("ClickHeading", Variant(std::int32_t{0}));
  ASSERT_TRUE(gtk::RunUntil([&] { return heading().find("bv-asc") != std::string::npos; }, 20000)) << heading();
  Call("ClickHeading", Variant(std::int32_t{0}));
  ASSERT_TRUE(gtk::RunUntil([&] { return heading().find("bv-desc") != std::string::npos; }, 20000)) << heading();
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("FirstRowText").rfind("Donor 999999", 0) == 0; }, 20000)) << Text("FirstRowText");
  Save("smartlist-sorted.png");

  std::ofstream(std::string(BV_BVCONTROLS_ARTEFACTS) + "/smartlist-first-paint.txt")
      << firstPaint << " ms from the page's load to its first painted rows\n";
  EXPECT_LE(firstPaint, 300);
}

// A hand's click at the page point "x,y": the page hears the press before the release.
void ClickAt(GtkWidget* view, const std::string& at) {
  const int x = std::stoi(at), y = std::stoi(at.substr(at.find(',') + 1));
  gtk::SendButton(view, true, 1, x, y);
  gtk::RunUntil([] { return false; }, 150);
  gtk::SendButton(view, false, 1, x, y);
  gtk::RunUntil([] { return false; }, 300);
}

constexpr const char* kEditorPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Criterion</title>
<link rel="stylesheet" href="res://bvcontrols.dll/lists.css">
<script src="res://bvcontrols.dll/pagecontrol.js"></script>
<script src="res://bvcontrols.dll/lists.js"></script>
<style>body { margin: 8px; font: 9pt "DejaVu Sans", sans-serif; }</style>
</head><body><h3>Gift date</h3><bv-querybuilderdetails id="QB1"></bv-querybuilderdetails>
<p id="sentence"></p>
<script>
var changes = 0;
function QB1_Changed() { changes++; document.getElementById('sentence').textContent = QB1.GetFormattedDescription(); }
window.addEventListener('load', function () {
  QB1.Initialize(external.App, 'donors');
  QB1.SetCategory(external.Category);
});
function Pick(position) {
  var s = document.querySelector('.bv-qbd-presets'); s.selectedIndex = position; s.dispatchEvent(new Event('change'));
  return 'ok';
}
function TypeUnits(n) {
  var e = document.querySelector('input[name=UnitNumber]'); e.value = n; e.dispatchEvent(new Event('change'));
  return 'ok';
}
function Go() { document.querySelectorAll('.bv-qbd-button')[0].click(); return 'ok'; }
function Middle(selector) {
  var r = document.querySelector(selector).getBoundingClientRect();
  return Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2);
}
function Sentence() { return document.getElementById('sentence').textContent; }
function Context() { return QB1.GetContext(); }
function Focused() { var a = document.activeElement; return a && a.name ? a.name : ''; }
// An entry's text and whether it has the keyboard.
function Value(selector) { var e = document.querySelector(selector); return e ? e.value + '|' + (document.activeElement === e) : 'none'; }
</script></body></html>)";

// A Jet document and a builder schema without types; descriptions read as written.
void UseEmptyBuilder(Host& host) {
  host.documentType = 0;
  auto schema = com::MakeObject<xml::Document>();
  schema->LoadXml("<builder/>");
  host.schema->Set("Dom", Variant(schema));
  host.builderContext->On("CreateDescriptionMacro", [](std::span<Variant> a) { return a[0]; });
}

TEST_F(DesktopPage, TheCriterionEditorDrawsItsDatePanelAndTakesAUnitCount) {
  UseEmptyBuilder(host);
  host.document->On("Execute", [](std::span<Variant>) { return Rows({"d"}, {{Variant::FromDate(45500)}}); });
  auto category = com::MakeObject<xml::Document>();
  category->LoadXml(R"(<category id="gift-date" type="date"><name>Gift date</name><description>Gift date %s</description><sql>g.date</sql></category>)");
  Open("editor.html", kEditorPage, {{"Category", com::Get(category, "documentElement")}});
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Sentence").rfind("Gift date is 'All Dates'", 0) == 0; }, 20000)) << Text("Sentence");
  Call("Pick", Variant(std::int32_t{24}));  // "Last X Days"
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Sentence") == "Gift date is 'Last X Days' (0 days)"; }, 10000)) << Text("Sentence");
  // Picking a preset that needs a count puts the keyboard in the count.
  EXPECT_TRUE(gtk::RunUntil([&] { return Text("Focused") == "UnitNumber"; }, 5000)) << Text("Focused");

  // As the user does it: a click in the count, a number typed, and a click straight on Go,
  // which the count of 0 had disabled.
  GtkWidget* view = PageView();
  ASSERT_NE(view, nullptr);
  auto clickOn = [&](const char* selector) { ClickAt(view, Text("Middle", Variant(selector))); };
  clickOn("input[name=UnitNumber]");
  for (unsigned key : {GDK_KEY_End, GDK_KEY_BackSpace, GDK_KEY_4, GDK_KEY_5}) {
    gtk::SendKey(view, key);
    gtk::SendKey(view, key, 0, false);
    gtk::RunUntil([] { return false; }, 100);
  }
  clickOn(".bv-qbd-button");
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Sentence") == "Gift date is 'Last X Days' (45 days)"; }, 10000)) << Text("Sentence");

  Call("TypeUnits", Variant("30"));
  Call("Go");
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Sentence") == "Gift date is 'Last X Days' (30 days)"; }, 10000)) << Text("Sentence");
  EXPECT_EQ(Text("Context").substr(0, 12), "gift-date:5:");
  // Custom dates as the user gives them: "Is between", a click into the first date, typed, then
  // a click straight into the second (leaving the first redraws the panel), typed, then away.
  Call("Pick", Variant(std::int32_t{1}));
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Sentence").rfind("Gift date is on", 0) == 0; }, 10000)) << Text("Sentence");
  auto typeText = [&](const std::string& text) {
    for (char c : text) {
      const unsigned key = c == '/' ? GDK_KEY_slash : GDK_KEY_0 + static_cast<unsigned>(c - '0');
      gtk::SendKey(view, key);
      gtk::SendKey(view, key, 0, false);
      gtk::RunUntil([] { return false; }, 60);
    }
  };
  clickOn("input[data-key=DateRadio3]");
  clickOn("input[name=DateEdit1]");
  typeText("1/2/2027");
  clickOn("input[name=DateEdit2]");
  typeText("2/3/2027");
  EXPECT_EQ(Text("Focused"), "DateEdit2");
  // Tab from a date box, typed into or not, goes on to the next input, drawn anew (leaving a
  // date box draws the panel anew), and a date typed is kept.
  struct Leave {
    const char* from;
    const char* typed;
    const char* to;
  } leaves[] = {{"DateEdit1", "", "DateEdit2"}, {"DateEdit1", "1/3/2027", "DateEdit2"}, {"DateEdit2", "", "CheckIgnoreYear"}};
  for (const Leave& l : leaves) {
    SCOPED_TRACE(std::string(l.from) + " '" + l.typed + "'");
    clickOn((std::string("input[name=") + l.from + "]").c_str());
    gtk::RunUntil([] { return false; }, 1200);  // the press no longer counts as the one to follow
    if (*l.typed) {
      gtk::SendKey(view, GDK_KEY_a, GDK_CONTROL_MASK);
      gtk::SendKey(view, GDK_KEY_a, GDK_CONTROL_MASK, false);
      typeText(l.typed);
    }
    gtk::SendKey(view, GDK_KEY_Tab);
    gtk::SendKey(view, GDK_KEY_Tab, 0, false);
    const Variant to("[data-key=" + std::string(l.to) + "]");
    EXPECT_TRUE(gtk::RunUntil([&] { return Text("Value", to).ends_with("|true"); }, 3000)) << Text("Value", to);
  }
  // A click straight from a date box to outside the editor: the keyboard goes there.
  clickOn("input[name=DateEdit2]");
  clickOn("h3");
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Sentence") == "Gift date is between 1/3/2027 and 2/3/2027"; }, 10000))
      << Text("Sentence");
  // Leaving a date box tells the page and draws the panel anew, and the keyboard stays where
  // the click put it, outside the editor.
  gtk::RunUntil([] { return false; }, 300);
  EXPECT_EQ(Text("Focused"), "");

  gtk::RunUntil([] { return false; }, 1200);
  Save("criterion-editor-date.png");
}

// The number entries take what their mask does as the user types: a count nine digits and no
// point, a decimal number a point and two places.
TEST_F(DesktopPage, TheNumberEntriesRefuseWhatTheirMaskDoesNotTake) {
  UseEmptyBuilder(host);
  struct Case {
    const char* type;
    const char* kept;
  } cases[] = {{"number", "12507"}, {"double", "12.50"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto category = com::MakeObject<xml::Document>();
    category->LoadXml(std::string("<category id=\"n\" type=\"") + c.type +
                      "\"><name>Gifts</name><description>Gifts %s</description><sql>n</sql></category>");
    Open("editor.html", kEditorPage, {{"Category", com::Get(category, "documentElement")}});
    ASSERT_TRUE(gtk::RunUntil([&] { return Text("Sentence").rfind("Gifts is equal to", 0) == 0; }, 20000)) << Text("Sentence");
    GtkWidget* view = PageView();
    ASSERT_NE(view, nullptr);
    ClickAt(view, Text("Middle", Variant("input[name=NumberEdit1]")));
    for (unsigned key : {GDK_KEY_1, GDK_KEY_comma, GDK_KEY_2, GDK_KEY_period, GDK_KEY_5, GDK_KEY_0, GDK_KEY_7, GDK_KEY_a}) {
      gtk::SendKey(view, key);
      gtk::SendKey(view, key, 0, false);
      gtk::RunUntil([] { return false; }, 60);
    }
    EXPECT_EQ(Text("Value", Variant("input[name=NumberEdit1]")), std::string(c.kept) + "|true");  // as typed, shown
    ClickAt(view, Text("Middle", Variant("h3")));
    ASSERT_TRUE(gtk::RunUntil([&] { return Text("Context") == std::string("n:6:") + c.kept + ":"; }, 10000)) << Text("Context");
  }
}

constexpr const char* kListPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Criterion</title>
<link rel="stylesheet" href="res://bvcontrols.dll/lists.css">
<script src="res://bvcontrols.dll/pagecontrol.js"></script>
<script src="res://bvcontrols.dll/lists.js"></script>
</head><body><h3>State</h3><bv-querybuilderdetails id="QB1"></bv-querybuilderdetails>
<script>
window.addEventListener('load', function () {
  QB1.Initialize(external.App, 'donors');
  QB1.SetCategory(external.Category);
  QB1.MaxChecked = 1;
});
function Middle(selector) {
  var r = document.querySelector(selector).getBoundingClientRect();
  return Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2);
}
function Context() { return QB1.GetContext(); }
function Active() { var a = document.activeElement; return (a && a.dataset && a.dataset.key) || (a ? a.tagName : ''); }
// Where an element stands ("left,top,right,bottom") and whether it takes a click.
function Box(selector) {
  var r = document.querySelector(selector).getBoundingClientRect();
  return [r.left, r.top, r.right, r.bottom].map(Math.round).join(',');
}
function Usable(selector) { return String(!document.querySelector(selector).disabled); }
function ShowEmpty() { QB1.SetCategory(external.Empty); return 'ok'; }
</script></body></html>)";

// At the list's limit every key typed into it is answered with the limit message, not only
// the space bar; below the limit the space bar checks the selected item.
TEST_F(DesktopPage, TheCheckedListAnswersEveryKeyAtItsLimit) {
  auto schema = com::MakeObject<xml::Document>();
  schema->LoadXml("<builder/>");
  host.schema->Set("Dom", Variant(schema));
  auto category = com::MakeObject<xml::Document>();
  category->LoadXml(R"(<category id="st" type="list" subtype="array"><name>State</name><description>State %s</description><details>1;MA;2;NH;3;VT</details><sql>d.state</sql></category>)");
  Open("list.html", kListPage, {{"Category", com::Get(category, "documentElement")}});
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Middle", Variant(".bv-qbd-item")).find(',') != std::string::npos; }, 20000));
  GtkWidget* view = PageView();
  ASSERT_NE(view, nullptr);
  auto click = [&](const char* selector) { ClickAt(view, Text("Middle", Variant(selector))); };
  auto type = [&](unsigned key) {
    gtk::SendKey(view, key);
    gtk::SendKey(view, key, 0, false);
    gtk::RunUntil([] { return false; }, 200);
  };
  click(".bv-qbd-item");  // selects MA and gives the list the keyboard
  EXPECT_EQ(Text("Active"), "ListList");
  type(GDK_KEY_space);
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Context") == "st:1"; }, 10000)) << Text("Context");
  host.messages["MsgBox"].clear();
  type(GDK_KEY_a);
  ASSERT_TRUE(gtk::RunUntil([&] { return !host.messages["MsgBox"].empty(); }, 10000));
  EXPECT_EQ(host.messages["MsgBox"], "You may only select a maximum of 1 items");
  EXPECT_EQ(Text("Context"), "st:1");
}

// "Check All" and "Uncheck All" stand beside the checked list, one above the other, and take
// clicks while the list has items; a list with none shows both disabled.
TEST_F(DesktopPage, TheCheckedListsButtonsStandBesideItAndAreDisabledForAnEmptyList) {
  auto schema = com::MakeObject<xml::Document>();
  schema->LoadXml("<builder/>");
  host.schema->Set("Dom", Variant(schema));
  auto category = [](const char* details) {
    auto doc = com::MakeObject<xml::Document>();
    doc->LoadXml(std::string(R"(<category id="st" type="list" subtype="array"><name>State</name><description>State %s</description><details>)") +
                 details + "</details><sql>d.state</sql></category>");
    return com::Get(doc, "documentElement");
  };
  Open("buttons.html", kListPage, {{"Category", category("1;MA;2;NH;3;VT")}, {"Empty", category("")}});
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Middle", Variant(".bv-qbd-item")).find(',') != std::string::npos; }, 20000));
  auto box = [&](const char* selector) {
    std::vector<int> at;
    std::stringstream in(Text("Box", Variant(selector)));
    for (std::string n; std::getline(in, n, ',');) at.push_back(std::stoi(n));
    EXPECT_EQ(at.size(), 4u) << selector;
    at.resize(4);
    return at;  // left, top, right, bottom
  };
  const auto list = box(".bv-qbd-list"), all = box("[data-key=ListAll]"), none = box("[data-key=ListNone]");
  EXPECT_GE(all[0], list[2]) << "Check All beside the list";
  EXPECT_LT(all[1], list[3]) << "not under it";
  EXPECT_EQ(none[0], all[0]);
  EXPECT_GE(none[1], all[3]) << "Uncheck All under Check All";
  EXPECT_EQ(Text("Usable", Variant("[data-key=ListAll]")), "true");
  EXPECT_EQ(Text("Usable", Variant("[data-key=ListNone]")), "true");
  Save("criterion-list-buttons.png");

  ASSERT_EQ(Text("ShowEmpty"), "ok");
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Middle", Variant(".bv-qbd-item")).empty(); }, 10000));
  EXPECT_EQ(Text("Usable", Variant("[data-key=ListAll]")), "false");
  EXPECT_EQ(Text("Usable", Variant("[data-key=ListNone]")), "false");
}

constexpr const char* kUploadPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Print and Mail</title>
<link rel="stylesheet" href="res://bvcontrols.dll/lists.css">
<script src="res://bvcontrols.dll/pagecontrol.js"></script>
<script src="res://bvcontrols.dll/lists.js"></script>
</head><body>
<bv-smartlistloader id="U1" style="width: 400px; height: 300px"></bv-smartlistloader>
<button id="uploadButton">Upload</button><button id="resetButton">Reset</button>
<script>
window.addEventListener('load', function () { try { U1.Initialize(external.App); } catch (e) { window.lastError = e.message; } });
function Shown(selector) { var e = document.querySelector(selector); return e ? String(e.offsetHeight > 0) : 'missing'; }
function NoticeText() { var e = document.querySelector('.bv-pmu-notice'); return e ? e.innerText : ''; }
function Items() { return String(document.querySelectorAll('#U1 .bv-qbd-item').length); }
function Disabled(id) { return String(document.getElementById(id).disabled); }
function Reset() { try { U1.ResetData(); return 'ok'; } catch (e) { return e.message; } }
</script></body></html>)";

// Signed out, the upload hides its list, shows the notice that asks for a sign-in and leaves the
// page's buttons as they are; signed in again, a reset lists the user's donor lists, the notice
// goes and the buttons follow the state.
TEST_F(DesktopPage, SignedOutTheUploadShowsItsNoticeInPlaceOfTheList) {
  std::map<std::string, Variant> values;
  auto session = MakeFake();
  session->On("Value", [&](std::span<Variant> a) { auto it = values.find(a[0].ToString()); return it == values.end() ? Variant() : it->second; });
  session->On("put:Value", [&](std::span<Variant> a) { values[a[0].ToString()] = a[1]; return Variant(); });
  host.app->Set("Session", Variant(session));
  auto user = MakeFake();
  user->Set("Id", Variant(std::int32_t{3}));
  host.security->Set("CurrentUser", Variant(user)).Set("SignedIn", Variant(false));
  host.listManager->On("GetLists", [](std::span<Variant>) {
    std::vector<Variant> lists;
    for (const char* name : {"Major Donors", "Volunteers"}) {
      auto l = MakeFake();
      l->Set("Id", Variant(std::int32_t{5})).Set("Name", Variant(name)).Set("ContentType", Variant("donors"));
      lists.push_back(Variant(l));
    }
    return Variant(com::SafeArray::FromVector(std::move(lists)));
  });
  Open("upload.html", kUploadPage, {});
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Shown", Variant(".bv-pmu-notice")) == "true"; }, 20000))
      << Text("Shown", Variant(".bv-pmu-notice"));
  const std::string notice = Text("NoticeText");
  for (const char* text : {"NOTICE", "You may not upload donors from Benivo unless you have Benivo running and you are signed-in to a database.",
                           "Please start Benivo and sign-in to your database. Then refresh this page using the Refresh button in your web browser"})
    EXPECT_NE(notice.find(text), std::string::npos) << notice;
  EXPECT_EQ(Text("Shown", Variant("#U1 .bv-qbd-list")), "false");
  EXPECT_EQ(Text("Disabled", Variant("uploadButton")), "false");  // the page's buttons are left as they are
  Save("upload-signed-out.png");

  host.security->Set("SignedIn", Variant(true));
  ASSERT_EQ(Text("Reset"), "ok");
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Items") == "2"; }, 10000)) << Text("Items");
  EXPECT_EQ(Text("Shown", Variant(".bv-pmu-notice")), "false");
  EXPECT_EQ(Text("Shown", Variant("#U1 .bv-qbd-list")), "true");
  EXPECT_EQ(Text("Disabled", Variant("uploadButton")), "true");  // nothing checked yet
  EXPECT_EQ(Text("Disabled", Variant("resetButton")), "true");
}

}  // namespace
}  // namespace bvcontrols::test
