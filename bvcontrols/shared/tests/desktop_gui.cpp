// The summary list and the report grid on the desktop back end under a private Xvfb: one page
// places <bv-summarylist> (a donor's gifts from a summary definition, in the installed theme's
// list look) and <bv-kxreportgrid> (gifts grouped by region and city with footers carrying
// each group's sum, count and average); both paint their rows, a click on a group's toggle
// closes it, and each state is kept as a picture in the build's artefacts folder; the page's
// export of the report is read back as a workbook. A third
// report of 100,000 virtual rows asks the page only for the rows it shows. A summary whose rows
// fit their content shows every line of a wrapped value.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "com/registry.h"
#include "com/safearray.h"
#include "desktop_page.h"
#include "read_back.h"
#include "sheet/SpreadBuilder.h"
#include "xml/document.h"

namespace bvcontrols::test {
namespace {

constexpr const char* kSummary = R"(<summary>
  <view name="recent" display="Recent Gifts" categorydisplay="Gifts">
    <settings><columns><column field="given">Date</column><column field="fund">Fund</column><column field="amount">Amount</column></columns>
      <dataset><sql>SELECT summarytype, id, giftid, given, fund, amount FROM gifts</sql></dataset></settings>
  </view>
</summary>)";

constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Controls</title>
<link rel="stylesheet" href="res://bvcontrols.dll/grid.css">
<script src="res://bvcontrols.dll/pagecontrol.js"></script>
<script src="res://bvcontrols.dll/grid.js"></script>
<script src="res://bvcontrols.dll/controls-shared.js"></script>
<style>body { margin: 8px; font: 9pt "DejaVu Sans", sans-serif; } h2 { font-size: 11pt; margin: 6px 0 4px; }</style>
</head><body>
<h2 id="caption">Summary</h2>
<bv-summarylist id="SL1" style="height: 150px; width: 720px"></bv-summarylist>
<h2>Gifts by region</h2>
<bv-kxreportgrid id="RG1" style="height: 300px; width: 720px"></bv-kxreportgrid>
<bv-kxreportgrid id="RG2" style="height: 120px; width: 720px"></bv-kxreportgrid>
<script>
window.onerror = function (m) { window.lastError = m; };
function LastError() { return String(window.lastError || ''); }
window.addEventListener('load', function () {
  try {
    SL1.Initialize(external.App, external.SummaryFile, 'donor-summary');
    document.getElementById('caption').textContent = SL1.DisplayName + ' (' + SL1.RecordCount + ')';
  } catch (e) { window.lastError = 'summary: ' + e.message; }
  try {
    var g = RG1.Control;
    g.AddColumn('region', 'Region', 'region', 1500, 8);
    g.AddColumn('city', 'City', 'city', 1500, 8);
    g.AddColumn('donor', 'Donor', 'donor', 2400, 8);
    g.AddColumn('amount', 'Amount', 'amount', 1800, 6);
    g.AddColumn('avg', 'Average', 'avg', 1800, 5);
    var rows = [['North', 'Oslo', 'Ada Lund', 10], ['North', 'Oslo', 'Bo Berg', 20], ['North', 'Bergen', 'Cy Dahl', 7],
                ['South', 'Rome', 'Dea Rossi', 250], ['South', 'Rome', 'Eli Conti', 125.5], ['South', 'Bari', 'Fay Neri', 40]];
    for (var i = 0; i < rows.length; i++) {
      var p = g.AddRow();
      g.SetCellValue(p, 'region', rows[i][0]); g.SetCellValue(p, 'city', rows[i][1]);
      g.SetCellValue(p, 'donor', rows[i][2]); g.SetCellValue(p, 'amount', rows[i][3]); g.SetCellValue(p, 'avg', rows[i][3]);
    }
    g.AddGroup('region', true);
    g.AddGroup('city', true);
    g.GroupFooters = true;
    RG1.ColumnInfo = external.ColumnInfo;
  } catch (e) { window.lastError = 'report: ' + e.message; }
});
// The second report asks its rows of the page as it shows them.
var asked = [];
function RG2_VirtualReadData2(buffer) {
  asked.push(buffer.FirstRow + '+' + buffer.RowCount);
  for (var r = buffer.FirstRow; r < buffer.FirstRow + buffer.RowCount; r++) {
    buffer.SetValue(r, 'n', 'Row ' + (r + 1));
    buffer.SetValue(r, 'amount', (r + 1) * 10);
  }
}
window.addEventListener('load', function () {
  try {
    var g = RG2.Control;
    g.AddColumn('n', 'Virtual row', 'n', 2400, 8);
    g.AddColumn('amount', 'Amount', 'amount', 1800, 5);
    g.VirtualRowCount = 100000;
  } catch (e) { window.lastError = 'virtual: ' + e.message; }
});
function Asked() { return asked.join(' '); }
function VirtualRows() { return Text('#RG2 .bv-grid-row'); }
function Text(sel) { var all = document.querySelectorAll(sel); var t = []; for (var i = 0; i < all.length; i++) t.push(all[i].textContent); return t.join('|'); }
function SummaryGroupBox() { return getComputedStyle(document.querySelector('#SL1 .bv-grid-groupbox')).display; }
function SummaryRows() { return Text('#SL1 .bv-grid-row'); }
// The summary's drawn rows: their heights in pixels, and those whose cells cut their text.
function SummaryHeights() {
  return Array.prototype.map.call(document.querySelectorAll('#SL1 .bv-grid-row'), function (r) {
    return String(Math.round(r.getBoundingClientRect().height));
  }).join(',');
}
function SummaryCut() {
  var cut = [];
  document.querySelectorAll('#SL1 .bv-grid-row').forEach(function (r) {
    r.querySelectorAll('.bv-grid-cell').forEach(function (c) { if (c.scrollHeight > c.clientHeight + 1) cut.push(r.dataset.pos); });
  });
  return cut.join(',');
}
function Totals() { return Text('#RG1 .bv-grid-total'); }
function Headings() { return Text('#RG1 .bv-grid-groupcap'); }
function Caption() { return document.getElementById('caption').textContent; }
function Export(path) {
  try { RG1.ReportToExcel(path); return 'saved'; } catch (e) { return 'failed: ' + e.message; }
}
function CloseFirstGroup() {
  var t = document.querySelector('#RG1 .bv-grid-toggle');
  t.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
  return 'ok';
}
</script></body></html>)";

