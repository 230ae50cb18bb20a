// The list grid on the desktop back end under a private Xvfb: rows of an HTML column grow to
// their text, lower than the default too (and follow a column resize by hand, a new default
// height and the fixed-height type; SetRowHeight() fits them to their content) and a list of
// low rows fills its view, a long list whose rows have different heights scrolls to the right rows, and a grid of
// 100,000 plain rows scrolls at the speed it always had (the figure is kept beside the pictures).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_page.h"
#include "gtk/synthetic_input.h"

namespace bvcontrols::test {
namespace {

constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Notes</title>
<link rel="stylesheet" href="res://bvcontrols.dll/grid.css">
<link rel="stylesheet" href="res://bvcontrols.dll/lists.css">
<script src="res://bvcontrols.dll/pagecontrol.js"></script>
<script src="res://bvcontrols.dll/grid.js"></script>
<script src="res://bvcontrols.dll/lists.js"></script>
<style>body { margin: 8px; font: 9pt "DejaVu Sans", sans-serif; }</style>
</head><body>
<bv-listcontrol id="List1" style="height: 420px; width: 600px"></bv-listcontrol>
<script>
window.onerror = function (m) { window.lastError = m; };
window.addEventListener('load', function () {
  try {
    List1.ImportXMLString(external.Rows);
    if (external.NoteType) List1.SetSpecialColumnType(1, external.NoteType);
  } catch (e) { window.lastError = 'load: ' + e.message; }
});
function LastError() { return String(window.lastError || ''); }
function Body() { return document.querySelector('.bv-grid-body'); }
function Ready() { var g = document.querySelector('.bv-grid'); return g && g.dataset.painted ? 'yes' : ''; }
// "position:height" of every drawn data row, in pixels, in order.
function RowHeights() {
  return Array.prototype.map.call(document.querySelectorAll('.bv-grid-row'), function (r) {
    return r.dataset.pos + ':' + Math.round(r.getBoundingClientRect().height);
  }).join(',');
}
// The height the control keeps for a row number (twips), as the page reads it.
function ModelHeight(n) { return String(List1.Rows.Item(n).Height); }
// Cells whose content is cut at the bottom ("position/column key"), none when every cell shows all.
function CutCells() {
  var cut = [];
  document.querySelectorAll('.bv-grid-row').forEach(function (r) {
    r.querySelectorAll('.bv-grid-cell').forEach(function (c) { if (c.scrollHeight > c.clientHeight + 1) cut.push(r.dataset.pos + '/' + c.dataset.key); });
  });
  return cut.join(',');
}
// A drag of the Note heading's right edge by dx pixels, as the hand does it.
function DragNoteEdge(dx) {
  var h = document.querySelectorAll('.bv-grid-hcell')[1], r = h.getBoundingClientRect();
  var x = r.right - 2, y = r.top + r.height / 2;
  h.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, clientX: x, clientY: y }));
  document.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, clientX: x + dx, clientY: y }));
  document.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, clientX: x + dx, clientY: y }));
  return 'ok';
}
// The height one line of text takes in a cell of the list (pixels, padding left out).
function LineHeight() {
  var c = document.createElement('div');
  c.className = 'bv-grid-cell';
  c.style.cssText = 'display: block; position: absolute; visibility: hidden; width: 200px';
  c.textContent = 'One line';
  Body().appendChild(c);
  var st = getComputedStyle(c), h = c.getBoundingClientRect().height - parseFloat(st.paddingTop) - parseFloat(st.paddingBottom);
  c.remove();
  return String(Math.ceil(h));
}
// Pixels at the bottom of the body that no drawn row covers.
function BlankBand() {
  var rows = document.querySelectorAll('.bv-grid-row'), b = Body(), bottom = b.getBoundingClientRect().top + b.clientHeight;
  var covered = rows.length ? rows[rows.length - 1].getBoundingClientRect().bottom : 0;
  return String(Math.max(0, Math.round(bottom - covered)));
}
// The rows the renderer told the control are in view, and the drawn rows that show in the body.
function BodyHeight() { return String(Body().clientHeight); }
function ViewCount() { return String(document.getElementById('List1').view.lastView.split(':')[1]); }
function ShownCount() {
  var b = Body(), top = b.getBoundingClientRect().top, bottom = top + b.clientHeight, n = 0;
  document.querySelectorAll('.bv-grid-row').forEach(function (r) {
    var x = r.getBoundingClientRect();
    if (x.bottom > top + 0.5 && x.top < bottom - 0.5) n++;
  });
  return String(n);
}
function SetRowTwips(n) { List1.Rows.Item(n).Height = 600; return 'ok'; }
function SetType(t) { List1.SetSpecialColumnType(1, t); return 'ok'; }
function SetHeight(twips) { if (twips) List1.SetRowHeight(twips); else List1.SetRowHeight(); return 'ok'; }
function ScrollTop(y) { Body().scrollTop = y; return String(Body().scrollTop); }
function Extent() { return String(Body().scrollHeight); }
// The first data row at the top of the body: "position|text".
function TopRow() {
  var b = Body().getBoundingClientRect(), rows = document.querySelectorAll('.bv-grid-row');
  for (var i = 0; i < rows.length; i++) {
    var r = rows[i].getBoundingClientRect();
    if (r.bottom > b.top + 1) return rows[i].dataset.pos + '|' + rows[i].textContent;
  }
  return '';
}
// The first row in view as the control has it (the view-state string's top row).
function ControlTop() { return String(List1.GetState()).split(';')[1]; }
// Milliseconds per scroll step over the list: the body moved and the rows drawn for it.
function ScrollTiming(rows) {
  var v = document.getElementById('List1').view, b = Body(), n = 300, t0 = performance.now();
  for (var i = 0; i < n; i++) { b.scrollTop = ((i * 7919) % (rows - 40)) * 20; v.draw(true); }
  return String((performance.now() - t0) / n);
}
</script></body></html>)";

