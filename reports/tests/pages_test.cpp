// The reports pages' scripts, headless: the save dialog's name rules and its answer, the export
// dialog's file name and format, the e-mail dialog's addresses, the registered reports against
// the definitions that come with the program, and the report centre's links (a report whose definition is
// not installed is greyed, the address of one that is keeps its values encoded).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "script/ScriptControl.h"
#include "testing/page_scripts.h"

namespace reports::testing {
namespace {

const std::filesystem::path kPages = std::filesystem::path(BV_REPORTS_SOURCE) / "pages";
const std::filesystem::path kDefinitions = std::filesystem::path(BV_REPORTS_SOURCE) / "definitions";

// The page's elements, the host dialog's clipboard and the module's services as far as the
// scripts reach them.
const char* kHarness = R"JS(
var __els = {}, __clip = {}, __closed = null, __saved = [], __saveAnswer = true, __installed = {};
function __el(id) { return __els[id] || (__els[id] = { id: id, value: '', checked: false, textContent: '', style: {}, focus: function () {} }); }
var document = { getElementById: __el, createElement: function (tag) { return { tag: tag, textContent: '', className: '', title: '' }; },
                 addEventListener: function () {} };
var __dialog = { ClipBoard: { 'get:Value': function (n) { return __clip[n]; }, 'put:Value': function (n, v) { __clip[n] = v; } },
                 Close: function () { __closed = this.ReturnValue; } };
var __manage = { GetNewSavedReport: function () { return { Id: 0 }; },
                 UpdateSavedReport: function (r) { if (!__saveAnswer) return false; r.Id = 41; __saved.push(r); return true; } };
var __traces = [];
var window = { addEventListener: function () {}, external: { Shell: { Dialog: __dialog, Navigate: function (u) { __clip.navigated = u; },
                                                                      Trace: function (c, t) { __traces.push(c + ':' + t); } },
                           Modules: { Reports: { ReportManage: __manage, GetReport: function () {
                             return { set ReportUrl(p) { if (!__installed[p]) throw new Error('The report definition file (' + p + ') cannot be loaded'); } };
                           } } } } };
// The signed-in user's e-mail settings as GetEmailPreferences fills them in (configured, type,
// server, port, auth, login, the password never given, ssl), and the dialogs the page creates
// (each Load kept as "ProgID|cookie").
function Ref(v) { this.value = v; }
var __prefs = ['True', '1', 'mail.example.org', '587', 'True', 'office', '', '1'];
var __loaded = [];
window.external.Security = { CurrentUser: { 'call:GetEmailPreferences': function () {
  for (var i = 0; i < 8; ++i) arguments[i].value = __prefs[i]; } } };
window.external.CreateObject = function (progId) { return { Load: function (cookie) { __loaded.push(progId + '|' + cookie); return true; } }; };
// A drop-down list: its options as added, emptied by setting its innerHTML.
function __select(id) {
  var e = __el(id); e.options = []; e.appendChild = function (o) { this.options.push(o); };
  Object.defineProperty(e, 'innerHTML', { set: function () { this.options = []; }, get: function () { return ''; } });
}
// A report engine as its menus and definition show its views ([type, caption, metric, show]) and
// filters ([caption, default]): the view the setting "view/index" names and the filter the
// preference (__reportPrefs) names are marked 520, as the engine marks them.
var __settings = {}, __reportPrefs = {};
function __engineOf(name, views, filters) {
  var node = function (attributes) { return { getAttribute: function (n) { return n in attributes ? attributes[n] : null; } }; };
  var nodes = function (items) { return { length: items.length, item: function (i) { return items[i]; } }; };
  var viewNodes = nodes(views.map(function (v) { return node({ type: v[0], caption: v[1], metric: v[2] }); }));
  var filterNodes = nodes(filters.map(function (f) { return f[1] ? node({ caption: f[0], 'default': f[1] }) : node({ caption: f[0] }); }));
  var setting = function (p, n, d) { return __settings[p + '/' + n] === undefined ? d : __settings[p + '/' + n]; };
  return {
    GetSetting: setting, PutSetting: function (p, n, v) { __settings[p + '/' + n] = v; },
    GetReportName: function () { return name; },
    GetReportDom: function () { return { selectNodes: function (path) { return path === '//filter' ? filterNodes : viewNodes; } }; },
    'get:ViewType': function (i) { return { columnar: 1, html: 2, barchart: 3, piechart: 5 }[views[i - 1][0]]; },
    FillViewMenu: function (menu) {
      menu.Reset();
      views.forEach(function (v, i) { if (v[3] !== false) menu.AppendItem(i + 1 === Number(setting('view', 'index', 1)) ? 520 : 0, v[1], i + 1); });
    },
    FillFilterMenu: function (menu) {
      menu.Reset();
      var chosen = Number(__reportPrefs['reportengine/' + name + '-filter-id'] || 0);
      filters.forEach(function (f, i) { menu.AppendItem(chosen === i + 1 ? 520 : 0, f[0], i + 1); });
    } };
}
)JS";

class ReportPagesTest : public ::testing::Test {
 protected:
  void Load(const std::string& page) {
    control->SetLanguage("JavaScript");
    control->AddCode(kHarness);
    control->AddCode(testing_support::PageScripts(
        kPages / page, {{"../provider/provider.js", std::filesystem::path(BV_CORE_PAGES_DIR) / "provider.js"}}));
  }
  std::string Js(const std::string& expression) { return control->Eval(expression).ToDisplayString(); }
  void Run(const std::string& statement) { control->ExecuteStatement(statement); }
  com::ComPtr<script::ScriptControl> control = com::MakeObject<script::ScriptControl>();
};

TEST_F(ReportPagesTest, TheSaveDialogKeepsANameOfOneToFiftyCharactersAndSaysWhenNothingWasStored) {
  Load("dialog-save-report.htm");
  struct Case {
    std::string typed;
    bool stored;          // what the saved-report manager answers
    std::string message;  // shown beside the form; empty when the dialog closed
  } cases[] = {
      {"", true, "Enter a name for the saved report."},
      {"   ", true, "Enter a name for the saved report."},
      {std::string(51, 'x'), true, "The name of a saved report has at most 50 characters (this one has 51)."},
      {"  Springfield donors  ", false, "The report was not saved."},
      {"  Springfield donors  ", true, ""},
      {std::string(50, 'y'), true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Run("__els = {}; __closed = null; __saved = []; __clip = { reportengine: { Caption: 'Donor List' } };");
    Run(std::string("__saveAnswer = ") + (c.stored ? "true" : "false") + ";");
    Run("init();");
    EXPECT_EQ(Js("byId('name').value"), "Donor List");
    Run("byId('name').value = " + std::string("'") + c.typed + "'; byId('shared').checked = true; ok();");
    EXPECT_EQ(Js("byId('message').textContent"), c.message);
    if (c.message.empty()) {
      EXPECT_EQ(Js("String(__closed)"), "true");
      EXPECT_EQ(Js("__saved[0].Name"), c.typed.substr(c.typed.find_first_not_of(' '), c.typed.find_last_not_of(' ') - c.typed.find_first_not_of(' ') + 1));
      EXPECT_EQ(Js("String(__saved[0].SharedFlag)"), "true");
      EXPECT_EQ(Js("__clip.reportId"), "41");
    } else {
      EXPECT_EQ(Js("String(__closed)"), "null");
    }
  }
}

TEST_F(ReportPagesTest, TheExportDialogNamesTheFileForItsFormat) {
  Load("dialog-export1.htm");
  struct Case {
    std::string typed, type;      // the file name and the format chosen (1 CSV, 2 workbook)
    std::string file, exportType;  // what the dialog answers, or the message in `file`
  } cases[] = {
      {"", "1", "Enter the name of the file to export to.", ""},
      {"  ", "2", "Enter the name of the file to export to.", ""},
      {"donors.xls", "2", "Enter the whole path of the file, beginning with its folder, such as /home/me/donors.xls.", ""},
      {"/tmp/donors", "1", "/tmp/donors.csv", "1"},
      {"/tmp/donors", "2", "/tmp/donors.xls", "2"},
      {"/tmp/Donors.CSV", "1", "/tmp/Donors.CSV", "1"},
      {"/tmp/donors.csv", "2", "/tmp/donors.csv.xls", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed + " " + c.type);
    Run("__els = {}; __closed = null; __clip = {};");
    Run("init();");
    EXPECT_EQ(Js("byId('file').value"), "") << "the dialog is handed no name";
    Run("byId('file').value = '" + c.typed + "'; byId('type').value = '" + c.type + "'; ok();");
    if (c.exportType.empty()) {
      EXPECT_EQ(Js("byId('message').textContent"), c.file);
      EXPECT_EQ(Js("String(__closed)"), "null");
    } else {
      EXPECT_EQ(Js("__clip.filename"), c.file);
      EXPECT_EQ(Js("String(__clip.exporttype)"), c.exportType);
      EXPECT_EQ(Js("String(__closed)"), "true");
    }
  }
  // A name typed with an extension chooses the format.
  Run("byId('type').value = '1'; byId('file').value = 'gifts.XLS'; followName();");
  EXPECT_EQ(Js("byId('type').value"), "2");
  Run("byId('file').value = 'gifts.csv '; followName();");
  EXPECT_EQ(Js("byId('type').value"), "1");
}

// The choices of a report whose views each show one metric: a metric must be chosen; the views
// listed are those of the metric (and those of none); OK stores the metric, the view and the filter.
TEST_F(ReportPagesTest, TheReportChoicesAskForAMetricAndListItsViews) {
  Load("dialog-report-getparameters.htm");
  Run(R"JS(
    __select('metric'); __select('view'); __select('filter');
    __settings = { 'view/index': 4 };
    __clip['report-engine'] = __engineOf('metric-report',
      [['columnar', 'List', ''], ['html', 'Grouped by Fund', 'Fund'], ['html', 'Grouped by Appeal', 'Appeal'],
       ['barchart', 'Amount per Fund', 'Fund'], ['barchart', 'Amount per Appeal', 'Appeal'], ['html', 'Hidden', '', false]],
      [['F1'], ['F2', 'yes']]);
    window.external.Document = { 'put:Preferences': function (c, n, v) { __reportPrefs[c + '/' + n] = v; } };
    function __listed() { return byId('view').options.map(function (o) { return o.textContent; }).join('|'); }
  )JS");
  Run("init();");
  EXPECT_EQ(Js("byId('metric').options.length"), "3");  // the prompt, Fund, Appeal
  EXPECT_EQ(Js("byId('metric').value"), "");
  EXPECT_EQ(Js("__listed()"), "List");  // the hidden view is not listed
  EXPECT_EQ(Js("byId('filter').value"), "2");  // the definition's default while none is chosen
  Run("ok();");  // no metric chosen
  EXPECT_EQ(Js("byId('message').textContent"), "Choose the metric the report shows its rows by.");
  EXPECT_EQ(Js("String(__closed)"), "null");
  // Appeal, then back to Fund: the chart stays a chart under the new metric.
  Run("byId('view').value = '4'; byId('metric').value = 'Appeal'; fillViews();");
  EXPECT_EQ(Js("__listed()"), "List|Grouped by Appeal|Amount per Appeal");
  EXPECT_EQ(Js("byId('view').value"), "5");
  Run("byId('metric').value = 'Fund'; fillViews(); byId('filter').value = '2'; ok();");
  EXPECT_EQ(Js("byId('view').value"), "4");
  EXPECT_EQ(Js("String(__closed)"), "true");
  EXPECT_EQ(Js("__settings['parameters/metric']"), "Fund");
  EXPECT_EQ(Js("String(__settings['view/index'])"), "4");
  EXPECT_EQ(Js("__reportPrefs['reportengine/metric-report-filter-id']"), "2");
}

// The print headings: a heading or sub-heading longer than a printed line is refused with its
// message and nothing is passed back; good ones go back through the clipboard.
TEST_F(ReportPagesTest, ThePrintHeadingsRefuseAHeadingLongerThanALine) {
  Load("dialog-report-printheadings.htm");
  struct Case {
    std::string heading, sub, message;
  } cases[] = {
      {std::string(101, 'h'), "", "The heading has over 100 characters."},
      {"Donors", std::string(101, 's'), "The sub-heading has over 100 characters."},
      {std::string(100, 'h'), "", ""},
      {"Donors", "Springfield", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading + "/" + c.sub);
    Run("__els = {}; __closed = null; __clip = { heading: 'Donor List', subheading: '', fittopage: true };");
    Run("init();");
    EXPECT_EQ(Js("byId('heading').value"), "Donor List");
    EXPECT_EQ(Js("String(byId('fit').checked)"), "true");
    Run("byId('heading').value = '" + c.heading + "'; byId('subheading').value = '" + c.sub + "'; ok();");
    EXPECT_EQ(Js("byId('message').textContent"), c.message);
    EXPECT_EQ(Js("String(__closed)"), c.message.empty() ? "true" : "null");
    EXPECT_EQ(Js("__clip.heading"), c.message.empty() ? c.heading : "Donor List");
  }
}

// The report page over an engine double: its count says how many records a text view showed of
// how many after the user stopped the render, and its print preview gets a text view's
// rendering (a grouped view's rows), the grid only for a list.
TEST_F(ReportPagesTest, TheReportPageCountsAStoppedRenderAndPreviewsWhatItShows) {
  Load("report-show.htm");
  Run(R"JS(
var RG = { id: 'grid' }, __previewed = null, __render = {};
var __engine = __engineOf('donation-history-by-fund', [['columnar', 'List', ''], ['html', 'Grouped by Fund', '']], []);
__engine.Caption = 'Donation History by Fund'; __engine.SubCaption = '';
var __rendered = null;
__engine.RenderReport = function () {
  if (!this.Recordset || this.Recordset.list !== '1/1') throw new Error('no list rows handed over');
  __rendered = { shown: __render.shown, total: __render.total, stopped: false }; };
rows = { Open: function (engine, view, filter) { return { rows: view + '/' + filter }; },
         OpenList: function (engine, view, filter) { return { list: view + '/' + filter }; },
         RowCount: function (e) { return e === __engine ? __rendered.shown : -2; },
         RecordCount: function (e) { return e === __engine ? __rendered.total : -2; },
         Stopped: function (e) { return e === __engine && __rendered.stopped; } };
__engine.RenderReportRTF = function (buffer, err) {
  if (!this.Recordset) throw new Error('no rows handed over');
  buffer.value = '<table><tr class="group"><th>Fund: General</th></tr><tr><td>Lovelace, Ada</td></tr></table>';
  __rendered = __render; return 0;
};
window.external.Modules.Reports.GetPrintHeadings = function () { return true; };
window.external.Modules.Reports.PrintPreview = function (grid) { __previewed = grid; };
engine = __engine;
__select('view'); __select('filter'); fillChoices();
)JS");
  struct Case {
    int view, shown, total;
    bool stopped;
    std::string count, previewed;
  } cases[] = {
      {1, 1, 1, false, "1 record", "grid"},
      {1, 12, 12, true, "12 records", "grid"},  // a list is never stopped, whatever the last render left
      {2, 12, 12, false, "12 records", "Lovelace, Ada"},
      {2, 3, 250, true, "3 of 250 records shown (stopped).", "Fund: General"},
      {2, 1, -1, true, "1 record shown (stopped).", "Lovelace, Ada"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Run("__render = { shown: " + std::to_string(c.shown) + ", total: " + std::to_string(c.total) +
        ", stopped: " + (c.stopped ? "true" : "false") + " }; __previewed = null; byId('view').value = '" +
        std::to_string(c.view) + "'; show(); preview();");
    EXPECT_EQ(Js("byId('message').textContent"), "");
    EXPECT_EQ(Js("byId('count').textContent"), c.count);
    EXPECT_EQ(Js("String(engine.Recordset)"), "null") << "the rows handed over are taken back";
    const std::string previewed = Js("typeof __previewed === 'string' ? __previewed : __previewed.id");
    EXPECT_NE(previewed.find(c.previewed), std::string::npos) << previewed;
  }
}

// The chooser fires "reports-chooser-dialog" with the entity it was opened for and lists what the
// modules put into the event's collection: a report without a definition of its own is the one
// of its key in the report centre, a module's folder stands for the definition its key names
// there, and a report whose definition is missing or cannot be limited to these records is
// offered greyed. Find keeps the reports holding every word typed.
TEST_F(ReportPagesTest, TheChooserListsWhatTheModulesOfferForTheEntity) {
  Load("dialog-report-chooser.htm");
  Run(R"JS(
function __collection(items) {
  return { items: items, get Count() { return this.items.length; }, Item: function (i) { return this.items[i - 1]; },
           Add: function (x) { this.items.push(x); }, Remove: function (i) { this.items.splice(i - 1, 1); } };
}
var __categories = __collection([]), __fired = [], __definitions = {};
window.external.Modules.Benivo = { Reports: {
  Categories: __categories,
  GetNewChooserDialogEventData: function () { return { Reports: __collection([]) }; } } };
// Each definition as the engine's document: the scopes it names, or its one record's `source`.
function __node(attributes) { return { getAttribute: function (n) { return n in attributes ? attributes[n] : null; } }; }
function __nodes(items) { return { length: items.length, item: function (i) { return items[i]; } }; }
window.external.Modules.Reports.GetReport = function () {
  var url = '';
  return { set ReportUrl(p) { if (!__installed[p]) throw new Error('The report definition file (' + p + ') cannot be loaded'); url = p; },
           GetReportDom: function () {
             var d = __definitions[url] || {};
             return { selectNodes: function () { return __nodes((d.scopes || []).map(function (t) { return __node({ type: t, column: 'd.id' }); })); },
                      selectSingleNode: function () { return __node({ source: d.source || null }); } };
           } };
};
window.external.Modules.Loader = { FireEvent: function (key, data) {
  __fired.push(key);
  if (key === 'reports-categories')
    __categories.Add({ Key: 'donors', Name: 'Donor Reports', Description: '', Reports: __collection([]) });
  if (key === 'reports-categories-reports')
    __categories.Item(1).Reports.Add({ Key: 'donor-list', Name: 'Donor List', Path: '[module]/donor-list.rpt' });
  if (key !== 'reports-chooser-dialog') return;
  __fired.push(data.IsEntitySmartList + '|' + data.EntityType + '|' + data.EntityId);
  if (data.EntityType !== 'donors') return;
  data.Reports.Add({ Key: 'donor-list', Name: 'Donor List' });
  data.Reports.Add({ Key: 'events-donor-summary', Name: 'Donor Events Summary', Description: 'Events of donors',
                     Path: '/app/Modules/BVEvents/Cache\\Reports' });
  data.Reports.Add({ Key: 'volunteer-summary', Name: 'Volunteer Summary', Path: '/app/volunteers/Cache/Reports/' });
  data.Reports.Add({ Key: 'grant-nothing', Name: 'Grant Nothing' });
  data.Reports.Add({ Key: 'donor-summary', Name: 'Donor  Summary', Path: '[module]/donor-summary.rpt' });
} };
__installed['[module]/donor-list.rpt'] = true;
__installed['/app/Modules/BVEvents/Cache\\Reports/events-donor-summary.rpt'] = true;
__installed['/app/volunteers/Cache/Reports/volunteer-summary.rpt'] = true;
__definitions['[module]/donor-list.rpt'] = { scopes: ['donors'] };
__definitions['/app/Modules/BVEvents/Cache\\Reports/events-donor-summary.rpt'] = { scopes: ['donors', 'events'] };
__definitions['/app/volunteers/Cache/Reports/volunteer-summary.rpt'] = { source: 'v.donor_id' };
function __listed(isList, type, id) {
  __fired = [];
  return chooserReports(isList, type, id).map(function (r) { return r.key + '=' + r.path + (r.available ? '' : ' (greyed)'); }).join('; ');
}
)JS");
  struct Case {
    bool smartList;
    std::string type;
    int id;
    std::string fired, listed;
  };
  const Case cases[] = {
      {true, "donors", 5, "reports-chooser-dialog|true|donors|5|reports-categories|reports-categories-reports",
       "donor-list=[module]/donor-list.rpt; "
       "events-donor-summary=/app/Modules/BVEvents/Cache\\Reports/events-donor-summary.rpt; "
       "volunteer-summary=/app/volunteers/Cache/Reports/volunteer-summary.rpt (greyed); grant-nothing= (greyed); "
       "donor-summary=[module]/donor-summary.rpt (greyed)"},
      {false, "donors", 12, "reports-chooser-dialog|false|donors|12|reports-categories|reports-categories-reports",
       "donor-list=[module]/donor-list.rpt; "
       "events-donor-summary=/app/Modules/BVEvents/Cache\\Reports/events-donor-summary.rpt; "
       "volunteer-summary=/app/volunteers/Cache/Reports/volunteer-summary.rpt; grant-nothing= (greyed); "
       "donor-summary=[module]/donor-summary.rpt (greyed)"},
      {false, "grants", 3, "reports-chooser-dialog|false|grants|3", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type + (c.smartList ? " list" : " one"));
    EXPECT_EQ(Js("__listed(" + std::string(c.smartList ? "true" : "false") + ", '" + c.type + "', " + std::to_string(c.id) + ")"),
              c.listed);
    EXPECT_EQ(Js("__fired.join('|')"), c.fired);
  }
  struct Find {
    std::string words, names;
  };
  // The report named by the words typed comes first, however its name is spaced.
  const Find finds[] = {{"", "Donor List|Donor Events Summary|Volunteer Summary|Grant Nothing|Donor  Summary"},
                        {"donor list", "Donor List"},
                        {"  SUMMARY  events", "Donor Events Summary"},
                        {"summary", "Donor Events Summary|Volunteer Summary|Donor  Summary"},
                        {"donor summary", "Donor  Summary|Donor Events Summary"},
                        {"pledges", ""}};
  for (const auto& f : finds)
    EXPECT_EQ(Js("reportsMatching(chooserReports(true, 'donors', 5), '" + f.words + "').map(function (r) { return r.name; }).join('|')"),
              f.names)
        << f.words;
}

// Reports… on a record's or a SmartList's page (an add-in's too) opens the installed chooser page of
// the reports module in the host's dialog window, hands it the records, and shows the report chosen
// limited to them, every value escaped so that a key, a path or a name can add no parameter;
// nothing is shown when the chooser is cancelled or answers no report, and the clipboard is
// emptied either way.
TEST_F(ReportPagesTest, ReportsOpensTheChooserAndShowsTheChosenReportForTheRecords) {
  Load("report-overview.htm");
  Run(R"JS(
window.external.CacheDir = '/app/Cache/';
var __opened = [];
__dialog.Load = function (url, title, w, h) {
  __opened.push([url, title, w, h, __clip.issmartlist, __clip.entitytype, __clip.entityid, __clip.caption].join('|'));
  this.ReturnValue = __answer.value;
  if (__answer.key !== undefined) { __clip.reportkey = __answer.key; __clip.reportpath = '[module]/donor-list.rpt'; }
};
__dialog.ClearClipboard = function () { __clip = {}; };
var __answer = {};
)JS");
  struct Case {
    std::string answer;  // what the chooser page leaves: its return value and the report's key
    bool smartList;
    std::string type;
    int id;
    std::string caption, opened, shown;
  };
  const std::string page = "file:///app/Cache/1033/reports/dialog-report-chooser.htm|Reports|560|520|";
  const Case cases[] = {
      {"{ value: true, key: 'donor-list' }", true, "donors", 5, "SmartList \"A&B\"",
       page + "true|donors|5|SmartList \"A&B\"",
       "quorvane://reports/report-show?report-name=donor-list&report-path=%5Bmodule%5D%2Fdonor-list.rpt&sourcelist=5"
       "&caption2=SmartList%20%22A%26B%22"},
      {"{ value: true, key: 'donor-list' }", false, "donors", 12, "", page + "false|donors|12|",
       "quorvane://reports/report-show?report-name=donor-list&report-path=%5Bmodule%5D%2Fdonor-list.rpt"
       "&sourcetype=donors&sourcevalue=12"},
      {"{ value: true, key: 'donor-list' }", false, "x&sourcelist=1", 3, "", page + "false|x&sourcelist=1|3|",
       "quorvane://reports/report-show?report-name=donor-list&report-path=%5Bmodule%5D%2Fdonor-list.rpt"
       "&sourcetype=x%26sourcelist%3D1&sourcevalue=3"},
      // The shell reads each "%xx" as one character: "ø" goes as its own code, not as UTF-8.
      {"{ value: true, key: 'donor-list' }", false, "donors", 7, "Brønn, Ilse", page + "false|donors|7|Brønn, Ilse",
       "quorvane://reports/report-show?report-name=donor-list&report-path=%5Bmodule%5D%2Fdonor-list.rpt"
       "&sourcetype=donors&sourcevalue=7&caption2=Br%F8nn%2C%20Ilse"},
      {"{ value: false, key: 'donor-list' }", false, "donors", 12, "Ada", page + "false|donors|12|Ada", ""},
      {"{ value: true, key: '' }", false, "donors", 12, "Ada", page + "false|donors|12|Ada", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + c.answer);
    Run("__opened = []; __clip = {}; __answer = " + c.answer + "; chooseReports(" + (c.smartList ? "true" : "false") +
        ", '" + c.type + "', " + std::to_string(c.id) + ", '" + std::regex_replace(c.caption, std::regex("\""), "\\\"") +
        "');");
    EXPECT_EQ(Js("__opened.join('\\n')"), c.opened);
    EXPECT_EQ(Js("String(__clip.navigated || '')"), c.shown);
    EXPECT_EQ(Js("Object.keys(__clip).filter(function (k) { return k !== 'navigated'; }).length"), "0");
  }
}

// An export and a CSV sent by e-mail get the report's rows as an item list holding the record set
// the page's rows open for that engine; the list is taken back afterwards, when the export fails too.
TEST_F(ReportPagesTest, AnExportHandsTheEngineTheRowsAsAnItemListAndTakesItBack) {
  Load("export.htm");
  Run(R"JS(
window.external.Utils = { get NewItemList() { return { made: true }; } };
var __engine = { List: null };
window.external.CreateObject = function (progId) {
  return progId === 'BenivoReports.ReportRows' ? { Open: function (e) { return e === __engine ? 'rows of the current view' : null; } } : null;
};
var __seen = [];
)JS");
  struct Case {
    std::string work, seen, after;
  } cases[] = {
      {"function () { __seen.push(__engine.List.Recordset); return 'written'; }", "rows of the current view|written", "null"},
      {"function () { __seen.push(__engine.List.made); throw new Error('cannot write'); }", "true|Error: cannot write", "null"},
  };
  for (const Case& c : cases) {
    Run("__seen = []; __engine.List = null; try { __seen.push(withItemList(__engine, " + c.work +
        ")); } catch (e) { __seen.push(String(e)); }");
    EXPECT_EQ(Js("__seen.join('|')"), c.seen);
    EXPECT_EQ(Js("String(__engine.List)"), c.after);
  }
}

// The line under the buttons says what the export did: a failed one leaves the error alone.
TEST_F(ReportPagesTest, AFailedExportLeavesOnlyItsErrorUnderTheButtons) {
  Load("export.htm");
  Run(R"JS(
setTimeout = function (f) { f(); };
window.external.Utils = { get NewItemList() { return {}; } };
window.external.CreateObject = function () { return { Open: function () { return 'rows'; } }; };
)JS");
  struct Case {
    std::string exportToCsv, done, message;
  } cases[] = {
      {"function () {}", "Exported to /tmp/gifts.csv", ""},
      {"function () { throw new Error('The file \"/tmp/gifts.csv\" cannot be written: No such file or directory.'); }", "",
       "The file \"/tmp/gifts.csv\" cannot be written: No such file or directory."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exportToCsv);
    Run("__els = {}; engine = { Caption: 'Gifts', List: null, ExportToCSV: " + c.exportToCsv +
        " }; byId('file').value = '/tmp/gifts'; run();");
    EXPECT_EQ(Js("byId('done').textContent"), c.done);
    EXPECT_EQ(Js("byId('message').textContent"), c.message);
  }
}

TEST_F(ReportPagesTest, TheEmailDialogSendsOnlyToAddressesAndKeepsWhatWasTyped) {
  Load("dialog-email1.htm");
  struct Case {
    std::string to, message;  // the message is empty when the dialog closed
  } cases[] = {
      {"", "Enter the address to send the report to."},
      {"   ", "Enter the address to send the report to."},
      {"ada", "\"ada\" is not an e-mail address."},
      {"ada@example.org; charles@", "\"charles@\" is not an e-mail address."},
      {"Ada <ada@example>", "\"Ada <ada@example>\" is not an e-mail address."},
      {"ada@example.org", ""},
      {"Ada Lovelace <ada@example.org>, pat@example.org;", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    Run("__els = {}; __closed = null; __clip = { fromaddress: 'office@example.org', subject: 'Donor List', showFormat: true };");
    Run("init();");
    EXPECT_EQ(Js("byId('subject').value"), "Donor List");
    Run("byId('toaddress').value = " + std::string("'") + c.to + "'; byId('body').value = 'See <b>this</b>'; byId('format').value = '2'; ok();");
    EXPECT_EQ(Js("byId('message').textContent"), c.message);
    if (c.message.empty()) {
      EXPECT_EQ(Js("String(__closed)"), "true");
      EXPECT_EQ(Js("__clip.toaddress"), c.to);
      EXPECT_EQ(Js("__clip.body"), "See <b>this</b>");
      EXPECT_EQ(Js("__clip.format"), "2");
    } else {
      EXPECT_EQ(Js("String(__closed)"), "null");
      EXPECT_EQ(Js("String(__clip.toaddress)"), "undefined");  // nothing handed on
    }
  }
}

// The report goes through the user's e-mail account: the page says which, refuses to send
// without one, without a sender or from a sender that is no address, and opens the account's page as its
// "configemail" step with everything typed kept for the way back.
TEST_F(ReportPagesTest, TheEmailDialogSendsThroughTheUsersAccountAndSetsItUpAsAStep) {
  Load("dialog-email1.htm");
  struct Case {
    bool configured;
    std::string from, message;  // the message is empty when the dialog closed
  } cases[] = {
      {true, "", "Enter the address the report is sent from."},
      {true, "  events@example.org ", ""},
      {true, "Events Office <events@example.org>", ""},
      {true, "events", "\"events\" is not an e-mail address. Enter one sender."},
      {true, "a@example.org; b@example.org", "\"a@example.org; b@example.org\" is not an e-mail address. Enter one sender."},
      {false, "office@example.org", "No e-mail account is set up for you yet. Choose \"E-mail account…\" to set it up; what you typed is kept."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + (c.configured ? "" : " (no account)"));
    Run("__els = {}; __closed = null; __loaded = []; __clip = { subject: 'Event Summary', showFormat: false };");
    Run(std::string("__prefs[0] = '") + (c.configured ? "True" : "False") + "';");
    Run("init();");
    EXPECT_EQ(Js("byId('account').textContent"),
              c.configured ? "Sent through: mail.example.org, port 587, STARTTLS, login office"
                           : "No e-mail account is set up for you yet: set it up before you send.");
    Run("byId('fromaddress').value = '" + c.from + "'; byId('toaddress').value = 'ada@example.org'; ok();");
    EXPECT_EQ(Js("byId('message').textContent"), c.message);
    EXPECT_EQ(Js("String(__closed)"), c.message.empty() ? "true" : "null");
    if (c.message.empty()) {
      EXPECT_EQ(Js("__clip.fromaddress"), c.from);
    }
  }

  // The step: what was typed goes into the dialog's values, the account's page is loaded under
  // "configemail", and the page shown again afterwards holds it all and the account now stored.
  Run("__els = {}; __closed = null; __loaded = []; __clip = { subject: 'Event Summary', showFormat: true };");
  Run("__prefs[0] = 'False'; init();");
  Run("byId('fromaddress').value = 'office@example.org'; byId('toaddress').value = 'ada@example.org'; byId('body').value = 'The figures'; byId('format').value = '2';"
      "setUpAccount();");
  EXPECT_EQ(Js("__loaded.join()"), "Benivo.EmailAccountDialog|configemail");
  EXPECT_EQ(Js("String(__closed)"), "null");
  Run("__prefs[0] = 'True'; __els = {}; init();");
  EXPECT_EQ(Js("[byId('fromaddress').value, byId('toaddress').value, byId('subject').value, byId('body').value,"
               " byId('format').value].join('|')"),
            "office@example.org|ada@example.org|Event Summary|The figures|2");
  EXPECT_EQ(Js("byId('account').textContent.indexOf('Sent through: mail.example.org')"), "0");
  Run("ok();");
  EXPECT_EQ(Js("String(__closed)"), "true");
}

// The report keys the donors and donations modules register, against the definitions that come
// with the program: none is left greyed in the report centre.
TEST(ReportKeys, EveryRegisteredReportHasItsDefinition) {
  const std::filesystem::path root = std::filesystem::path(BV_REPORTS_SOURCE).parent_path();
  std::set<std::string> missing;
  for (const auto& registry : {root / "donors/module/pages/donor-reports.xml", root / "donations/module/pages/donation-reports.xml"}) {
    std::ifstream in(registry);
    ASSERT_TRUE(in) << registry;
    std::stringstream text;
    text << in.rdbuf();
    const std::regex path("<path>\\[module\\]/([^<]+)</path>");
    const std::string all = text.str();
    for (std::sregex_iterator m(all.begin(), all.end(), path), end; m != end; ++m)
      if (!std::filesystem::exists(kDefinitions / (*m)[1].str())) missing.insert((*m)[1].str());
  }
  EXPECT_EQ(missing, std::set<std::string>{});
}

TEST_F(ReportPagesTest, AReportWithoutItsDefinitionIsGreyedAndALinkKeepsItsValuesEncoded) {
  Load("report-overview.htm");
  Run("__installed['[module]/donor-list.rpt'] = true;");
  Run("var shown = reportLink({ key: 'donor list&x', name: 'Donor List', path: '[module]/donor-list.rpt' }, 'mine #1');"
      "var greyed = reportLink({ key: 'lybunt', name: 'LYBUNT', path: '[module]/lybunt.rpt' });");
  EXPECT_EQ(Js("shown.className"), "report");
  EXPECT_EQ(Js("greyed.className"), "report unavailable");
  EXPECT_EQ(Js("greyed.title"), "This report is not available yet.");
  EXPECT_EQ(Js("String(greyed.onclick === undefined)"), "true");
  Run("shown.onclick();");
  EXPECT_EQ(Js("__clip.navigated"),
            "quorvane://reports/report-show?report-name=donor%20list%26x&report-path=%5Bmodule%5D%2Fdonor-list.rpt"
            "&settings-key=mine%20%231");
}

// A category whose reports the user's rights all leave out says so instead of opening empty.
TEST_F(ReportPagesTest, ACategoryWithNoReportOpenToTheUserSaysWhy) {
  Load("report-category.htm");
  Run("var __listed = []; __el('list').appendChild = function (e) { __listed.push(e.textContent); };"
      "queryValue = function () { return 'donations'; };");
  const std::pair<const char*, const char*> cases[] = {
      {"[]", "None of the reports in this category is open to you: they need a right your account does not have. "
             "Your administrator can give it to you."},
      {"[{ key: 'donation-list', name: 'Received Pledges And Gifts', path: '' }]", ""}};
  for (const auto& [reports, said] : cases) {
    SCOPED_TRACE(reports);
    Run(std::string("__el('list').textContent = ''; __listed = [];"
                    "reportCategories = function () { return [{ key: 'donations', name: 'Donation Reports', "
                    "description: 'Gifts, pledges and payments', reports: ") + reports + " }]; }; init();");
    EXPECT_EQ(Js("__el('heading').textContent"), "Donation Reports");
    EXPECT_EQ(Js("__el('list').textContent"), said);
    EXPECT_EQ(Js("String(__listed.length)"), std::string(said).empty() ? "1" : "0");
  }
}

}  // namespace
}  // namespace reports::testing