constexpr const char* kColumnInfo = R"(<columns>
  <column field="region" visible="True"/><column field="city" visible="True"/><column field="donor" visible="True" total="count" aligntotal="left"/>
  <column field="amount" visible="True" total="sum" type="6"/><column field="avg" visible="True" total="average" type="5"/>
</columns>)";

TEST_F(DesktopPage, ASummaryListAndAReportGridPaintTheirRowsAndTotals) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bvc-gui-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "summary.xml") << kSummary;
  // The view's settings: its columns, with the amount right-aligned as money.
  auto settings = MakeFake();
  settings->On("GetValue", [](std::span<Variant> a) { return a[2]; });
  std::vector<Variant> defs = {Variant(MakeColumn({"given", "given", "Date", true, true, 120, 7})),
                               Variant(MakeColumn({"fund", "fund", "Fund", true, true, 200, 8, 3, 0, "1=General;2=Building"})),
                               Variant(MakeColumn({"amount", "amount", "Amount", true, true, 110, 6}))};
  settings->On("ColumnDefinitions", [defs](std::span<Variant>) { return Variant(com::SafeArray::FromVector(defs)); });
  host.provider->On("GetSettings", [settings](std::span<Variant>) { return Variant(settings); });
  host.document->On("GetDataSet", [](std::span<Variant>) {
    return Rows({"summarytype", "id", "giftid", "given", "fund", "amount"},
                {{Variant(2), Variant(31), Variant(7), Variant("3/14/2026"), Variant(1), Variant("$250.00")},
                 {Variant(2), Variant(32), Variant(8), Variant("1/2/2026"), Variant(2), Variant("$1,000.00")},
                 {Variant(4), Variant(12), Variant(0), Variant("12/24/2025"), Variant(1), Variant("$75.00")}});
  });
  auto info = com::MakeObject<xml::Document>();
  ASSERT_TRUE(info->LoadXml(kColumnInfo));
  Open("controls.html", kPage,
       {{"SummaryFile", Variant((dir / "summary.xml").string())}, {"ColumnInfo", Variant(com::ComPtr<com::IDispatch>(info->documentElement()))}});

  ASSERT_TRUE(gtk::RunUntil([&] { return Text("SummaryRows").find("General") != std::string::npos; }, 30000))
      << Text("LastError") << " " << Text("SummaryRows");
  EXPECT_EQ(Text("Caption"), "Gifts - Recent Gifts (3)");
  EXPECT_NE(Text("SummaryRows").find("Building"), std::string::npos);
  EXPECT_EQ(Text("SummaryGroupBox"), "none");  // a summary offers no grouping
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Totals").find("37.00") != std::string::npos; }, 30000))
      << Text("LastError") << " " << Text("Totals");
  // North: 3 gifts, $37.00, an average of 11, the mean of Bergen's 7 and Oslo's 15; the whole
  // South region $415.50.
  EXPECT_NE(Text("Totals").find("3|$37.00|11|"), std::string::npos) << Text("Totals");
  EXPECT_NE(Text("Totals").find("415.50"), std::string::npos) << Text("Totals");
  Save("summary-and-report.png");
  // The page exports the report: a workbook with bold headings and group totals (XF 21 is the
  // bold style), read back by an independent reader; a folder that is not there is refused.
  sheet::RegisterSheetClasses(com::ClassRegistry::Instance());
  EXPECT_EQ(Text("Export", Variant((dir / "gifts.xls").string())), "saved");
  const std::string book = ReadBackWorkbook(dir / "gifts.xls");
  for (const char* cell : {"[0, 0, 1, \"Region\", 21]", "[0, 3, 1, \"Amount\", 21]", ", 3, 2, 37.0, 21]", ", 3, 2, 415.5, 21]",
                           ", 2, 2, 3.0, 21]", ", 2, 1, \"Ada Lund\", 15]"})
    EXPECT_NE(book.find(cell), std::string::npos) << cell << " in " << book;
  EXPECT_EQ(Text("Export", Variant((dir / "none" / "gifts.xls").string())).rfind("failed: An error occurred while exporting.", 0), 0u);
  // The virtual report: only the first block of its 100,000 rows was asked of the page.
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("VirtualRows").find("Row 1") != std::string::npos; }, 20000))
      << Text("LastError") << " " << Text("VirtualRows");
  EXPECT_EQ(Text("Asked"), "0+100");

  Call("CloseFirstGroup");
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Headings").find("Bergen") == std::string::npos; }, 10000)) << Text("Headings");
  EXPECT_NE(Text("Headings").find("South"), std::string::npos);
  EXPECT_NE(Text("Totals").find("37.00"), std::string::npos);  // the closed group's heading keeps its totals
  Save("report-group-closed.png");
  std::filesystem::remove_all(dir);
}