// The list as the grid imports it: a Name column and a Note column 200 pixels wide.
std::string Rows(const std::vector<std::string>& notes) {
  std::string xml = R"(<grid><column key="Name" caption="Name" width="1500"/><column key="Note" caption="Note" width="3000"/>)";
  for (std::size_t i = 0; i < notes.size(); ++i)
    xml += "<row><cell>Donor " + std::to_string(i + 1) + "</cell><cell>" + notes[i] + "</cell></row>";
  return xml + "</grid>";
}

std::vector<int> Heights(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) out.push_back(std::stoi(item.substr(item.find(':') + 1)));
  return out;
}

class ListControlPage : public DesktopPage {
 protected:
  void Show(const std::string& rows, std::int32_t type) {
    Open("notes.html", kPage, {{"Rows", Variant(rows)}, {"NoteType", Variant(type)}});
    ASSERT_TRUE(gtk::RunUntil([&] { return Text("Ready") == "yes"; }, 30000)) << Text("LastError");
    gtk::RunUntil([] { return false; }, 300);
  }
  // Waits until the drawn heights stop changing and gives them.
  std::vector<int> SettledHeights() {
    std::string last;
    for (int i = 0; i < 40; ++i) {
      gtk::RunUntil([] { return false; }, 150);
      const std::string now = Text("RowHeights");
      if (now == last && !now.empty()) break;
      last = now;
    }
    return Heights(last);
  }
};

const std::vector<std::string> kNotes = {
    "One line",
    "First line&lt;br&gt;second line&lt;br&gt;third line",
    "A note long enough to wrap in a column two hundred pixels wide, over three lines or more of text",
    "&lt;b&gt;Bold&lt;/b&gt; and short",
};

