// The notifications, action and start pages, headless on the script host against a small
// stand-in document and host: the due texts, the list's buttons (open, dismiss, dismiss all),
// the refresh, the action page offline and online, and the start page's columns, placing,
// note and the rule that only the program's own pages reach window.external.
#include <gtest/gtest.h>

#include <filesystem>

#include "ModulePageHarness.h"
#include "testing/page_scripts.h"
#include "testing/page_test.h"

namespace qvbase {
namespace {

const std::filesystem::path kPages = QVBASE_PAGES;
using qvbase_test::kDom;
using qvbase_test::kHost;

class ModulePages : public testing_support::PageScriptTest {
 protected:
  static com::ComPtr<script::ScriptControl> Load(const std::string& page, const std::string& before = "") {
    auto control = Run(kDom, std::string(kHost) + "\n" + before + "\n" +
                                 testing_support::PageScripts(kPages / page, {}));
    return control;
  }
};

TEST_F(ModulePages, DueTextsCountDaysHoursAndMinutes) {
  auto page = Load("notifications.htm");
  const std::pair<int, const char*> cases[] = {
      {0, "Now"},
      {5, "5 minutes"},
      {1, "1 minute"},
      {-1, "1 minute overdue"},
      {61, "1 hour, 1 minute"},
      {120, "2 hours, 0 minutes"},
      {1440 + 59, "1 day, 0 hours"},
      {2 * 1440 + 60 + 5, "2 days, 1 hour"},
      {-(1440 + 120), "1 day, 2 hours overdue"},
  };
  for (const auto& [minutes, text] : cases) EXPECT_EQ(Js(*page, "DueText(" + std::to_string(minutes) + ")"), text) << minutes;
  // Whole minutes of the clock: 10:00:59 to 10:01:00 is one.
  EXPECT_EQ(Js(*page, "MinutesUntil(new Date(2026, 0, 1, 10, 1, 0), new Date(2026, 0, 1, 10, 0, 59))"), "1");
  EXPECT_EQ(Js(*page, "MinutesUntil(new Date(2026, 0, 1, 10, 0, 59), new Date(2026, 0, 1, 10, 0, 0))"), "0");
  // The subject's date in the general date form: the date alone at midnight.
  const std::pair<const char*, const char*> dates[] = {
      {"new Date(2026, 0, 5)", "d.toLocaleDateString()"},
      {"new Date(2026, 0, 5, 0, 0, 1)", "d.toLocaleDateString() + ' ' + d.toLocaleTimeString()"},
      {"new Date(2026, 0, 5, 12, 30)", "d.toLocaleDateString() + ' ' + d.toLocaleTimeString()"},
  };
  for (const auto& [date, text] : dates)
    EXPECT_EQ(Js(*page, std::string("(function (d) { return DateText(d) === ") + text + "; })(" + date + ")"), "True")
        << date;
}

TEST_F(ModulePages, TheListOpensAndDismissesNotifications) {
  auto page = Load("notifications.htm", "__notes = [Note('n1', 'Call Ann', -3), Note('n2', 'Thank Bob', 90), Note('n3', 'Board', 0)];");
  Js(*page, "__load()");
  EXPECT_EQ(Js(*page, "Rows().length"), "3");
  EXPECT_EQ(Js(*page, "Rows()[0].className"), "selected");
  EXPECT_EQ(Js(*page, "Rows()[0].children[1].textContent"), "3 minutes overdue");
  EXPECT_EQ(Js(*page, "Rows()[1].children[1].textContent"), "1 hour, 30 minutes");
  EXPECT_EQ(Js(*page, "Rows()[0].children[0].textContent.indexOf('Call Ann (')"), "0");
  EXPECT_EQ(Js(*page, "[document.getElementById('DismissAllBtn').disabled, document.getElementById('OpenBtn').disabled]"
                      ".join()"), "false,false");

  // Open: the reference runs, the window stays; a double click opens its own row.
  Js(*page, "OpenItem(); Rows()[1].ondblclick()");
  EXPECT_EQ(Js(*page, "__executed.join()"), "quorvane://donors/n1,quorvane://donors/n2");
  EXPECT_EQ(Js(*page, "__closed.length"), "0");

  // One the host dropped meanwhile is said to be gone, and nothing opens.
  Js(*page, "__notes.splice(1, 1); Select(1); OpenItem()");
  EXPECT_EQ(Js(*page, "__messages.join()"), "Notification was not found: n2");
  EXPECT_EQ(Js(*page, "__executed.length"), "2");

  // The timer sees the changed count and refills; a notification added elsewhere shows too.
  Js(*page, "__intervals[0]()");
  EXPECT_EQ(Js(*page, "Rows().length"), "2");
  Js(*page, "__notes.push(Note('n4', 'New gift', 10)); __intervals[0]()");
  EXPECT_EQ(Js(*page, "Rows()[2].children[0].textContent.indexOf('New gift')"), "0");

  // Dismiss the selected one; the list refills and the first row is selected.
  Js(*page, "Select(1); DismissItem()");
  EXPECT_EQ(Js(*page, "__notes.map(function (n) { return n.Id; }).join()"), "n1,n4");
  EXPECT_EQ(Js(*page, "Rows().length + ' ' + Rows()[0].className"), "2 selected");

  // Dismiss all: the collection and the list empty, the buttons go off, the window closes.
  Js(*page, "DismissAll()");
  EXPECT_EQ(Js(*page, "__notes.length + ' ' + Rows().length"), "0 0");
  EXPECT_EQ(Js(*page, "document.getElementById('OpenBtn').disabled && document.getElementById('DismissBtn').disabled"), "True");
  EXPECT_EQ(Js(*page, "__closed.join()"), "notify");
  EXPECT_EQ(Js(*page, "__intervals[0] === null"), "True");
}

TEST_F(ModulePages, AnEmptyListLeavesEveryButtonOff) {
  auto page = Load("notifications.htm");
  Js(*page, "__load()");
  EXPECT_EQ(Js(*page, "Rows().length"), "0");
  EXPECT_EQ(Js(*page, "['DismissAllBtn', 'OpenBtn', 'DismissBtn'].every(function (id) { return document.getElementById(id).disabled; })"),
            "True");
  Js(*page, "OpenItem(); DismissItem(); CloseWindow()");
  EXPECT_EQ(Js(*page, "__executed.length + ' ' + __closed.join()"), "0 notify");
}

TEST_F(ModulePages, TheActionPageSaysWhatItCannotDo) {
  struct Case {
    bool online;
    const char* message;
    const char* status;
  };
  const Case cases[] = {
      {false, "You are currently offline. Connect to the internet and try again.", ""},
      {true, "No weather service is available: this program has no web-service loader.",
       "Looking up weather for zipcode: 98052"},
  };
  for (const Case& c : cases) {
    auto page = Load("action.htm", std::string("__online = ") + (c.online ? "true;" : "false;"));
    Js(*page, "document.getElementById('zipcode').value = '98052'; Lookup()");
    EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), c.message);
    EXPECT_EQ(Js(*page, "__status.join()"), c.status);
    EXPECT_EQ(Js(*page, "document.getElementById('result').style.display"), "none");
  }
  auto page = Load("action.htm");
  Js(*page, "GoBack()");
  EXPECT_EQ(Js(*page, "__home + ' ' + __closed.join()"), "1 action");
}