// A view whose rows fit their content ("rows" "autosize"): a long note wraps in its narrow
// column, and its row is as tall as all its lines; a short one keeps the default height.
constexpr const char* kWrapSummary = R"(<summary>
  <view name="recent" display="Notes" categorydisplay="Donor">
    <settings><rows autosize="true"/><columns><column field="given">Date</column><column field="note">Note</column></columns>
      <dataset><sql>SELECT summarytype, id, giftid, given, note FROM notes</sql></dataset></settings>
  </view>
</summary>)";

TEST_F(DesktopPage, ASummaryWhoseRowsFitTheirContentShowsEveryLineOfAWrappedValue) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bvc-wrap-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "summary.xml") << kWrapSummary;
  auto settings = MakeFake();
  settings->On("GetValue", [](std::span<Variant> a) {
    if (a[0].ToString() == "rows" && a[1].ToString() == "autosize") return Variant(true);
    return a[2];
  });
  std::vector<Variant> defs = {Variant(MakeColumn({"given", "given", "Date", true, true, 100, 7})),
                               Variant(MakeColumn({"note", "note", "Note", true, true, 120, 8}))};
  settings->On("ColumnDefinitions", [defs](std::span<Variant>) { return Variant(com::SafeArray::FromVector(defs)); });
  host.provider->On("GetSettings", [settings](std::span<Variant>) { return Variant(settings); });
  host.document->On("GetDataSet", [](std::span<Variant>) {
    return Rows({"summarytype", "id", "giftid", "given", "note"},
                {{Variant(2), Variant(31), Variant(7), Variant("3/14/2026"), Variant("Short")},
                 {Variant(2), Variant(32), Variant(8), Variant("1/2/2026"),
                  Variant("Asked to be called in the spring about the building fund and a visit")}});
  });
  Open("controls.html", kPage, {{"SummaryFile", Variant((dir / "summary.xml").string())}});
  std::string heights;
  ASSERT_TRUE(gtk::RunUntil([&] {
    heights = Text("SummaryHeights");
    return heights.find(',') != std::string::npos && std::stoi(heights.substr(heights.find(',') + 1)) > 20;
  }, 30000)) << Text("LastError") << " " << heights;
  Save("summary-wrapped-rows.png");
  EXPECT_EQ(heights.substr(0, heights.find(',')), "20") << "one line at the default height";
  EXPECT_GE(std::stoi(heights.substr(heights.find(',') + 1)), 3 * 13) << "the note's lines: " << heights;
  EXPECT_EQ(Text("SummaryCut"), "");
  EXPECT_EQ(Text("LastError").rfind("summary", 0), std::string::npos) << Text("LastError");
  std::filesystem::remove_all(dir);
}