TEST_F(ListControlPage, HtmlRowsAreAsTallAsTheirTextAndFollowAResizeTheDefaultAndTheFixedType) {
  Show(Rows(kNotes), 1 /* columnHTML */);
  std::vector<int> h = SettledHeights();
  ASSERT_EQ(h.size(), 4u) << Text("RowHeights");
  Save("listcontrol-html-rows.png");
  // A row is as tall as its tallest line and 5 pixels: one line is lower than the default 20.
  const int line = std::stoi(Text("LineHeight"));
  EXPECT_EQ(h[0], line + 5);
  EXPECT_LT(h[0], 20) << "one line is lower than the default height";
  EXPECT_GE(h[1], 3 * 13) << "three lines";
  EXPECT_GT(h[2], 2 * 13) << "wrapped text";
  EXPECT_EQ(h[3], line + 5);
  EXPECT_EQ(Text("CutCells"), "") << "every line of every note shows";
  // The control answers the heights the page laid out (twips).
  EXPECT_EQ(Text("ModelHeight", Variant(std::int32_t{2})), std::to_string(h[1] * 15));
  EXPECT_EQ(Text("ModelHeight", Variant(std::int32_t{1})), std::to_string(h[0] * 15));

  // A narrower column by hand: the wrapped note takes more lines.
  Call("DragNoteEdge", Variant(std::int32_t{-100}));
  const std::vector<int> narrow = SettledHeights();
  ASSERT_EQ(narrow.size(), 4u);
  Save("listcontrol-html-rows-narrow.png");
  EXPECT_GT(narrow[2], h[2]);
  EXPECT_EQ(narrow[1], h[1]) << "lines broken by the markup stay as many";
  EXPECT_EQ(Text("CutCells"), "");

  // A new default height (twips) measures anew: every row keeps what its text needs, the
  // short ones lower than the new default.
  Call("SetHeight", Variant(std::int32_t{600}));
  const std::vector<int> tall = SettledHeights();
  ASSERT_EQ(tall.size(), 4u);
  EXPECT_EQ(tall[0], h[0]);
  EXPECT_EQ(tall[3], h[3]);
  EXPECT_EQ(tall[2], narrow[2]);

  // The fixed-height type: every row at the default height.
  Call("SetType", Variant(std::int32_t{64}));
  const std::vector<int> fixed = SettledHeights();
  Save("listcontrol-html-fixed.png");
  EXPECT_EQ(fixed, (std::vector<int>{40, 40, 40, 40}));
  EXPECT_EQ(Text("ModelHeight", Variant(std::int32_t{2})), "600");
  // SetRowHeight() fits them to their content all the same, short rows at the default.
  Call("SetHeight", Variant(std::int32_t{0}));
  const std::vector<int> fitted = SettledHeights();
  ASSERT_EQ(fitted.size(), 4u);
  EXPECT_EQ(fitted[1], tall[1]);
  EXPECT_EQ(fitted[2], tall[2]);
  EXPECT_EQ(fitted[0], 40);
  EXPECT_EQ(Text("LastError"), "");
}

// Rows without a type keep one height, or the one set by hand, until SetRowHeight() fits them
// to their content.
TEST_F(ListControlPage, PlainRowsKeepOneHeightUntilFittedToTheirContent) {
  Show(Rows(kNotes), 0);
  EXPECT_EQ(SettledHeights(), (std::vector<int>{20, 20, 20, 20}));
  Call("SetRowTwips", Variant(std::int32_t{2}));
  EXPECT_EQ(SettledHeights(), (std::vector<int>{20, 40, 20, 20}));
  Call("SetHeight", Variant(std::int32_t{0}));
  const std::vector<int> fitted = SettledHeights();
  ASSERT_EQ(fitted.size(), 4u);
  EXPECT_EQ(fitted[0], 20);
  EXPECT_EQ(fitted[1], 20) << "plain text shows its markup on one line";
  EXPECT_EQ(fitted[3], 20);
}