TEST_F(ModulePages, TheGridShowsOneColumnPer300Pixels) {
  auto page = Load("startpage.htm");
  const std::pair<int, int> cases[] = {{301, 1}, {449, 1}, {450, 2}, {750, 2}, {899, 3}, {1050, 4}, {1600, 4}};
  for (const auto& [width, columns] : cases)
    EXPECT_EQ(Js(*page, "ColumnCount(" + std::to_string(width) + ")"), std::to_string(columns)) << width;
}

TEST_F(ModulePages, WidgetsArePlacedRowByRow) {
  auto page = Load("startpage.htm");
  struct Case {
    const char* spans;
    int columns;
    const char* places;  // row.column.span each
    bool more;
  };
  const Case cases[] = {
      {"[1, 1, 1]", 2, "1.1.1 1.2.1 2.1.1", false},
      {"[3]", 2, "1.1.2", false},                  // wider than the grid: the grid
      {"[-1, 1]", 3, "1.1.3 2.1.1", false},         // -1: the full width
      {"[1, 2]", 2, "1.1.1 2.1.2", false},          // does not fit into column 2 of 2
      {"[0, 1]", 4, "1.1.1 1.2.1", false},
      {"[-1, -1, -1, -1, -1, -1, -1, -1, -1, 1]", 2, "1.1.2 2.1.2 3.1.2 4.1.2 5.1.2 6.1.2 7.1.2 8.1.2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spans);
    const std::string plan = "PlaceWidgets(" + std::string(c.spans) + ", " + std::to_string(c.columns) + ")";
    EXPECT_EQ(Js(*page, plan + ".places.map(function (p) { return p.row + '.' + p.column + '.' + p.span; }).join(' ')"),
              c.places);
    EXPECT_EQ(Js(*page, plan + ".more"), c.more ? "True" : "False");
  }
}

TEST_F(ModulePages, OnlyTheProgramsOwnPagesReachTheProgram) {
  auto page = Load("startpage.htm");
  const std::pair<const char*, bool> cases[] = {
      {"quorvane://donors/widget", true},
      {"res://benivo.dll/HTML/widget.htm", true},
      {"RES://qvbase.dll/HTML/x.htm", true},
      {"file:///opt/benivo/widgets/giving.htm", true},
      {"file:///opt/benivo/../../home/u/evil.htm", false},
      {"file:///opt/benivo%2F..%2F..%2Ftmp/evil.htm", false},
      {"file:///opt/benivoX/widget.htm", false},
      {"file:///tmp/widget.htm", false},
      {"https://example.org/widget", false},
      {"http://localhost/widget", false},
      {"javascript:alert(1)", false},
      {"widget.htm", false},
      {"", false},
  };
  for (const auto& [content, own] : cases)
    EXPECT_EQ(Js(*page, std::string("WidgetGetsExternal('") + content + "', window.external.AppDir)"), own ? "True" : "False")
        << content;
}

TEST_F(ModulePages, TheStartPageLaysOutTheWidgetsInFrames) {
  auto page = Load("startpage.htm",
                   "for (var i = 1; i <= 6; i++) __widgets.push({ Title: 'W' + i, ColumnSpan: i === 3 ? 2 : 1, Height: 100 + i,"
                   "  Content: i === 2 ? 'https://example.org/w' : 'quorvane://donors/w' + i });");
  // The panels' controls, as the library's element makes them.
  Js(*page, "var __panels = {}; PanelControl = function (id) { return __panels[id] || (__panels[id] = {}); };"
            "document.getElementById('grid').clientWidth = 1000;");
  Js(*page, "__load()");
  EXPECT_EQ(Js(*page, "__panelTitle"), "Ann's Start Page");
  EXPECT_EQ(Js(*page, "__menu.join('|')"), "begin 0|<div style='padding-left:7;padding-right:7;'>Welcome, Ann.</div>|end");
  // 1000 pixels: three columns; W3 spans two and does not fit after W1 and W2.
  EXPECT_EQ(Js(*page, "StartPage.columns"), "3");
  EXPECT_EQ(Js(*page, "[1,2,3].map(function (r) { return ['a','b','c','d'].map(function (c) {"
                      "  var td = document.getElementById('td' + r + c); return td.style.display === 'none' ? '-' :"
                      "  td.children.length ? td.colSpan : '0'; }).join(''); }).join(' ')"),
            "110- 2-1- 110-");
  EXPECT_EQ(Js(*page, "document.getElementById('tr3').style.display + '|' + document.getElementById('tr4').style.display"),
            "|none");
  EXPECT_EQ(Js(*page, "document.getElementById('more').style.display"), "none");
  auto cell = [](const char* id) { return std::string("document.getElementById('") + id + "')"; };
  // The frame: nine cells of their classes, the title on top, the panel in the body.
  for (const char* cls : {"widget-top-left", "widget-top", "widget-top-right", "widget-left", "widget-body", "widget-right",
                          "widget-bottom-left", "widget-bottom", "widget-bottom-right", "widget-title"})
    EXPECT_EQ(Js(*page, "__count(" + cell("td1a") + ", '" + cls + "')"), "1") << cls;
  EXPECT_EQ(Js(*page, cell("td1a") + ".children[0].children[0].children[1].children[0].textContent"), "W1");
  EXPECT_EQ(Js(*page, cell("tdo1a") + ".style.height"), "101px");
  EXPECT_EQ(Js(*page, cell("tdo1a") + ".tagName"), "bv-widgetpanel");
  // Own pages get window.external; the remote one gets none.
  EXPECT_EQ(Js(*page, "__panels.tdo1a.Content + ' ' + (__panels.tdo1a.ExternalHandler === window.external)"),
            "quorvane://donors/w1 true");
  EXPECT_EQ(Js(*page, "__panels.tdo1b.Content + ' ' + ('ExternalHandler' in __panels.tdo1b)"), "https://example.org/w false");
  EXPECT_EQ(Js(*page, "__panels.tdo2a.Content"), "quorvane://donors/w3");

  // Narrower, two columns: everything is placed anew, four rows now.
  Js(*page, "document.getElementById('grid').clientWidth = 640; Layout(); __run()");
  EXPECT_EQ(Js(*page, "StartPage.columns"), "2");
  EXPECT_EQ(Js(*page, "[1,2,3,4].map(function (r) { return document.getElementById('tr' + r).style.display; }).join('|')"),
            "|||");
  EXPECT_EQ(Js(*page, cell("td1c") + ".style.display + ' ' + " + cell("td1c") + ".children.length"), "none 0");
  EXPECT_EQ(Js(*page, "__panels.tdo3b.Content + ' ' + __panels.tdo4a.Content"),
            "quorvane://donors/w5 quorvane://donors/w6");
  // A width of 300 pixels or less, or an unchanged one, leaves the layout alone.
  Js(*page, "document.getElementById('grid').clientWidth = 280; Layout()");
  EXPECT_EQ(Js(*page, "StartPage.columns + ' ' + StartPage.width"), "2 640");
}

TEST_F(ModulePages, AWidgetPastTheEighthRowShowsTheNote) {
  auto page = Load("startpage.htm",
                   "for (var i = 1; i <= 40; i++) __widgets.push({ Title: 'W' + i, ColumnSpan: 1, Height: 80,"
                   "  Content: 'quorvane://donors/w' + i });");
  Js(*page, "PanelControl = function () { return {}; }; document.getElementById('grid').clientWidth = 1300; __load()");
  EXPECT_EQ(Js(*page, "document.getElementById('more').style.display"), "");
  EXPECT_EQ(Js(*page, "document.getElementById('td8d').children.length + ' ' + document.getElementById('tr8').style.display"),
            "1 ");
}

}  // namespace
}  // namespace qvbase