// Two menu captions: one wide enough for its caption, one narrower than its arrow picture. The
// page reads back where the face's parts stand (pixels from the control's corner), the arrow
// picture's pixels and the caption's width against its text measured in the control's font;
// below them two drop-down buttons, whose areas are read back the same way.
constexpr const char* kMenuPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Menu captions</title>
<script src="res://bvcontrols.dll/pagecontrol.js"></script>
<script src="res://bvcontrols.dll/controls-shared.js"></script>
<style>body { margin: 8px; font: 9pt "DejaVu Sans", sans-serif; background: #fff; } div { margin: 6px 0; }</style>
</head><body>
<div><bv-menudropdown id="MD1" caption="Mixed Case" style="width: 200px; height: 16px"></bv-menudropdown></div>
<div><bv-menudropdown id="MD2" caption="Narrow" style="width: 20px; height: 16px"></bv-menudropdown></div>
<div><bv-buttondropdown id="DD1" caption="Split" style="width: 120px; height: 22px"></bv-buttondropdown></div>
<div><bv-buttondropdown id="DD2" caption="Whole" style="width: 120px; height: 22px"></bv-buttondropdown></div>
<script>
function El(id) { return document.getElementById(id); }
function Place(id, cls) {
  var host = El(id).getBoundingClientRect(), r = (cls ? El(id).querySelector('.' + cls) : El(id)).getBoundingClientRect();
  return [Math.round(r.left - host.left), Math.round(r.top - host.top), Math.round(r.width), Math.round(r.height)].join(',');
}
// Left, top, width and height of the control, its arrow picture, focus box and caption.
function Parts(id) {
  return ['', 'bv-md-arrow', 'bv-md-focus', 'bv-md-caption'].map(function (c) { return Place(id, c); }).join(' ');
}
function Shown(id) { return getComputedStyle(El(id).querySelector('.bv-md-focus')).display; }
function CaptionText(id) { return El(id).querySelector('.bv-md-caption').textContent; }
// The caption's width over its text's width in the control's own font (not bold).
function CaptionRatio(id) {
  var cap = El(id).querySelector('.bv-md-caption'), g = document.createElement('canvas').getContext('2d');
  g.font = getComputedStyle(El(id)).font;
  if (!cap.style.width) return 'unset';
  return (cap.getBoundingClientRect().width / g.measureText(cap.textContent).width).toFixed(2);
}
// The arrow picture's drawn pixels: the columns of each row, and of column 19.
function ArrowPixels() {
  var c = El('MD1').querySelector('.bv-md-arrow'), d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  var out = [c.width + 'x' + c.height];
  for (var y = 0; y < c.height; y++) {
    var cols = [];
    for (var x = 0; x < 19; x++) { var i = (y * c.width + x) * 4; if (d[i + 3]) cols.push(x); }
    if (cols.length) out.push(y + ':' + cols[0] + '-' + cols[cols.length - 1] + '/' + cols.length);
  }
  var rows = 0, colour = '';
  for (var y = 0; y < c.height; y++) { var i = (y * c.width + 19) * 4; if (d[i + 3]) { rows++; colour = d[i] + ' ' + d[i + 1] + ' ' + d[i + 2]; } }
  out.push('c19:' + rows + ' ' + colour);
  return out.join(' ');
}
function Layers(id) {
  var z = function (cls) { return getComputedStyle(El(id).querySelector('.' + cls)).zIndex; };
  return [z('bv-md-caption'), z('bv-md-arrow'), z('bv-md-focus')].join(' ');
}
function FocusFirst() { El('MD1').focus(); return Shown('MD1'); }
function WriteCaption(text) { MD2.Caption = text; return 'ok'; }
// Drop-down buttons: the caption area, the divider (or "hidden"), the arrow area and the arrow's rows.
function ButtonCaption(id) { return El(id).querySelector('.bv-dd-caption').textContent; }
function SetDefault() { DD1.DefaultMenuId = 5; return 'ok'; }
function Face(id) {
  var e = El(id), h = e.getBoundingClientRect(), div = e.querySelector('.bv-dd-divider');
  var at = function (el) {
    var r = el.getBoundingClientRect();
    return [Math.round(r.left - h.left), Math.round(r.top - h.top), Math.round(r.width), Math.round(r.height)].join(',');
  };
  var out = [at(e.querySelector('.bv-dd-caption')), getComputedStyle(div).display === 'none' ? 'hidden' : at(div),
               at(e.querySelector('.bv-dd-arrow'))];
  var lines = e.querySelectorAll('.bv-dd-line');
  for (var i = 0; i < lines.length; i++) out.push(at(lines[i]));
  return out.join(' ');
}
</script></body></html>)";