// 3,000 rows, every third one of three lines: the scroll bar spans every row at its height and
// a scroll position shows the row that lies there.
TEST_F(ListControlPage, RowsOfDifferentHeightsScrollToTheRightRows) {
  std::vector<std::string> notes;
  for (int i = 0; i < 3000; ++i) notes.push_back(i % 3 == 1 ? "a&lt;br&gt;b&lt;br&gt;c" : "one");
  const auto start = std::chrono::steady_clock::now();
  Show(Rows(notes), 1);
  SettledHeights();
  const std::vector<int> h = SettledHeights();
  ASSERT_GE(h.size(), 3u);
  const int tall = h[1], low = h[0];
  ASSERT_GT(tall, 20);
  // Every row measured: 2,000 short rows and 1,000 tall ones.
  const int extent = 2000 * low + 1000 * tall;
  EXPECT_TRUE(gtk::RunUntil([&] { return Variant(Text("Extent")).ToInt32() == extent; }, 20000)) << Text("Extent") << " " << extent;
  std::ofstream(std::string(BV_BVCONTROLS_ARTEFACTS) + "/listcontrol-measure.txt")
      << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
      << " ms from opening the page until every one of 3,000 growing rows was measured\n";
  // Row 1501 (position 1500) starts after 1000 short rows and 500 tall ones.
  Call("ScrollTop", Variant(std::int32_t{1000 * low + 500 * tall}));
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("TopRow").rfind("1500|Donor 1501", 0) == 0; }, 5000)) << Text("TopRow");
  Save("listcontrol-varied-scrolled.png");
  EXPECT_EQ(Text("CutCells"), "");
  // The control has the same row first in view.
  EXPECT_TRUE(gtk::RunUntil([&] { return Text("ControlTop") == "1501"; }, 3000)) << Text("ControlTop");
  // The last row at the very end.
  Call("ScrollTop", Variant(extent));
  const std::string last = "2999:" + std::to_string(low);
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("RowHeights").find(last) != std::string::npos; }, 5000)) << Text("RowHeights");
}

// One-line HTML rows, less than half the default height of 40 pixels, fill the view to its
// bottom, at the top of the list and scrolled, and the control hears how many rows show.
TEST_F(ListControlPage, RowsLowerThanTheDefaultFillTheView) {
  Show(Rows(std::vector<std::string>(500, "one")), 1);
  Call("SetHeight", Variant(std::int32_t{600}));
  const std::vector<int> h = SettledHeights();
  ASSERT_FALSE(h.empty());
  ASSERT_LT(h[0], 20);
  for (const std::int32_t y : {0, 200 * h[0] + 7}) {
    Call("ScrollTop", Variant(y));
    SettledHeights();
    EXPECT_EQ(Text("BlankBand"), "0") << "at " << y << ": " << Text("RowHeights");
    const int shown = std::stoi(Text("ShownCount")), body = std::stoi(Text("BodyHeight"));
    EXPECT_GE(shown, body / h[0]) << "as many rows as fit at their own height, " << body << " / " << h[0];
    EXPECT_GT(shown, (body + 39) / 40) << "more than fit at the default height";
    EXPECT_EQ(Text("ViewCount"), std::to_string(shown)) << "at " << y;
  }
  Save("listcontrol-low-rows.png");
}

// 100,000 plain rows scroll at the speed they always did: no heights are kept for them.
TEST_F(ListControlPage, AHundredThousandPlainRowsScrollWithoutMeasuring) {
  constexpr int kRows = 100000;
  std::vector<std::string> notes(kRows, "note");
  Show(Rows(notes), 0);
  const double perStep = Variant(Text("ScrollTiming", Variant(std::int32_t{kRows}))).ToDouble();
  std::ofstream(std::string(BV_BVCONTROLS_ARTEFACTS) + "/listcontrol-scroll-step.txt")
      << perStep << " ms per scroll step over " << kRows << " plain rows\n";
  EXPECT_EQ(Variant(Text("Extent")).ToInt32(), kRows * 20);
  Call("ScrollTop", Variant(std::int32_t{54321 * 20}));
  ASSERT_TRUE(gtk::RunUntil([&] { return Text("TopRow").rfind("54321|Donor 54322", 0) == 0; }, 5000)) << Text("TopRow");
  EXPECT_LT(perStep, 20.0);
}

}  // namespace
}  // namespace bvcontrols::test