TEST_F(DesktopPage, AMenuCaptionsFaceStandsAsItsPartsAreLaidOut) {
  Open("menus.html", kMenuPage, {});
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("CaptionText", Variant("MD1")) == "Mixed Case"; }, 20000))
      << Text("CaptionText", Variant("MD1"));
  // The persisted caption keeps its case; arrow, focus box and caption at their places.
  EXPECT_EQ(Text("ArrowPixels"), "23x12 4:6-12/7 5:7-11/5 6:8-10/3 7:9-9/1 c19:12 24 24 24");
  EXPECT_EQ(Text("Layers", Variant("MD1")), "2 1 0");  // caption, then the arrow, then the focus box
  EXPECT_EQ(Text("CaptionRatio", Variant("MD1")), "1.25");
  EXPECT_EQ(Text("Shown", Variant("MD1")), "none");
  EXPECT_EQ(Text("FocusFirst"), "block");
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Shown", Variant("MD1")) == "block"; }, 5000));
  // The control, the picture at -1,0 (23 x 12), the focus box at 1,0 (15 x 12), the caption
  // from 24 on as high as the control.
  const std::string parts = Text("Parts", Variant("MD1"));
  EXPECT_EQ(parts.substr(0, parts.rfind(',', parts.rfind(',') - 1)), "0,0,200,16 -1,0,23,12 1,0,15,12 24,0") << parts;
  EXPECT_EQ(parts.substr(parts.rfind(',') + 1), "16") << parts;
  Save("menu-captions.png");
  // Narrower than the arrow picture: the caption keeps the width it had, and its height is the
  // control's; written by script it shows in upper case at 1.25 times its text's width.
  EXPECT_EQ(Text("CaptionRatio", Variant("MD2")), "unset");
  EXPECT_EQ(Text("Parts", Variant("MD2")).substr(0, 11), "0,0,20,16 -");
  const std::string narrow = Text("Parts", Variant("MD2"));
  EXPECT_EQ(narrow.substr(narrow.rfind(',') + 1), "16") << narrow;
  EXPECT_EQ(Text("CaptionText", Variant("MD2")), "Narrow");
  EXPECT_EQ(Text("WriteCaption", Variant("Later")), "ok");
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("CaptionText", Variant("MD2")) == "LATER"; }, 5000));
  EXPECT_EQ(Text("CaptionRatio", Variant("MD2")), "1.25");
}

TEST_F(DesktopPage, ADropDownButtonIsSplitOnlyWithADefaultItem) {
  // Two buttons 120 by 22 pixels on the menu page; DD1 is given a default item by script.
  Open("menus.html", kMenuPage, {});
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("ButtonCaption", Variant("DD2")) == "Whole"; }, 20000))
      << Text("ButtonCaption", Variant("DD2"));
  EXPECT_EQ(Text("SetDefault"), "ok");
  // With a default item: the caption area to the divider at W - 20, the arrow area 18 wide with
  // the rightmost column left to the control's background; the arrow from W - 14, 8 down.
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("Face", Variant("DD1")).find("hidden") == std::string::npos; }, 5000));
  EXPECT_EQ(Text("Face", Variant("DD1")),
            "0,0,100,22 100,0,1,22 101,0,18,22 106,8,7,1 107,9,5,1 108,10,3,1 109,11,1,1");
  // Without one: no divider, the arrow area to the edge, the arrow where it was.
  EXPECT_EQ(Text("Face", Variant("DD2")), "0,0,101,22 hidden 101,0,19,22 106,8,7,1 107,9,5,1 108,10,3,1 109,11,1,1");
  Save("drop-down-buttons.png");
}

}  // namespace
}  // namespace bvcontrols::test
