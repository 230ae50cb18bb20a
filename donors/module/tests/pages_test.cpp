// The pages the route table opens, as the build installs them: every route's page exists and
// runs its scripts and its load handler headless without a script error on a stand-in DOM and
// host; the not-available page is what a route of a part not installed opens, and no other; the
// settings sections list routes of the table and mark the ones not available; and the restore,
// duplicate search and merge pages hand the donor manager what it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "com/late.h"
#include "donorsmodule/DonorRoutes.h"
#include "page_dom.h"
#include "script/ScriptControl.h"
#include "testing/page_scripts.h"

namespace donors::module::testing {
namespace {

const std::filesystem::path kInstalled = std::filesystem::path(BV_APP_DIR) / "Cache" / "1033" / "donor";

// The file a route's panel opens in the module's folder; empty for the rows that load none
// (the server's mailing page, the mail link).
std::string PanelFile(const DonorRoute& r) {
  using K = DonorRoute::Kind;
  switch (r.kind) {
    case K::MailingEmail:
    case K::Email: return {};
    case K::DonorView: return "donor-view.htm";
    case K::DatabaseImport: return "manage-database-import-source.htm";
    case K::Feedback: return "feedback.htm";
    default: return r.Panel();
  }
}

// The routes that open the not-available page: the online services this program cannot reach,
// or pages of installed parts not built yet.
const std::set<std::string> kNotAvailable = {
    // mailings and the e-mail service
    "manage-emailservice-campaigns", "manage-emailservice-options",
    "manage-emailservice-providers", "manage-emailservice-sync", "manage-emailservice-wizard1",
    "manage-emailservice-wizard2", "manage-emailservice-wizard3", "manage-emailservice-wizard4",
    // online services
    "manage-artez", "manage-artez-agreement", "manage-artez-setup", "manage-fasttransact",
    "manage-fasttransact-agreement", "manage-fasttransact-setup", "manage-firstgiving", "manage-firstgiving-agreement",
    "manage-firstgiving-setup", "varedidadid-download-main", "varedidadid-download-registrations-1",
    "varedidadid-download-registrations-2", "varedidadid-download-registrations-25",
    "varedidadid-download-registrations-3", "varedidadid-download-registrations-4", "import-donations",
    "import-donations-perform",
    // feedback and geocoding, services on the Internet as well
    "feedback", "manage-geocode"};

// A stand-in for the page's document and the host. Elements are made on first use by id; the
// host answers any member with another stand-in, so a page can walk it, and the donors module's
// managers can be replaced by the test (`__donor`). The query values are `__query`.
const char* kHarness = R"JS(
var __query = {}, __navigated = [], __prompt = 6;
function Ref(v) { this.value = v; }
function __any() {
  return new Proxy(function () {}, {
    get: function (t, name) {
      if (name === Symbol.toPrimitive) return function () { return ''; };
      if (name === 'Count') return 0;
      if (name === 'EOF') return true;
      return __any();
    },
    apply: function () { return __any(); }
  });
}
var __donor = __any(), __provider = __any(), __actions = __any();
var window = { location: { pathname: '' }, external: {
  Shell: { QueryString: { Item: function (n) { return { 'get:Item': function () { return __query[n]; } }; } },
           Navigate: function (u) { __navigated.push(u); }, MsgPrompt: function () { return __prompt; },
           History: { GoBack: function () {} } },
  Modules: new Proxy({}, { get: function (t, n) { var k = String(n).toLowerCase();
    return k === 'donor' ? __donor : k === 'provider' ? __provider : k === 'actions' ? __actions : __any(); } }),
  Security: __any(), Document: __any(), Provider: __any(), Preferences: __any(),
  CreateObject: function () { return __any(); } } };
function __list(items) { return { Count: items.length, Item: function (i) { return items[i - 1]; } }; }
// The donor manager's naming members, as far as the donor pages' tests need them: "Last, First"
// display names, a formal salutation by title and last name (with the manager's trailing blank
// when there is no last name), the informal one by first name, addressees with the middle
// initial. Arguments: format, display, title, first, middle, last, suffix, company, spouse's ….
var __naming = {
  'call:GetDisplayName': function (f, d, t, fn, mn, ln, sx, co) {
    return ln ? (fn ? ln + ', ' + fn : ln) : fn || co || undefined; },
  'call:GetFormalSalutation': function (f, d, t, fn, mn, ln) { return t ? t + ' ' + (ln || fn + ' ') : fn || ln || d; },
  'call:GetInformalSalutation': function (f, d, t, fn, mn, ln) { return fn || ln || d; },
  'call:GetFormalAddressee': function (f, d, t, fn, mn, ln) {
    return [t, fn, mn ? mn.charAt(0) + '.' : '', ln].filter(function (p) { return p; }).join(' ') || d; },
  'call:GetInformalAddressee': function (f, d, t, fn, mn, ln) { return [fn, ln].filter(function (p) { return p; }).join(' ') || d; } };
function __withNaming(manage) { for (var m in __naming) if (!(m in manage)) manage[m] = __naming[m]; return manage; }
DOMParser.prototype.parseFromString = function () { return __any(); };
__hookLoad(window);
)JS";

com::ComPtr<script::ScriptControl> LoadPage(const std::string& file) {
  auto control = com::MakeObject<script::ScriptControl>();
  control->SetLanguage("JavaScript");
  control->AddCode(kPageDom);
  control->AddCode(kHarness);
  control->ExecuteStatement("window.location.pathname = '/donor/" + file + "';");
  control->AddCode(testing_support::PageScripts(kInstalled / file, {}));
  return control;
}
void RunOnload(script::ScriptControl& page, const std::string& file) { testing::RunOnload(page, kInstalled / file); }
std::string Js(script::ScriptControl& page, const std::string& expression) {
  return page.Eval(expression).ToDisplayString();
}
bool IsNotAvailablePage(const std::string& file) {
  return testing_support::ReadText(kInstalled / file).find("<meta name=\"page-kind\" content=\"not-available\">") !=
         std::string::npos;
}

TEST(DonorPages, EveryRoutesPageLoadsAndOnlyTheRoutesNotBuiltAreTheNotAvailablePage) {
  // The query values that pages reached with them read.
  const std::map<std::string, std::string> queries = {
      {"manage-merge-donors.htm", "__query = { from: '1', to: '2' };"},
      {"manage-find-dupe-donors-results.htm", "__query = { type: '0', c1: 'Ann' };"},
      {"details-donor.htm", "__query = { id: '1' };"},
      {"fulledit-donor.htm", "__query = { id: '1' };"},
      {"manage-role.htm", "__query = { role: '3' };"},
      {"manage-protection-settings-input.htm", "__query = { model: '2' };"},
  };
  // What the pages that read a record say when the stand-in host holds none.
  const std::map<std::string, std::string> messages = {
      {"details-donor.htm", "This donor has been deleted."},
      {"manage-smartentry-entry.htm", "This SmartEntry page does not exist. Choose one from the list of SmartEntry pages."},
      {"fields-manage-field-list.htm", "This field is not a list field, or it was removed."},
      {"mailing-template-editor.htm", "This letter template no longer exists."},
      {"manage-mailing-template-edit.htm", "This letter template no longer exists."},
  };
  std::set<std::string> seen;
  for (const auto& r : DonorRoutes()) {
    const std::string file = PanelFile(r);
    if (file.empty() || !seen.insert(file).second) continue;
    SCOPED_TRACE(std::string(r.path) + " -> " + file);
    ASSERT_TRUE(std::filesystem::is_regular_file(kInstalled / file));
    const std::string stem = file.substr(0, file.size() - 4);
    EXPECT_EQ(IsNotAvailablePage(file), kNotAvailable.count(stem) == 1);
    try {
      auto page = LoadPage(file);
      if (auto q = queries.find(file); q != queries.end()) page->ExecuteStatement(q->second);
      RunOnload(*page, file);
      const auto said = messages.find(file);
      EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), said == messages.end() ? "" : said->second);
    } catch (const com::ComError& e) {
      ADD_FAILURE() << "script error: " << e.what();
    }
  }
  for (const auto& name : kNotAvailable) EXPECT_TRUE(seen.count(name + ".htm")) << name << " is no route's page";
}

// The dialog pages whose part of the program is not built yet: none.
const std::set<std::string> kDialogsNotBuilt = {};

// Every page the donors module's dialogs open (named in the dialog code) is installed in the
// module's folder (the dialog tests run them); a dialog whose part is not built is the
// not-available page.
TEST(DonorPages, EveryDialogPageIsInstalled) {
  static const std::regex named(R"re("([A-Za-z0-9_-]+\.htm)")re");
  std::set<std::string> pages;
  for (const char* folder : {BV_DONOR_DIALOG_SOURCES, BV_DONOR_CONTACT_SOURCES, BV_DONOR_MAILINGLISTS_SOURCES}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".cpp") continue;
      const std::string code = testing_support::ReadText(entry.path());
      for (std::sregex_iterator it(code.begin(), code.end(), named), end; it != end; ++it) pages.insert((*it)[1]);
    }
  }
  ASSERT_GT(pages.size(), 30u);
  for (const std::string& file : pages) {
    SCOPED_TRACE(file);
    if (!std::filesystem::is_regular_file(kInstalled / file)) {
      ADD_FAILURE() << "not installed";
      continue;
    }
    EXPECT_EQ(IsNotAvailablePage(file), kDialogsNotBuilt.count(file) > 0);
  }
}

// An inline handler inside a form runs with the form in its scope, so a control of the form
// whose id or name is the function the handler calls hides the function: the click or the Enter
// key does nothing.
TEST(DonorPages, NoHandlerInAFormCallsAFunctionThatAControlOfTheFormHides) {
  static const std::regex form(R"re(<form\b[\s\S]*?</form>)re"), handler(R"re(\bon[a-z]+="([^"]*)")re"),
      call(R"re(\b([A-Za-z_]\w*)\s*\()re"), control(R"re(<(?:input|button|select|textarea)\b[^>]*\b(?:id|name)="([^"]+)")re");
  for (const auto& entry : std::filesystem::directory_iterator(kInstalled)) {
    if (entry.path().extension() != ".htm") continue;
    const std::string html = testing_support::ReadText(entry.path());
    for (std::sregex_iterator f(html.begin(), html.end(), form), end; f != end; ++f) {
      const std::string block = (*f)[0];
      std::set<std::string> controls;
      for (std::sregex_iterator it(block.begin(), block.end(), control); it != end; ++it) controls.insert((*it)[1]);
      for (std::sregex_iterator it(block.begin(), block.end(), handler); it != end; ++it) {
        const std::string code = (*it)[1];
        for (std::sregex_iterator c(code.begin(), code.end(), call); c != end; ++c)
          EXPECT_EQ(controls.count((*c)[1]), 0u) << entry.path().filename() << ": " << (*c)[1];
      }
    }
  }
}

// The first step of importing donors and gifts refuses Next without a kind, in words, and hands
// the kind chosen to the import's own steps, which choose the file next.
TEST(DonorPages, TheImportOfDonorsAndGiftsStartsTheImportOfTheKindChosen) {
  auto page = LoadPage("manage-database-import-source.htm");
  RunOnload(*page, "manage-database-import-source.htm");
  page->ExecuteStatement("var __session = {}; window.external.Session = { 'put:Value': function (n, v) { __session[n] = v; } };"
                         " var __chosen = null; document.querySelector = function () { return __chosen; };");
  page->ExecuteStatement("next();");
  EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"),
            "Choose what the file holds: new donors and their gifts, or changes to donors.");
  EXPECT_EQ(Js(*page, "__navigated.length"), "0");
  // "new" is the new-database wizard's own start, whose steps the import pages would show.
  const std::string markup = testing_support::ReadText(kInstalled / "manage-database-import-source.htm");
  EXPECT_NE(markup.find("value=\"donors\"> New donors and their gifts"), std::string::npos);
  EXPECT_EQ(markup.find("value=\"new\""), std::string::npos);
  for (const char* kind : {"donors", "update"}) {
    page->ExecuteStatement(std::string("__navigated = []; __chosen = { value: '") + kind + "' }; next();");
    EXPECT_EQ(Js(*page, "__session['import-start-type']"), kind);
    EXPECT_EQ(Js(*page, "__navigated.join(',')"), "quorvane://provider/import-source");
  }
}

TEST(DonorPages, TheNotAvailablePageNamesThePartOfTheProgram) {
  const struct {
    const char* file;
    const char* starts;
  } cases[] = {
      {"manage-emailservice-campaigns.htm", "The e-mail service: this page"},
      {"manage-artez.htm", "Online services: this page"},
      {"import-donations.htm", "Online services: this page"},
      {"feedback.htm", "Online services: this page"},
      {"manage-geocode.htm", "Online services: this page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto page = LoadPage(c.file);
    RunOnload(*page, c.file);
    EXPECT_EQ(Js(*page, "document.getElementById('notice').textContent").rfind(c.starts, 0), 0u);
  }
}

// The agenda's services as the task pages use them: the user's assignments (a task for a donor,
// one without a donor that comes once for each of its two users), the donors' names looked up
// together, and what the pages completed; `__criteria` is the last query's.
const char* kTaskServices = R"JS(
var __criteria = null, __completed = [], __ids = [];
function __all(root, cls) {
  var out = [];
  (function walk(e) { (e.children || []).forEach(function (c) { if (c.className === cls) out.push(c); walk(c); }); })(root);
  return out;
}
function __at(h, m) { var d = new Date(); d.setHours(h, m, 0, 0); return d; }
__actions = { NewActionCriteria: function () { return {}; },
  GetEntityAssignmentsByUser: function (user, c) { __criteria = c; return __list([
    { ActionId: 5, IsUser: false, EntityId: 9, Title: '<b>Call</b> Ada', Body: 'About the gala<br>Seats: &lt;two&gt;<img src=x onerror="__ran = 1">',
      PrimaryDateTime: __at(10, 30) },
    { ActionId: 6, IsUser: true, EntityId: 1, Title: 'Board', Body: '', PrimaryDateTime: __at(0, 0) },
    { ActionId: 6, IsUser: true, EntityId: 2, Title: 'Board', Body: '', PrimaryDateTime: __at(0, 0) }]); },
  GetActionFromActionId: function (id) { return { Assignees: __list([{ Id: id * 10 + 1 }, { Id: id * 10 + 2 }]) }; },
  CompleteAssignment: function (id, done) { __completed.push(id + ':' + done); },
  OpenTasksWidget: __any() };
window.external.Security = { CurrentUser: { Id: 1 } };
window.external.CreateObject = function (name) {
  return { Names: function (ids) { __ids.push(name + ' ' + ids); return [9, 'Lovelace, Ada', false]; } }; };
)JS";

// The host hands a refusal inside the e-mail account's window to the main page too (its
// "OnShellErrorStop"); once the window is closed with the account saved, the page says so and
// keeps none of the refusal.
TEST(DonorPages, MyAccountKeepsNoRefusalOfTheAccountWindowOnceItIsSaved) {
  auto page = LoadPage("manage-me.htm");
  page->ExecuteStatement(R"JS(
window.external.Shell.LastError = { Message: 'The port must be a number from 1 to 65535, such as 587.' };
window.external.Security = { CurrentUser: { 'call:GetEmailPreferences': function () {} } };
window.external.CreateObject = function () {
  return { Create: function () { try { OnShellErrorStop(); } catch (e) {} return true; } }; };
)JS");
  page->ExecuteStatement("mailAccount();");
  EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
  EXPECT_EQ(Js(*page, "byId('done').textContent"), "Your e-mail account was saved.");
}

TEST(DonorPages, TheTaskListShowsTheUsersTasksWithTheirDonorsAndCompletesThem) {
  auto page = LoadPage("task-view.htm");
  page->ExecuteStatement(kTaskServices);
  RunOnload(*page, "task-view.htm");
  EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), "");
  EXPECT_EQ(Js(*page, "[__criteria.ActionType, __criteria.AssignmentState, __criteria.LoDateTime.getHours(),"
                      " Math.round((__criteria.HiDateTime - __criteria.LoDateTime) / 86400000),"
                      " __criteria.SearchString === undefined].join()"),
            "2,7,0,8,true");  // next week's: from the start of today through the seventh day after
  EXPECT_EQ(Js(*page, "__ids.join()"), "DonorsModule.DonorFinder 9");
  EXPECT_EQ(Js(*page, "document.getElementById('rows').children.length"), "2");  // the task of two users once
  EXPECT_EQ(Js(*page, "__all(document.getElementById('rows'), 'task')[0].textContent"), "<b>Call</b> Ada");
  EXPECT_EQ(Js(*page, "__all(document.getElementById('rows'), 'donor')[0].textContent"), "Lovelace, Ada");
  // Its notes as they read: the markup's break a new line, its text decoded, its picture gone.
  EXPECT_EQ(Js(*page, "__all(document.getElementById('rows'), 'notes')[0].textContent"), "About the gala\nSeats: <two>");
  EXPECT_EQ(Js(*page, "document.getElementById('count').textContent"), "2 tasks");
  page->ExecuteStatement("__all(document.getElementById('rows'), 'done')[0].onclick();");
  EXPECT_EQ(Js(*page, "__completed.join()"), "51:true,52:true");  // every assignment of the task

  // The views as criteria, the completed ones re-opened; a search too long refused.
  const struct {
    const char* view;
    const char* criteria;
  } views[] = {{"101", "7,false,false"}, {"102", "7,false,true"}, {"200", "8,false,false"}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.view);
    page->ExecuteStatement(std::string("document.getElementById('view').value = '") + v.view + "'; refresh();");
    EXPECT_EQ(Js(*page, "[__criteria.AssignmentState, 'LoDateTime' in __criteria, 'HiDateTime' in __criteria].join()"),
              v.criteria);
  }
  page->ExecuteStatement("__all(document.getElementById('rows'), 'done')[0].onclick();");
  EXPECT_EQ(Js(*page, "__completed.join()"), "51:true,52:true,51:false,52:false");
  page->ExecuteStatement("document.getElementById('search').value = 'gala'; refresh();");
  EXPECT_EQ(Js(*page, "__criteria.SearchString"), "gala");
  page->ExecuteStatement("__criteria = null; document.getElementById('search').value = new Array(102).join('x'); refresh();");
  EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), "Please search for at most 100 characters.");
  EXPECT_EQ(Js(*page, "String(__criteria)"), "null");
}

TEST(DonorPages, TheFollowUpCalendarShowsTheMonthAndRefusesAMonthThatIsNone) {
  auto page = LoadPage("followup-calendar.htm");
  page->ExecuteStatement(kTaskServices);
  RunOnload(*page, "followup-calendar.htm");
  EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), "");
  EXPECT_EQ(Js(*page, "[__criteria.LoDateTime.getDate(), __criteria.HiDateTime.getDate(), __criteria.AssignmentState]"
                      ".join()"),
            "1,1,7");
  EXPECT_EQ(Js(*page, "__all(document.getElementById('calendar'), 'task').length"), "2");
  EXPECT_EQ(Js(*page, "document.getElementById('count').textContent"), "2 tasks this month.");
  const struct {
    const char* typed;
    const char* said;
  } bad[] = {{"13/2027", "Please enter a month from 1 to 12."},
             {"0/2027", "Please enter a month from 1 to 12."},
             {"3/1800", "Please enter a year from 1900 to 9999."},
             {"march", "\"march\" is not a month. Please enter the month and the year, for example 3/2027."},
             {"", "\"\" is not a month. Please enter the month and the year, for example 3/2027."}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.typed);
    page->ExecuteStatement(std::string("__criteria = null; document.getElementById('goto').value = '") + b.typed +
                           "'; goTo();");
    EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), b.said);
    EXPECT_EQ(Js(*page, "document.getElementById('goto').value"), b.typed);  // kept as typed
    EXPECT_EQ(Js(*page, "String(__criteria)"), "null");
  }
  page->ExecuteStatement("document.getElementById('goto').value = ' 3 / 2027 '; goTo();");
  EXPECT_EQ(Js(*page, "document.getElementById('month').textContent"), "March 2027");
  EXPECT_EQ(Js(*page, "[__criteria.LoDateTime.getFullYear(), __criteria.LoDateTime.getMonth(),"
                      " __criteria.HiDateTime.getMonth()].join()"),
            "2027,2,3");
  page->ExecuteStatement("document.getElementById('completed').checked = true; draw();");
  EXPECT_EQ(Js(*page, "__criteria.AssignmentState"), "8");
}

TEST(DonorPages, TheSettingsSectionsListRoutesAndMarkTheOnesNotAvailable) {
  const char* hubs[] = {"manage-setup.htm", "manage-fields-and-attributes.htm", "manage-users-and-security.htm",
                        "manage-other.htm", "manage-database.htm", "manage-deletions.htm", "mailing-center.htm"};
  for (const char* hub : hubs) {
    SCOPED_TRACE(hub);
    auto page = LoadPage(hub);
    RunOnload(*page, hub);
    const int count = std::stoi(Js(*page, "sectionPages.length"));
    ASSERT_GT(count, 1);
    EXPECT_EQ(Js(*page, "document.getElementById('pages').children.length"), std::to_string(count));
    for (int i = 0; i < count; ++i) {
      const std::string route = Js(*page, "sectionPages[" + std::to_string(i) + "][0]");
      // A page of another module is named by its whole address, and is there.
      if (route.find("://") != std::string::npos) {
        EXPECT_EQ(route.rfind("quorvane://", 0), 0u) << route;
        EXPECT_EQ(Js(*page, "sectionPages[" + std::to_string(i) + "][2]"), "True") << route;
        continue;
      }
      // A page without a row of its own opens by its name: it must be installed.
      const DonorRoute* r = FindDonorRoute("/" + route);
      const std::string file = r ? PanelFile(*r) : route + ".htm";
      if (!r) EXPECT_TRUE(std::filesystem::is_regular_file(kInstalled / file)) << route;
      EXPECT_EQ(Js(*page, "sectionPages[" + std::to_string(i) + "][2]"), IsNotAvailablePage(file) ? "False" : "True")
          << route;
    }
  }
  // The Mailing Center offers only the mailing work that is there: no entry says it is not.
  auto center = LoadPage("mailing-center.htm");
  RunOnload(*center, "mailing-center.htm");
  EXPECT_EQ(Js(*center, "sectionPages.filter(function (e) { return !e[2]; }).map(function (e) { return e[1]; }).join()"), "");
}

// The edit page with one required custom field and the organization's required fields: a save
// with a required field empty is refused, names the empty fields in the page and in the
// program's required-fields dialog and stores nothing; filled in, the custom value is saved.
TEST(DonorPages, RequiredFieldsKeepADonorFromBeingSavedAndCustomFieldsAreSaved) {
  const struct {
    const char* what;
    const char* required;  // the organization's required fields
    const char* custom;    // the custom field's input
    const char* salutation;
    const char* message;   // "" when saved
  } cases[] = {
      {"custom field empty", "", "  ", "Dear Ann", "Fill in the required fields first: Member number."},
      {"all three empty", "JobTitle|FKdonortype", "", "",
       "Fill in the required fields first: Donor category, Job title, Member number."},
      // A required salutation left empty is the one the names give.
      {"salutation from the names", "SalutationInformal", "M-17", "", ""},
      {"all filled", "SalutationInformal", "M-17", "Dear Ann", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("fulledit-donor.htm");
    page->ExecuteStatement(std::string(R"JS(
      __query = { id: '1' };
      var __saved = [], __dialogs = [];
      var __record = { id: 1, FName: 'Ann', LName: 'Lee', Custom3: '', FKdonortype: 0, FKstatus: 0, FKsource: 0,
                       Addresses: __list([]), Phones: __list([]), EmailAddresses: __list([]) };
      __donor = { DonorManage: __withNaming({ GetDonor: function () { return __record; },
                                 'call:UpdateDonor': function (d) { __saved.push(d); return true; } }) };
      __provider = {
        CustomFields: { Definitions: function () {
          return __list([{ id: 3, FieldType: 1, Caption: 'Member number', Required: true, Visible: true }]); } },
        Codes: { GetList: function () { return __list([]); } },
        DefaultValues: { GetDefaultValues: function () { return { ItemByKey: function (t, k) {
          return { DefaultValue: k === 'required-fields' ? ')JS") + c.required + R"JS(' : '' }; } }; } },
        Dialogs: { NewDialog: function (key) {
          var d = { Create: function () { __dialogs.push(key + ':' + d.Message); return true; } };
          return d; } } };
    )JS");
    RunOnload(*page, "fulledit-donor.htm");
    EXPECT_EQ(Js(*page, "document.getElementById('customfields').children.length"), "1");
    EXPECT_EQ(Js(*page, "document.getElementById('customfields').children[0].children[0].textContent"),
              "Member number *");
    page->ExecuteStatement(std::string("document.getElementById('custom-3').value = '") + c.custom + "';" +
                           "document.getElementById('SalutationInformal').value = '" + c.salutation + "';" +
                           "document.getElementById('FKdonortype').value = '0';");
    page->ExecuteStatement("saveDonor();");
    if (*c.message) {
      EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), c.message);
      EXPECT_EQ(Js(*page, "__saved.length"), "0");
      std::string fields = std::string(c.message).substr(std::string("Fill in the required fields first: ").size());
      fields.pop_back();
      std::string lines = std::regex_replace(fields, std::regex(", "), "\n");
      EXPECT_EQ(Js(*page, "__dialogs.join('|')"), "requiredfields:" + lines);
    } else {
      EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), "");
      EXPECT_EQ(Js(*page, "__saved.length"), "1");
      EXPECT_EQ(Js(*page, "__saved[0].Custom3"), "M-17");
      EXPECT_EQ(Js(*page, "__saved[0].SalutationInformal"), *c.salutation ? c.salutation : "Ann");
      EXPECT_EQ(Js(*page, "__dialogs.length"), "0");
    }
  }
}

// The edit page with a donor manager that keeps what it saves: `__record` is the donor, `__saved`
// the donors saved. `type(id, value)` types into a field as the user does.
const char* kEditPage = R"JS(
  var __saved = [];
  var __record = { id: 0, Profile: 0, Display: '', Addresses: __list([]), Phones: __list([]), EmailAddresses: __list([]) };
  __donor = { DonorManage: __withNaming({ GetDonor: function () { return __record; }, GetNewDonor: function () { return __record; },
                                          'call:UpdateDonor': function (d) { d.id = d.id || 5; __saved.push(d); return true; } }) };
  __provider = { CustomFields: { Definitions: function () { return __list([]); } },
                 Codes: { GetList: function () { return __list([]); } },
                 DefaultValues: { GetDefaultValues: function () { return { ItemByKey: function () { return { DefaultValue: '' }; } }; } } };
  function type(id, value) { var f = document.getElementById(id); f.value = value; if (f.oninput) f.oninput(); }
  function shown() { return ['SalutationFormal', 'SalutationInformal', 'AddresseeFormal', 'AddresseeInformal']
      .map(function (id) { return document.getElementById(id).value; }).join('|'); }
)JS";

// A new donor's salutations and addressees follow its names as they are typed, until the user
// types one himself: that one is kept; one he empties follows the names again and is filled on
// Save, as is the display name.
TEST(DonorPages, TheSalutationsAndAddresseesFollowTheNamesUntilTheUserTypesHisOwn) {
  auto page = LoadPage("fulledit-donor.htm");
  page->ExecuteStatement(kEditPage);
  RunOnload(*page, "fulledit-donor.htm");
  EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), "");
  EXPECT_EQ(Js(*page, "shown()"), "|||");
  page->ExecuteStatement("type('Title', 'Dr.'); type('FName', 'Grace'); type('MName', 'Brewster'); type('LName', 'Hopper');");
  EXPECT_EQ(Js(*page, "shown()"), "Dr. Hopper|Grace|Dr. Grace B. Hopper|Grace Hopper");
  page->ExecuteStatement("type('SalutationInformal', 'Amazing Grace'); type('AddresseeFormal', ''); type('FName', 'Gracie');");
  EXPECT_EQ(Js(*page, "shown()"), "Dr. Hopper|Amazing Grace|Dr. Gracie B. Hopper|Gracie Hopper");
  // Without a last name the manager's formal salutation ends in a blank, which is not kept.
  page->ExecuteStatement("type('LName', '');");
  EXPECT_EQ(Js(*page, "document.getElementById('SalutationFormal').value"), "Dr. Gracie");
  page->ExecuteStatement("type('LName', 'Hopper'); type('AddresseeInformal', '  '); saveDonor();");
  EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), "");
  ASSERT_EQ(Js(*page, "__saved.length"), "1");
  EXPECT_EQ(Js(*page, "[__saved[0].Display, __saved[0].Title, __saved[0].MName].join('|')"), "Hopper, Gracie|Dr.|Brewster");
  EXPECT_EQ(Js(*page, "['SalutationFormal', 'SalutationInformal', 'AddresseeFormal', 'AddresseeInformal']"
                      ".map(function (m) { return __saved[0][m]; }).join('|')"),
            "Dr. Hopper|Amazing Grace|Dr. Gracie B. Hopper|Gracie Hopper");
  EXPECT_EQ(Js(*page, "__navigated.join()"), "quorvane://donor/details-donor?id=5");
}

// A new donor is saved as an organization when only the organization's name is typed, unless the
// user chose; a web address that is none is refused and nothing is saved.
TEST(DonorPages, ANewDonorsProfileAndWebAddressAreCheckedBeforeTheSave) {
  const struct {
    const char* typed;
    const char* said;     // the refusal, or "" when saved
    const char* profile;  // the profile saved
  } cases[] = {
      {"type('CompanyName', 'Moray Firth Distillers Ltd');", "", "1"},
      {"type('FName', 'Eilidh'); type('LName', 'Fraser'); type('CompanyName', 'Moray Firth Distillers Ltd');", "", "0"},
      {"type('CompanyName', 'Fraser Family Trust'); chooseProfile(0, true);", "", "0"},
      {"type('FName', 'Eilidh'); chooseProfile(1, true); type('CompanyName', 'Fraser & Co');", "", "1"},
      {"type('LName', 'Fraser'); type('Url', 'www.example.org');", "", "0"},
      {"type('LName', 'Fraser'); type('Url', 'https://example.org/about?x=1');", "", "0"},
      {"type('LName', 'Fraser'); type('Url', 'not a url <script>');",
       "The web address is not one a browser can open. Type it as www.example.org or https://www.example.org/page.", ""},
      {"type('LName', 'Fraser'); type('Url', 'javascript:alert(1)');",
       "The web address is not one a browser can open. Type it as www.example.org or https://www.example.org/page.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto page = LoadPage("fulledit-donor.htm");
    page->ExecuteStatement(kEditPage);
    RunOnload(*page, "fulledit-donor.htm");
    EXPECT_EQ(Js(*page, "document.getElementById('profilechoice').style.display"), "block");
    page->ExecuteStatement(std::string(c.typed) + " saveDonor();");
    EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), c.said);
    if (*c.said) {
      EXPECT_EQ(Js(*page, "__saved.length"), "0");
      EXPECT_EQ(Js(*page, "document.getElementById('Url').value").empty(), false);  // kept as typed
    } else {
      ASSERT_EQ(Js(*page, "__saved.length"), "1");
      EXPECT_EQ(Js(*page, "String(__saved[0].Profile)"), c.profile);
    }
  }
}

// A custom date field is typed in the user's day form and read strictly: a day is stored as that
// day at midnight (the form the engine's date field held is read too), an empty field the
// program's empty date; a day that is none, half of one or a year the program does not keep is refused naming
// the field, and nothing is saved.
TEST(DonorPages, ACustomDateIsTypedInTheUsersDayFormAndReadStrictly) {
  const struct {
    const char* typed;
    const char* said;    // the refusal, or "" when saved
    const char* stored;  // the member saved: year-month-day-hour of the date, or its text
  } cases[] = {
      {"3/14/2027", "", "2027-3-14-0"},
      {" 12/1/2026 ", "", "2026-12-1-0"},
      {"2027-03-14", "", "2027-3-14-0"},
      {"", "", "1899-12-30-0"},  // the program's empty date
      {"2/30/2027", "\"2/30/2027\" is not a date for Anniversary.", ""},
      {"3/14", "\"3/14\" is not a date for Anniversary.", ""},
      {"14.3.2027", "\"14.3.2027\" is not a date for Anniversary.", ""},
      {"1/1/1850", "Please enter a year from 1900 to 9999 for Anniversary.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto page = LoadPage("fulledit-donor.htm");
    page->ExecuteStatement(kEditPage);
    page->ExecuteStatement(
        "__record.Custom50 = new Date(2026, 1, 3);"
        "__provider.CustomFields = { Definitions: function () {"
        "  return __list([{ id: 50, FieldType: 4, Caption: 'Anniversary', Required: false, Visible: true }]); } };");
    RunOnload(*page, "fulledit-donor.htm");
    page->ExecuteStatement(std::string("type('LName', 'Fraser'); type('custom-50', '") + c.typed + "'); saveDonor();");
    EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), c.said);
    if (*c.said) {
      EXPECT_EQ(Js(*page, "__saved.length"), "0");
      EXPECT_EQ(Js(*page, "document.getElementById('custom-50').value"), c.typed);  // kept as typed
    } else {
      ASSERT_EQ(Js(*page, "__saved.length"), "1");
      EXPECT_EQ(Js(*page, "(function (d) { return d instanceof Date ? [d.getFullYear(), d.getMonth() + 1, d.getDate(), "
                          "d.getHours()].join('-') : \"'\" + d + \"'\"; })(__saved[0].Custom50)"),
                c.stored);
    }
  }
}

// The donor's page shows a custom date in the user's day form, and none for an empty one or the
// program's empty date.
TEST(DonorPages, ACustomDateIsShownInTheUsersDayForm) {
  auto page = LoadPage("details-donor.htm");
  EXPECT_EQ(Js(*page, "[new Date(2026, 1, 3), new Date(2027, 2, 14, 0, 0), null, '', new Date(1899, 11, 30)].map(function (v) {"
                      "  return fieldText(-1, { id: 50, FieldType: 4 }, { Custom50: v }); }).join('|')"),
            "2/3/2026|3/14/2027|||");
}

// Typing after a refusal takes the refusal lines away but keeps their room until the next save,
// so the form does not move under the pointer; a refusal at that save shows again.
TEST(DonorPages, ARefusalGoesAtTheNextKeyAndKeepsItsRoomUntilTheSave) {
  auto page = LoadPage("fulledit-donor.htm");
  page->ExecuteStatement(kEditPage);
  RunOnload(*page, "fulledit-donor.htm");
  auto state = [&](const std::string& id) {
    return Js(*page, "(function (b) { return b.style.display + '|' + (b.style.visibility || ''); })(document.getElementById('" +
                         id + "'))");
  };
  page->ExecuteStatement("type('LName', 'Fraser'); type('Url', 'not a url'); saveDonor();");
  EXPECT_EQ(state("message"), "block|");
  EXPECT_EQ(state("Url-message"), "block|");
  page->ExecuteStatement("clearMessages();");
  EXPECT_EQ(state("message"), "block|hidden");
  EXPECT_EQ(state("Url-message"), "block|hidden");
  page->ExecuteStatement("saveDonor();");
  EXPECT_EQ(state("message"), "block|");
  EXPECT_EQ(state("Url-message"), "block|");
  EXPECT_EQ(Js(*page, "__saved.length"), "0");
  page->ExecuteStatement("type('Url', ''); saveDonor();");
  EXPECT_EQ(state("Url-message"), "none|");
  EXPECT_EQ(Js(*page, "__saved.length"), "1");
}

// The phone number dialog refuses a number with other characters than a phone number has, and
// a text longer than its column, in words, and keeps what was typed.
TEST(DonorPages, ThePhoneDialogRefusesANumberThatIsNone) {
  const struct {
    const char* number;
    const char* said;
  } cases[] = {
      {"abc'; DROP TABLE Donors;--",
       "The 'Home' phone number may contain only digits, spaces and + ( ) - . /, with an extension after \"x\" or \"ext.\"."},
      {"01463 <b>2</b>",
       "The 'Home' phone number may contain only digits, spaces and + ( ) - . /, with an extension after \"x\" or \"ext.\"."},
      {"0123456789012345678901234567890", "The number is too long: it has 31 characters, and at most 30 can be stored.  "
                                          "Shorten it, then try again."},
      {"+44 (0)1463 222-333 ext. 12", ""},
      {"01463/222.333 x4", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    auto page = LoadPage("dialog-edit-phone1.htm");
    page->ExecuteStatement(
        "var __clip = { action: 'add', type: 0, phones: { added: [], Add: function (i) { this.added.push(i); } } }, __closed = null;"
        "document.body = new El('body');"
        "window.external.Shell.Dialog = { ClipBoard: { 'get:Value': function (n) { return __clip[n]; },"
        "  'put:Value': function (n, v) { __clip[n] = v; } }, Close: function () { __closed = this.ReturnValue; } };"
        "window.external.Document = { GetDataSet: function () { return { Fields: function (n) {"
        "  return { DefinedSize: n === 'value' ? 30 : 50 }; }, Close: function () {} }; } };"
        "__donor = { ContactManage: { GetNewContact: function () { return {}; } } };");
    page->ExecuteStatement("window.init();");  // the dialog pages' family sets it on the window
    page->ExecuteStatement(std::string("byId('Number').value = '") + std::regex_replace(c.number, std::regex("'"), "\\'") +
                           "'; window.ok();");
    EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), c.said);
    EXPECT_EQ(Js(*page, "__clip.phones.added.length"), *c.said ? "0" : "1");
    EXPECT_EQ(Js(*page, "byId('Number').value"), c.number);
  }
}

// An address in the United States takes a ZIP Code or a ZIP+4 only; an address abroad, or one
// with no country, takes its postal code as typed.
TEST(DonorPages, TheAddressDialogTakesAZipCodeInTheUnitedStatesAndAnyPostcodeAbroad) {
  const char* kRule = "A ZIP Code in the United States has five digits (12345) or nine as ZIP+4 (12345-6789).";
  const struct {
    const char* country;
    const char* zip;
    const char* said;
  } cases[] = {
      {"1", "04609", ""},
      {"1", "04609-2210", ""},
      {"1", "ABCDE-99999999", kRule},
      {"1", "0460", kRule},
      {"1", "04609 2210", kRule},
      {"2", "EH1 1YZ", ""},
      {"0", "EH1 1YZ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.country) + " " + c.zip);
    auto page = LoadPage("dialog-edit-address1.htm");
    page->ExecuteStatement(
        "var __clip = { action: 'add', type: 0, addresses: { added: [], Add: function (i) { this.added.push(i); } } };"
        "document.body = new El('body');"
        "window.external.Shell.Dialog = { ClipBoard: { 'get:Value': function (n) { return __clip[n]; },"
        "  'put:Value': function (n, v) { __clip[n] = v; } }, Close: function () {} };"
        "window.external.Document = { GetDataSet: function () { return { EOF: true, MoveNext: function () {}, Fields: function () {"
        "  return { DefinedSize: 50 }; }, Close: function () {} }; }, 'get:Setting': function () { return ''; } };"
        "__provider = { Codes: function (key) { return key === 'country' ? __list([{ id: 1, Value: 'United States', Visible: true },"
        "  { id: 2, Value: 'United Kingdom', Visible: true }]) : __list([{ id: 7, Value: 'Maine', Visible: true }]); } };"
        "__provider.Codes.GetListAttributes = function () { return { Table: 'donor_list_country' }; };"
        "__donor = { ContactManage: { GetNewContact: function () { return {}; } } };"
        // The lists as the browser fills them from the codes (the stand-in document keeps no options).
        "byId('Country').options = [{ value: '0', textContent: '(none)' }, { value: '1', textContent: 'United States' },"
        "  { value: '2', textContent: 'United Kingdom' }]; byId('Country').selectedIndex = 0;"
        "byId('State').options = [{ value: '0', textContent: '(none)' }]; byId('State').selectedIndex = 0;");
    page->ExecuteStatement("window.init();");
    page->ExecuteStatement(std::string("byId('Country').selectedIndex = ") + c.country + "; byId('Country').value = '" +
                           c.country + "'; byId('Street1').value = '1 Main St'; byId('Zip').value = '" + c.zip +
                           "'; window.ok();");
    EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), c.said);
    EXPECT_EQ(Js(*page, "__clip.addresses.added.length"), *c.said ? "0" : "1");
  }
}

// A new address starts in the organization's city and state (its settings for new addresses and
// phone numbers) and a new phone number with its area code; with no settings they start empty.
TEST(DonorPages, ANewAddressAndPhoneNumberStartFromTheOrganizationsSettings) {
  const struct {
    const char* settings;
    const char* address;  // City/State
    const char* number;
  } cases[] = {
      {"{ 'default-city': ' Troms\u00f8 ', 'default-state': 'maine', 'default-areacode': '617' }", "Troms\u00f8/7", "(617) "},
      {"{}", "/0", ""},
  };
  const std::string kCommon =
      "document.body = new El('body');"
      "window.external.Shell.Dialog = { ClipBoard: { 'get:Value': function (n) { return __clip[n]; },"
      "  'put:Value': function (n, v) { __clip[n] = v; } }, Close: function () {} };"
      "window.external.Document = { GetDataSet: function () { return { EOF: true, MoveNext: function () {}, Fields: function () {"
      "  return { DefinedSize: 50 }; }, Close: function () {} }; },"
      "  'get:Setting': function (k) { return __org[k] === undefined ? '' : __org[k]; } };"
      "__provider = { Codes: function (key) { return key === 'state' ? __list([{ id: 7, Value: 'Maine', Visible: true }])"
      "  : __list([{ id: 1, Value: 'United States', Visible: true }]); } };"
      "__provider.Codes.GetListAttributes = function () { return { Table: 'donor_list_state' }; };"
      "__donor = { ContactManage: { GetNewContact: function () { return {}; } } };";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    auto address = LoadPage("dialog-edit-address1.htm");
    address->ExecuteStatement(std::string("var __org = ") + c.settings + ";"
                              "var __clip = { action: 'add', type: 0, addresses: { Add: function () {} } };" + kCommon);
    address->ExecuteStatement("window.init();");
    EXPECT_EQ(Js(*address, "byId('City').value + '/' + byId('State').value"),
              Js(*address, std::string("'") + c.address + "'"));
    auto phone = LoadPage("dialog-edit-phone1.htm");
    phone->ExecuteStatement(std::string("var __org = ") + c.settings + ";"
                            "var __clip = { action: 'add', type: 0, phones: { Add: function () {} } };" + kCommon);
    phone->ExecuteStatement("window.init();");
    EXPECT_EQ(Js(*phone, "byId('Number').value"), c.number);
  }
}

// A seasonal address is judged by the contact manager before anything is written: its two
// month-days first, then the overlap with the donor's other seasons (with the page's action and
// the edited address's id); an address that is not seasonal is stored with 0 in the four numbers.
TEST(DonorPages, TheAddressDialogAsksTheContactManagerWhetherASeasonFits) {
  const char* kOverlap =
      "The season overlaps another seasonal address of this donor.";
  const struct {
    const char* name;
    const char* action;
    const char* typed;  // Seasonal checked?, BegMonth, BegDay, EndMonth, EndDay
    const char* said;
    const char* asked;   // the range check's arguments, or "" when not asked
    const char* stored;  // Seasonal/BegMonth/BegDay/EndMonth/EndDay of the record, or "" when nothing was written
  } cases[] = {
      {"not seasonal", "add", "false, '11', '1', '3', '31'", "", "", "false/0/0/0/0"},
      {"a winter season", "add", "true, '11', '1', '3', '31'", "", "add/0/11/1/3/31", "true/11/1/3/31"},
      {"a start that is no day", "add", "true, '2', '29', '3', '31'",
       "Enter the month (1 to 12) and the day the season starts, not 29 February.", "", ""},
      {"an end that is no day", "add", "true, '11', '1', '4', '31'",
       "Enter the month (1 to 12) and the day the season ends, not 29 February.", "", ""},
      {"an overlap", "add", "true, '5', '1', '5', '31'", kOverlap, "add/0/5/1/5/31", ""},
      {"editing skips itself", "edit", "true, '6', '1', '6', '30'", "", "edit/9/6/1/6/30", "true/6/1/6/30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = LoadPage("dialog-edit-address1.htm");
    page->ExecuteStatement(
        std::string("var __record = { id: 9, DisplayName: 'Winter', Street1: '1 Palm Way', Seasonal: true, BegMonth: 1,"
                    " BegDay: 2, EndMonth: 2, EndDay: 3 };"
                    "var __clip = { action: '") + c.action + "', AddressId: 9, type: 0, addresses: { added: [],"
        "  Add: function (i) { this.added.push(i); }, ItemByKey: function () { return __record; } } };"
        "var __asked = '';"
        "document.body = new El('body');"
        "window.external.Shell.Dialog = { ClipBoard: { 'get:Value': function (n) { return __clip[n]; },"
        "  'put:Value': function (n, v) { __clip[n] = v; } }, Close: function () {} };"
        "window.external.Document = { GetDataSet: function () { return { EOF: true, MoveNext: function () {}, Fields: function () {"
        "  return { DefinedSize: 50 }; }, Close: function () {} }; }, 'get:Setting': function () { return ''; } };"
        "__provider = { Codes: function () { return __list([]); } };"
        "__provider.Codes.GetListAttributes = function () { return { Table: 'donor_list_country' }; };"
        // The manager's rules as far as these cases need them: 29 February and 31 April are no days,
        // and the donor's other season runs through May.
        "__donor = { ContactManage: { GetNewContact: function () { return {}; },"
        "  SeasonalMonthDayIsValid: function (m, d) { return !((m === '2' && d === '29') || (m === '4' && d === '31')); },"
        "  SeasonalAddressRangeIsValid: function (list, action, id, bm, bd, em, ed) {"
        "    __asked = [action, id, bm, bd, em, ed].join('/'); return list === __clip.addresses && bm !== '5'; } } };"
        "byId('Country').options = [{ value: '0', textContent: '(none)' }]; byId('Country').selectedIndex = 0;"
        "byId('State').options = [{ value: '0', textContent: '(none)' }]; byId('State').selectedIndex = 0;");
    page->ExecuteStatement("window.init();");
    if (std::string(c.action) == "edit") {
      // The edited address shows its season.
      EXPECT_EQ(Js(*page, "[byId('Seasonal').checked, byId('BegMonth').value, byId('EndDay').value].join('/')"), "true/1/3");
    }
    page->ExecuteStatement(std::string("(function (on, bm, bd, em, ed) { byId('Seasonal').checked = on;"
                                       " byId('BegMonth').value = bm; byId('BegDay').value = bd; byId('EndMonth').value = em;"
                                       " byId('EndDay').value = ed; })(") + c.typed + ");"
                           "byId('Street1').value = '1 Palm Way'; window.ok();");
    EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), c.said);
    EXPECT_EQ(Js(*page, "__asked"), c.asked);
    const char* kStored = "[__r.Seasonal, __r.BegMonth, __r.BegDay, __r.EndMonth, __r.EndDay].join('/')";
    if (std::string(c.action) == "edit") {
      EXPECT_EQ(Js(*page, std::string("(function (__r) { return ") + kStored + "; })(__record)"),
                *c.stored ? c.stored : "true/1/2/2/3");
    } else {
      EXPECT_EQ(Js(*page, "__clip.addresses.added.length"), *c.stored ? "1" : "0");
      if (*c.stored) {
        EXPECT_EQ(Js(*page, std::string("(function (__r) { return ") + kStored + "; })(__clip.addresses.added[0])"), c.stored);
      }
    }
  }
}

// The merge-field picker finds a field by the words of its caption, in any order and case; the
// key still finds it.
TEST(DonorPages, TheMergeFieldPickerFindsAFieldByTheWordsOfItsCaption) {
  auto page = LoadPage("dialog-mailing-field-choose.htm");
  page->ExecuteStatement(
      "var __clip = { contenttype: -1, fieldid: '' };"
      "document.body = new El('body');"
      "window.external.Shell.Dialog = { ClipBoard: { 'get:Value': function (n) { return __clip[n]; },"
      "  'put:Value': function (n, v) { __clip[n] = v; } }, Close: function () {} };"
      "window.external.CreateObject = function () { return { Fields: function () { return ["
      "  ['fname', 'First Name', 'Donor'], ['dateLastAction', 'Date of Last Change', 'Donor'],"
      "  ['lastPaymentDateAll', 'Last Gift Date', 'Giving Totals'], ['lastPaymentAmountAll', 'Last Gift Amount', 'Giving Totals'],"
      "  ['DonationLastYearSum', 'Total Given Last Year', 'Giving Totals']]; } }; };");
  page->ExecuteStatement("init();");
  const struct {
    const char* words;
    const char* listed;
  } cases[] = {
      {"", "First Name/Date of Last Change/Last Gift Date/Last Gift Amount/Total Given Last Year"},
      {"last gift", "Last Gift Date/Last Gift Amount"},
      {"  Gift   LAST amount ", "Last Gift Amount"},
      {"given year", "Total Given Last Year"},
      {"totals first", ""},
      {"lastPaymentAmountAll", "Last Gift Amount"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    page->ExecuteStatement(std::string("byId('search').value = '") + c.words + "'; show();");
    EXPECT_EQ(Js(*page, "byId('fields').children.map(function (g) { return g.children.map(function (o) {"
                        " return o.textContent; }).join('/'); }).filter(Boolean).join('/')"),
              c.listed);
  }
}

// The settings pages' list dialogs over stand-ins: the right (`__allowed`), the document's
// transaction and the donors module's dialogs, which answer `__confirm` and, when confirming,
// change the list they were handed as the dialog pages do (`__typed` is the name typed). Every
// call is logged in `__log`; `__items(list)` lists a list's entries as name/order.
const char* kListDialogs = R"JS(
var __log = [], __allowed = true, __confirm = true, __typed = 'Lapsed';
function __entries(items) {
  return { items: items, get Count() { return this.items.length; }, Item: function (i) { return this.items[i - 1]; },
           Add: function (e) { this.items.push(e); } };
}
function __items(list) { return list.items.map(function (e) { return (e.Name || e.Value) + '/' + e.Order; }).join(';'); }
window.external.Security = { IsAllowed: function (k) { __log.push('right ' + k); return __allowed; } };
window.external.Document = {
  BeginTrans: function () { __log.push('begin'); return 1; }, CommitTrans: function () { __log.push('commit'); },
  RollbackTrans: function () { __log.push('rollback'); } };
var __dialogs = {
  AddDonorGroup: function (n, d, v, list, type, position, prot, show) {
    __log.push('Add Group at ' + position + ' (' + type + ', ' + prot + ', ' + show + ')');
    if (!__confirm) return false;
    list.value.Add({ Name: __typed, Description: 'new', Visible: true, Order: position, IsNew: true });
    n.value = __typed;
    return true; },
  EditDonorGroup: function (n, d, v, list, type, index, position) {
    __log.push('Edit Group ' + n.value + '|' + d.value + '|' + v.value + ' at ' + index + '/' + position);
    if (!__confirm) return false;
    list.value.Item(index).Name = __typed;
    return true; },
  AddDonorField: function (n, v, title, table, list, position) {
    __log.push('Add ' + title + ' of ' + table + ' at ' + position);
    if (!__confirm) return false;
    var entry = { Visible: true, Order: position };
    entry[table === 'donor_list_roles' ? 'Name' : 'Value'] = __typed;  // a role is named by its Name
    list.value.Add(entry);
    return true; },
  EditDonorField: function (n, v, title, table, list, index, position) {
    __log.push('Edit ' + title + ' ' + n.value + '|' + v.value + ' of ' + table + ' at ' + index + '/' + position);
    if (!__confirm) return false;
    list.value.Item(index)[table === 'donor_list_roles' ? 'Name' : 'Value'] = __typed;
    return true; } };
)JS";

// The list page `file` over the list dialogs' stand-ins, its managers set up by `setup`.
com::ComPtr<script::ScriptControl> ListDialogsPage(const std::string& file, const std::string& setup) {
  auto page = LoadPage(file);
  page->ExecuteStatement(std::string(kListDialogs) + setup);
  RunOnload(*page, file);
  return page;
}
// The texts of the first `cells` cells of each row of the page's table ("rows"): a row's joined
// by ",", the rows by "|".
std::string RowTexts(script::ScriptControl& page, int cells) {
  return page.Eval("byId('rows').children.map(function (r) { return r.children.slice(0, " + std::to_string(cells) +
                   ").map(function (d) { return d.textContent; }).join(','); }).join('|')")
      .ToDisplayString();
}

// The donor statuses' page, its list "status" (table donor_list_status) holding Active and a
// hidden Gone; the list manager's save is logged with the entries it was given.
com::ComPtr<script::ScriptControl> StatusCodeListPage() {
  return ListDialogsPage("manage-data-field-basic.htm",
      "__provider = { Codes: { GetListAttributes: function () { return { Table: 'donor_list_status' }; },"
      "  GetList: function () { return __list([{ id: 4, value: 'Active', Visible: true }, { id: 9, value: 'Gone', Visible: false }]); } } };"
      "var __stored = __entries([{ id: 4, Value: 'Active', Visible: true, Order: 1 }, { id: 9, Value: 'Gone', Visible: false, Order: 3 }]);"
      "__donor = { Dialogs: __dialogs, ListManage: {"
      "  GetFieldItems: function (k, t, hidden) { __log.push('read ' + k + ' ' + hidden); return __stored; },"
      "  UpdateFieldItems: function (l) { __log.push('save ' + __items(l)); } } };"
      "window.external.CreateObject = function (n) { return n !== 'Benivo.CodeListEditor' ? __any() : {"
      "  Lists: __list([{ Key: 'status', DisplayName: 'Donor Statuses' }]) }; };");
}

// A code list's entry is added and edited through the field-value dialog, named after the list
// ("Donor Statuses": "Donor Status"), on the list's field items (hidden ones too), a new one
// placed after the last; the list the dialog changed is saved in one transaction. A dialog
// cancelled saves nothing, and without the right no dialog opens.
TEST(DonorPages, ACodeListEntryIsAddedAndEditedThroughTheFieldDialogAndSavedInOneTransaction) {
  const std::string right = "right settings/customize|read status true|";
  const struct {
    const char* what;
    const char* run;
    std::string log;
  } cases[] = {
      {"added", "addEntry()",
       right + "Add Donor Status of donor_list_status at 4|begin|save Active/1;Gone/3;Lapsed/4|commit"},
      {"edited", "editEntry({ id: 9 })",
       right + "Edit Donor Status Gone|false of donor_list_status at 2/3|begin|save Active/1;Lapsed/3|commit"},
      {"cancelled", "__confirm = false; addEntry()", right + "Add Donor Status of donor_list_status at 4"},
      {"not allowed", "__allowed = false; editEntry({ id: 4 })", "right settings/customize"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = StatusCodeListPage();
    EXPECT_EQ(Js(*page, "byId('entries').children.length"), "2");
    page->ExecuteStatement(std::string("__log = []; ") + c.run + ";");
    EXPECT_EQ(Js(*page, "__log.join('|')"), c.log);
  }
  auto refused = StatusCodeListPage();
  refused->ExecuteStatement("__allowed = false; addEntry();");
  EXPECT_EQ(Js(*refused, "byId('message').textContent"),
            "Based on your current security settings, you are not authorized to change the lists.  Contact your "
            "database administrator");
}

// The group page adds and edits a group through the group dialog on the whole group list (each
// group's donor count from the list's own read) and saves the list the dialog changed in one
// transaction; a cancelled dialog saves nothing, a refused save is rolled back and told.
TEST(DonorPages, TheGroupPageAddsAndEditsAGroupThroughTheGroupDialog) {
  const struct {
    const char* what;
    const char* run;
    std::string log;
  } cases[] = {
      {"added", "add()",
       "right settings/customize|Add Group at 6 (group, false, true)|begin|save Board/1;Friends/5;Lapsed/6 true  true|commit"},
      {"edited", "edit(12)",
       "right settings/customize|Edit Group Friends||false at 2/5|begin|save Board/1;Lapsed/5 true  true|commit"},
      {"cancelled", "__confirm = false; edit(12)", "right settings/customize|Edit Group Friends||false at 2/5"},
      {"refused", "__saved = false; add()",
       "right settings/customize|Add Group at 6 (group, false, true)|begin|save Board/1;Friends/5;Lapsed/6 true  true|rollback"},
      {"not allowed", "__allowed = false; add()", "right settings/customize"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = ListDialogsPage("manage-data-field-group.htm",
        "var __saved = true;"
        "__donor = { Dialogs: __dialogs, GroupManage: {"
        "  GetGroups: function () { return __entries([{ id: 3, Name: 'Board', Description: 'Trustees', Visible: true, Order: 1,"
        "    DonorCount: 4 }, { id: 12, Name: 'Friends', Description: '', Visible: false, Order: 5, DonorCount: 0 }]); },"
        "  UpdateGroups: function (l, h, m, a) { __log.push('save ' + __items(l) + ' ' + h + ' ' + m + ' ' + a); return __saved; },"
        "  GroupDonorCount: function () { throw new Error('a count read per group'); } } };");
    EXPECT_EQ(RowTexts(*page, 4), "Board,Trustees,shown,4|Friends,,hidden,0");
    page->ExecuteStatement(std::string("__log = []; ") + c.run + ";");
    EXPECT_EQ(Js(*page, "__log.join('|')"), c.log);
    const std::string what = c.what;
    EXPECT_EQ(Js(*page, "byId('message').textContent"),
              what == "refused"       ? "The group was not saved."
              : what == "not allowed" ? "Based on your current security settings, you are not authorized to change the lists.  "
                                        "Contact your database administrator"
                                      : "");
  }
}

// A VaredIdadid event is linked with an event of the events module through the associate dialog,
// which starts at the present link; the link confirmed is stored with the event and carried over
// to the event's gifts in one transaction. A cancelled dialog stores nothing, a refused save is
// rolled back, and an event removed meanwhile, or a user without the right, opens no dialog.
TEST(DonorPages, AVaredIdadidEventIsLinkedAndItsGiftsFollowInOneTransaction) {
  const std::string opened = "right settings/customize|read 4|dialog frontstreamassociateevent|open 4/2";
  const struct {
    const char* what;
    const char* run;
    std::string log;
    const char* message;
  } cases[] = {
      {"linked", "", opened + "|begin|save 9|gifts 9|commit", ""},
      {"cancelled", "__confirm = false;", opened, ""},
      {"refused", "__saved = false;", opened + "|begin|save 9|rollback", ""},
      {"removed meanwhile", "__event = null;", "right settings/customize|read 4",
       "This event is no longer in the list: it was removed meanwhile."},
      {"not allowed", "__allowed = false;", "right settings/customize",
       "Based on your current security settings, you are not authorized to change the lists.  Contact your database "
       "administrator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = ListDialogsPage("manage-data-field-frontstreamevent.htm",
        "var __saved = true, __event = { id: 4, Name: 'Walk', LinkedEventId: 2 };"
        "__provider = { Codes: { GetList: function () {"
        "  return __list([{ id: 4, value: 'Walk', Description: 'Spring', Visible: true }]); } } };"
        "var __associate = { Create: function () {"
        "  __log.push('open ' + this.VaredIdadidEventId + '/' + this.BenivoEventId);"
        "  if (__confirm) this.BenivoEventId = 9; return __confirm; } };"
        "__donor = { Dialogs: { NewDialog: function (k) { __log.push('dialog ' + k); return __associate; } },"
        "  ViravOdirerEziviz: { GetVaredIdadidEvent: function (id) { __log.push('read ' + id); return __event; },"
        "    UpdateVaredIdadidEvent: function (e) { __log.push('save ' + e.LinkedEventId); return __saved; },"
        "    UpdateVaredIdadidEventDonations: function (e) { __log.push('gifts ' + e.LinkedEventId); } } };");
    EXPECT_EQ(Js(*page, "byId('rows').children[0].children[3].children[0].children.map(function (b) {"
                        " return b.textContent; }).join('/')"),
              "View/Link…");
    page->ExecuteStatement(std::string("__log = []; ") + c.run + " byId('rows').children[0].children[3].children[0]"
                           ".children[1].onclick();");
    EXPECT_EQ(Js(*page, "__log.join('|')"), c.log);
    EXPECT_EQ(Js(*page, "byId('message').textContent"), c.message);
  }
}

// The organization groups' page edits the code list "orggroup" where the database defines it; a
// database that does not (every one brought up to date) is told so and offered the groups, and
// nothing more is asked of a list it has not got.
TEST(DonorPages, TheOrganizationGroupsPageEditsItsListOrSaysTheDatabaseHasNone) {
  const struct {
    const char* what;
    const char* lists;     // the keys the registry holds
    const char* note;      // the no-list note's display
    const char* entries;   // the entries listed
    const char* asked;     // the keys asked of the lists
  } cases[] = {
      {"a database that defines it", "donortype,OrgGroup", "none", "Corporations|Foundations", "orggroup"},
      {"a database brought up to date", "donortype,group", "block", "", "orggroup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("manage-data-field-orggroup.htm");
    page->ExecuteStatement(std::string("var __asked = [], __added = [];") +
        "var __keys = '" + c.lists + "'.toLowerCase().split(',');"
        "__provider = { Codes: {"
        "  GetListAttributes: function (k) { __asked.push(k);"
        "    if (__keys.indexOf(String(k).toLowerCase()) < 0) {"
        "      var e = new Error(\"List key '\" + k + \"' was not found.\"); e.number = -2146828279; e.source = 'GetList'; throw e; }"
        "    return { Table: 'donor_list_orggroup' }; },"
        "  GetList: function (k) { return __list([{ id: 1, value: '', Visible: true },"
        "    { id: 2, value: 'Corporations', Description: '', Visible: true },"
        "    { id: 3, value: 'Foundations', Description: '', Visible: false }]); } } };"
        "window.external.CreateObject = function (n) { return n !== 'Benivo.CodeListEditor' ? __any() : {"
        "  Lists: __list([{ Key: 'orggroup', DisplayName: 'Organization Groups' }]) }; };" +
        kListDialogs + "__typed = 'Churches';"
        "__donor = { Dialogs: __dialogs, ListManage: { GetFieldItems: function () { return __entries([]); },"
        "  UpdateFieldItems: function (l) { __added.push(__items(l)); } } };");
    RunOnload(*page, "manage-data-field-orggroup.htm");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
    EXPECT_EQ(Js(*page, "byId('nolist').style.display"), c.note);
    EXPECT_EQ(Js(*page, "byId('entries') ? byId('entries').children.map(function (r) {"
                        " return r.children[0].textContent; }).join('|') : ''"), c.entries);
    EXPECT_EQ(Js(*page, "__asked.join()"), c.asked);
    if (*c.entries) {
      // An entry added through the dialog, named after one organization group, is saved.
      page->ExecuteStatement("addEntry();");
      EXPECT_EQ(Js(*page, "__log.join('|')"),
                "right settings/customize|Add Organization Group of donor_list_orggroup at 1|begin|commit");
      EXPECT_EQ(Js(*page, "__added.join()"), "Churches/1");
    }
  }
}

// The order of the fields moves a field among the visible fields of its category: they are
// numbered 1, 2, … afresh and only a field whose number changes is stored, without the
// renumbering a hidden slot gets; a field of another category keeps its place. Without the right
// to customize the user is told and nothing is stored.
TEST(DonorPages, TheOrderOfTheFieldsMovesAFieldWithinItsCategory) {
  const struct {
    const char* what;
    const char* type;    // the page's ?type=
    const char* orders;  // the stored orders of fields 3, 7 and 9 (category 1)
    int id, offset;
    bool allowed;
    const char* stored;  // id:order:type:reorder of each definition stored, in turn
  } cases[] = {
      {"down", "-1", "1,2,3", 3, 1, true, "7:1:-1:false|3:2:-1:false"},
      {"the first one up", "-1", "1,2,3", 3, -1, true, ""},
      {"the last one down", "-1", "1,2,3", 9, 1, true, ""},
      {"orders with gaps", "2", "2,5,9", 9, -1, true, "3:1:2:false|9:2:2:false|7:3:2:false"},
      {"no right to customize", "-1", "1,2,3", 3, 1, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("fields-manage-position.htm");
    page->ExecuteStatement(std::string("__query = { type: '") + c.type + "' };" +
        "var __stored = [], __told = [], __orders = [" + c.orders + "];"
        "var __defs = [[3, 1], [7, 1], [9, 1], [4, 2]].map(function (p, i) {"
        "  return { id: p[0], FKCategory: p[1], Caption: 'F' + p[0], FieldType: 1, Visible: true,"
        "           Order: i < 3 ? __orders[i] : 1,"
        "           Update: function (t, r) { __stored.push(this.id + ':' + this.Order + ':' + t + ':' + r); } }; });"
        "function __defined() { return __list(__defs.slice().sort(function (a, b) {"
        "  return a.FKCategory - b.FKCategory || a.Order - b.Order; })); }"
        "__provider = { CustomFields: { Definitions: __defined, Definitions2: __defined } };"
        "window.external.Security = { IsAllowed: function (op) { return op === 'settings/customize' && " +
        (c.allowed ? "true" : "false") + "; } };"
        "window.external.Shell.ErrorUser = function (m, n) { __told.push(n + ':' + m); };");
    RunOnload(*page, "fields-manage-position.htm");
    page->ExecuteStatement("move(__defs.filter(function (d) { return d.id === " + std::to_string(c.id) + "; })[0], " +
                           std::to_string(c.offset) + ");");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
    EXPECT_EQ(Js(*page, "__stored.join('|')"), c.stored);
    EXPECT_EQ(Js(*page, "__told.join('|')"),
              c.allowed ? "" : "1723:Based on your current security settings, you are not authorized to change the "
                               "custom fields.  Contact your database administrator");
  }
}

// The field manager lists the categories of its kind beside the fields, each with the number of
// visible fields filed under it; a change is refused without the right to customize (no dialog
// opens), and a category that holds a field or takes new ones is kept, with the reason told.
TEST(DonorPages, TheFieldManagerKeepsItsCategoriesBesideTheFields) {
  const struct {
    const char* what;
    bool allowed;
    const char* change;
    const char* told;
  } cases[] = {
      {"no right", false, "addCategory()",
       "Based on your current security settings, you are not authorized to change the custom fields.  "
       "Contact your database administrator"},
      {"a category with a field", true, "removeCategory(4)",
       "The category \"Événements\" still holds 1 field. Give it another category first."},
      {"the default category", true, "removeCategory(1)",
       "The category \"Custom Fields\" is where new fields go; it cannot be deleted."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("fields-manage.htm");
    page->ExecuteStatement(std::string(
        "var __opened = 0, __asked = [];"
        "var __defs = [{ id: 3, FKCategory: 4, Caption: 'Nickname', FieldType: 1, Visible: true }];"
        "var __cats = [{ id: 1, Name: 'Custom Fields', Order: 1, Default: true, Visible: true },"
        "              { id: 4, Name: 'Événements', Order: 2, Default: false, Visible: true },"
        "              { id: 6, Name: \"O'Neil's\", Order: 3, Default: false, Visible: false }];"
        "__provider = { CustomFields: { Definitions: function () { return __list(__defs); } },"
        "  AttributeManage: { GetCustomFieldCategories: function (t, all) { __asked.push(t + ':' + all);"
        "    return __list(__cats); } } };"
        "window.external.CreateObject = function () { __opened++; return __any(); };"
        "window.external.Shell.MsgPrompt = function () { return 6; };"
        "window.external.Security = { IsAllowed: function (op) { return op === 'settings/customize' && ") +
        (c.allowed ? "true" : "false") + "; } };");
    RunOnload(*page, "fields-manage.htm");
    EXPECT_EQ(Js(*page, "byId('category-rows').children.map(function (r) { return r.children[0].textContent + ':' +"
                        " r.children[1].textContent; }).join('|')"),
              "Custom Fields:0 fields|Événements:1 field|O'Neil's:0 fields");
    EXPECT_EQ(Js(*page, "byId('rows').children[0].children[2].textContent"), "Événements");
    EXPECT_EQ(Js(*page, "__asked[0]"), "-1:true");
    page->ExecuteStatement(c.change);
    EXPECT_EQ(Js(*page, "byId('message').textContent"), c.told);
    EXPECT_EQ(Js(*page, "__opened"), "0");
  }
}

// The mailing lists' page adds the donors of one of the user's SmartLists through the dialog that
// does it: no SmartList chosen is told and opens nothing; the chosen one's id and type go to the
// dialog, and the lists are counted again once it added donors. Without SmartLists the form is
// not offered.
TEST(DonorPages, TheMailingListsPageAddsASmartListsDonorsThroughItsDialog) {
  auto page = LoadPage("manage-mailing-list.htm");
  page->ExecuteStatement(
      "var __opened = [], __counted = 0;"
      "__donor = { ListManage: { GetMailingLists: function () { __counted++; return __list([]); } },"
      "  Dialogs: { DonorsToMailingList: function (id, type, title) { __opened.push(id + ':' + type + ':' + title);"
      "    return true; } } };"
      "window.external.Modules = { donor: __donor, Sievra: { ListManager: { GetLists: function (user, type) {"
      "  return type === 'donors' ? __list([{ id: 4, Name: 'Lapsed', ListType: 0 }, { id: 9, Name: 'Gala guests', ListType: 1 }])"
      "    : __list([]); } } } };");
  RunOnload(*page, "manage-mailing-list.htm");
  EXPECT_EQ(Js(*page, "byId('smartlist').children.map(function (o) { return o.textContent; }).join('|')"),
            "(choose)|Lapsed|Gala guests");
  EXPECT_EQ(Js(*page, "byId('fromsmartlist').style.display === 'none' ? 'hidden' : 'shown'"), "shown");
  EXPECT_EQ(Js(*page, "byId('smartlistchoice').style.display + '|' + byId('nosmartlists').style.display"), "block|none");
  page->ExecuteStatement("addSmartList();");
  EXPECT_EQ(Js(*page, "byId('message').textContent"), "Choose the SmartList whose donors you want to add.");
  EXPECT_EQ(Js(*page, "__opened.length"), "0");
  page->ExecuteStatement("byId('smartlist').value = '9'; addSmartList();");
  EXPECT_EQ(Js(*page, "__opened.join()"), "9:1:Add Donors To Mailing List");
  EXPECT_EQ(Js(*page, "__counted"), "2");
  EXPECT_EQ(Js(*page, "byId('message').style.display"), "none");

  // A user without SmartLists of donors is told so and offered no choice.
  auto none = LoadPage("manage-mailing-list.htm");
  none->ExecuteStatement("__donor = { ListManage: { GetMailingLists: function () { return __list([]); } } };"
                         "window.external.Modules = { donor: __donor, Sievra: { ListManager: { GetLists: function () {"
                         "  return __list([]); } } } };");
  RunOnload(*none, "manage-mailing-list.htm");
  EXPECT_EQ(Js(*none, "byId('smartlistchoice').style.display + '|' + byId('nosmartlists').style.display"), "none|block");

  auto without = LoadPage("manage-mailing-list.htm");
  without->ExecuteStatement("__donor = { ListManage: { GetMailingLists: function () { return __list([]); } } };"
                            "window.external.Modules = { donor: __donor };");
  RunOnload(*without, "manage-mailing-list.htm");
  EXPECT_EQ(Js(*without, "byId('fromsmartlist').style.display"), "none");
  EXPECT_EQ(Js(*without, "byId('message').textContent"), "");
}

// The mailing center opens the e-mail service's password dialog with the account stored now and
// hands what the user confirmed to the program, which stores it; a cancelled dialog stores
// nothing, and without a chosen service the dialog starts empty.
TEST(DonorPages, TheMailingCenterAsksForTheServiceAccountAndStoresWhatTheUserConfirmed) {
  struct Case {
    const char* name;
    const char* userName;  // what the service answers for its account, or a throw
    bool confirmed;
    const char* opened;    // the dialog's key and inputs as it was created
    const char* stored;    // what reached the program's store
    const char* message;
  };
  const Case cases[] = {
      {"confirmed", "return 'giving@example.org';", true,
       "emailservicepassword|E-mail Service Account|ACCOUNT OF THE E-MAIL SERVICE|giving@example.org|",
       "new@example.org/s3cret", "The e-mail service account was saved."},
      {"cancelled", "return 'giving@example.org';", false,
       "emailservicepassword|E-mail Service Account|ACCOUNT OF THE E-MAIL SERVICE|giving@example.org|", "", ""},
      {"no service chosen", "throw new Error('Object required');", true,
       "emailservicepassword|E-mail Service Account|ACCOUNT OF THE E-MAIL SERVICE||",
       "new@example.org/s3cret", "The e-mail service account was saved."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = LoadPage("mailing-center.htm");
    page->ExecuteStatement(std::string("var __opened = '', __stored = [], __dialog = null;"
                                       "__donor = { EmailService: { get UserName() { ") + c.userName + " } },"
                           "  Dialogs: { NewDialog: function (key) { __dialog = { key: key, Create: function () {"
                           "    __opened = [key, this.Title, this.Heading, this.String1, this.String2].join('|');"
                           "    if (!" + (c.confirmed ? "true" : "false") + ") return false;"
                           "    this.String1 = 'new@example.org'; this.String2 = 's3cret'; return true; } };"
                           "    return __dialog; } } };"
                           "window.external.Provider = { SetEmailServiceAuthentication: function (u, p) {"
                           "  __stored.push(u + '/' + p); } };");
    RunOnload(*page, "mailing-center.htm");
    page->ExecuteStatement("changeServiceAccount();");
    EXPECT_EQ(Js(*page, "__opened"), c.opened);
    EXPECT_EQ(Js(*page, "__stored.join()"), c.stored);
    EXPECT_EQ(Js(*page, "byId('message').textContent"), c.message);
    // The password does not stay on the dialog object the page let go.
    if (c.confirmed) EXPECT_EQ(Js(*page, "__dialog.String2"), "");
  }

  // A store the program refuses (a user who is not an administrator) is told, and nothing is said saved.
  auto refused = LoadPage("mailing-center.htm");
  refused->ExecuteStatement(
      "__donor = { EmailService: { UserName: '' }, Dialogs: { NewDialog: function () { return {"
      "  Create: function () { this.String1 = 'a'; this.String2 = 'b'; return true; } }; } } };"
      "window.external.Provider = { SetEmailServiceAuthentication: function () {"
      "  throw new Error('Only an administrator can do this.'); } };");
  RunOnload(*refused, "mailing-center.htm");
  refused->ExecuteStatement("changeServiceAccount();");
  EXPECT_EQ(Js(*refused, "byId('message').textContent"), "Only an administrator can do this.");
}

// A stored donor: a text that differs from what its names give is the user's and is kept when the
// names change; one that is what the names give follows them; an empty one shows what the names
// give as the page opens.
TEST(DonorPages, AStoredDonorKeepsItsOwnSalutationsAndFollowsTheNamesWithTheRest) {
  const struct {
    const char* what;
    const char* stored;  // formal salutation|informal|formal addressee|informal addressee
    const char* shown;   // on the page as it opens
    const char* saved;   // after the last name changed to Lee-Smith
  } cases[] = {
      {"as the names gave them", "Ms. Lee|Ann|Ms. Ann Lee|Ann Lee", "Ms. Lee|Ann|Ms. Ann Lee|Ann Lee",
       "Ms. Lee-Smith|Ann|Ms. Ann Lee-Smith|Ann Lee-Smith"},
      {"typed by the user", "Dear Madam|Annie|The Lee Family|Ann and Co.", "Dear Madam|Annie|The Lee Family|Ann and Co.",
       "Dear Madam|Annie|The Lee Family|Ann and Co."},
      {"never filled in", "|||", "Ms. Lee|Ann|Ms. Ann Lee|Ann Lee", "Ms. Lee-Smith|Ann|Ms. Ann Lee-Smith|Ann Lee-Smith"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("fulledit-donor.htm");
    page->ExecuteStatement(kEditPage);
    page->ExecuteStatement(std::string("__query = { id: '7' }; var __texts = '") + c.stored + "'.split('|');" +
                           "__record.id = 7; __record.Title = 'Ms.'; __record.FName = 'Ann'; __record.LName = 'Lee';"
                           "__record.Display = 'Lee, Ann'; ['SalutationFormal', 'SalutationInformal', 'AddresseeFormal',"
                           "'AddresseeInformal'].forEach(function (m, i) { __record[m] = __texts[i]; });");
    RunOnload(*page, "fulledit-donor.htm");
    EXPECT_EQ(Js(*page, "shown()"), c.shown);
    page->ExecuteStatement("type('LName', 'Lee-Smith'); saveDonor();");
    ASSERT_EQ(Js(*page, "__saved.length"), "1") << Js(*page, "document.getElementById('message').textContent");
    EXPECT_EQ(Js(*page, "shown()"), c.saved);
    EXPECT_EQ(Js(*page, "['SalutationFormal', 'SalutationInformal', 'AddresseeFormal', 'AddresseeInformal']"
                        ".map(function (m) { return __saved[0][m]; }).join('|') + '/' + __saved[0].Display"),
              std::string(c.saved) + "/Lee-Smith, Ann");
  }
}

// The edit page loads and saves the record's yes-or-no fields, contact preferences and texts of
// every section; the details page shows the fields that hold a value, in words, and no others.
TEST(DonorPages, TheDonorsOwnFieldsAreEditedAndTheDetailsShowTheOnesThatHoldAValue) {
  const char* record = R"JS(
    __query = { id: '7' };
    __record.id = 7; __record.FName = 'Ann'; __record.LName = 'Lee'; __record.Display = 'Lee, Ann';
    __record.SalutationFormal = 'Ms. Lee'; __record.SalutationInformal = 'Ann'; __record.AddresseeFormal = 'Ms. Ann Lee';
    __record.AddresseeInformal = 'Ann Lee'; __record.JobTitle = 'Engineer'; __record.DoNotCall = 2; __record.DoNotMail = 1;
    __record.DoNotEmail = 0; __record.DoNotSolicit = 0; __record.Anonymous = true; __record.ReceiptGifts = false;
    __record.AcceptsMatch = false; __record.FKcontactType = 3; __record.Gender = ''; __record.Url = 'https://lee.example';
    __provider.Codes = { GetList: function (key) {
      return __list(key === 'contacttype' ? [{ id: 3, value: 'Letter', Visible: true }] : []); } };
  )JS";
  auto edit = LoadPage("fulledit-donor.htm");
  edit->ExecuteStatement(kEditPage);
  edit->ExecuteStatement(record);
  RunOnload(*edit, "fulledit-donor.htm");
  EXPECT_EQ(Js(*edit, "[byId('JobTitle').value, byId('DoNotCall').value, byId('DoNotMail').value, byId('Anonymous').checked,"
                      " byId('FKcontactType').value, byId('Url').value].join('|')"),
            "Engineer|2|1|true|3|https://lee.example");
  edit->ExecuteStatement("byId('DoNotCall').value = '0'; byId('DoNotSolicit').value = '2'; byId('Anonymous').checked = false;"
                         "byId('AcceptsMatch').checked = true; byId('Department').value = 'Research';"
                         "byId('Twitter').value = '@annlee'; saveDonor();");
  ASSERT_EQ(Js(*edit, "__saved.length"), "1") << Js(*edit, "byId('message').textContent");
  EXPECT_EQ(Js(*edit, "[__saved[0].DoNotCall, __saved[0].DoNotSolicit, __saved[0].Anonymous, __saved[0].AcceptsMatch,"
                      " __saved[0].Department, __saved[0].Twitter, __saved[0].JobTitle].join('|')"),
            "0|2|false|true|Research|@annlee|Engineer");

  auto details = LoadPage("details-donor.htm");
  details->ExecuteStatement(kEditPage);
  details->ExecuteStatement(record);
  details->ExecuteStatement("__donor.ListManage = { GetDonorMailingLists: function () { return __list([]); } };"
                            "__donor.Relationship = { GetRelationships: function (id) { return __list(id === 7 ? ["
                            "  { RelDonorId: 9, RelDonorName: 'The Lee Household', RelDonorRole: 'Household' }] : []); } };");
  RunOnload(*details, "details-donor.htm");
  EXPECT_EQ(Js(*details, "document.getElementById('message').textContent"), "");
  // The household she belongs to, a link to its page.
  EXPECT_EQ(Js(*details, "document.getElementById('relationships').children[0].children"
                         ".map(function (c) { return c.textContent; }).join('')"),
            "Household: The Lee Household Edit");
  details->ExecuteStatement("document.getElementById('relationships').children[0].children[1].onclick();");
  EXPECT_EQ(Js(*details, "__navigated.join()"), "quorvane://donor/details-donor?id=9");
  // Deleting: the donor read again tells whether it was deleted (the manager answers nothing).
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted);
    details->ExecuteStatement(std::string("__navigated = []; var __shown = __donor.DonorManage.GetDonor;"
                                          "__donor.DonorManage['call:DeleteDonor'] = function () {"
                                          "  var d = __shown.call(__donor.DonorManage, 7);"
                                          "  d.Deleted = ") + (deleted ? "true" : "false") + ";"
                                          "  __donor.DonorManage.GetDonor = function () { return d; }; };"
                                          "deleteDonor(); __donor.DonorManage.GetDonor = __shown;");
    EXPECT_EQ(Js(*details, "__navigated.join()"), deleted ? "quorvane://donor/donor-view" : "");
  }
  EXPECT_EQ(Js(*details, "document.getElementById('fields').children.map(function (c) { return c.textContent; }).join('|')"),
            "Name|Lee, Ann|First name|Ann|Last name|Lee|Formal salutation|Ms. Lee|Informal salutation|Ann|"
            "Formal addressee|Ms. Ann Lee|Informal addressee|Ann Lee|Phone calls|Do not|Mail|Welcome|Contact type|Letter|"
            "Gives anonymously|Yes|Job title|Engineer|Web address|https://lee.example");
}

// The details page tells the donor's giving in money, as the gift pages show amounts.
TEST(DonorPages, TheDonorsGivingIsToldInMoney) {
  const std::pair<const char*, const char*> cases[] = {
      {"{ NumReceivedDonations: 2, TotalDonations: 1290.5, LastDonation: 40, LastDonationDate: new Date(2026, 11, 31),"
       " ExpectedPledgePayments: 0 }",
       "2 gifts received, $1,290.50 in all.  The last: $40.00 on 12/31/2026."},
      {"{ NumReceivedDonations: 1, TotalDonations: 25, LastDonation: 25, LastDonationDate: null,"
       " ExpectedPledgePayments: 1200 }",
       "1 gift received, $25.00 in all.  Still expected on pledges: $1,200.00."},
      {"{ NumReceivedDonations: 0, TotalDonations: 0 }", "No gifts received yet."},
  };
  for (const auto& [stats, said] : cases) {
    SCOPED_TRACE(stats);
    auto details = LoadPage("details-donor.htm");
    details->ExecuteStatement(kEditPage);
    details->ExecuteStatement(std::string("__query = { id: '7' }; __record.id = 7; __record.Display = 'Lee, Ann';"
                                          "__record.Extended = { DonationStats: ") + stats + " };");
    details->ExecuteStatement("__donor.ListManage = { GetDonorMailingLists: function () { return __list([]); } };");
    RunOnload(*details, "details-donor.htm");
    EXPECT_EQ(Js(*details, "document.getElementById('giving').textContent"), said);
  }
}

// The details page shows the donor's picture as the donor hands it out: a stored one's file, the
// placeholder beside the page, or nothing for a profile without one (and what could not be read
// is said in the section). A chosen file becomes the donor's picture and is saved at once; a
// cancelled choice or a removal the user does not confirm changes nothing, and only a picture
// of the donor's own offers its removal.
const char* kPictureDonor = R"JS(
  __query = { id: '7' }; __record.id = 7; __record.Display = 'Lee, Ann';
  __donor.ListManage = { GetDonorMailingLists: function () { return __list([]); } };
  __donor.Relationship = { GetRelationships: function () { return __list([]); } };
  var __set = [], __chosen = '', __dialogs = 0;
  window.external.Provider = { Utils: { File: { ChooseFile: function () { ++__dialogs; return __chosen; } } } };
  __record.SetPicture = function (p) { __set.push(p); __record.__picture = p || 'gif/individual.bmp'; __record.PictureType = p ? 3 : -1; };
  __record.GetPicture = function () { if (__record.__picture === null) throw new Error('No database is open.'); return __record.__picture; };
  function __picture() { var img = document.getElementById('picture'), remove = document.getElementById('removepicture');
    return [img.style.display === 'none' ? '-' : img.src, remove.style.display === 'none' ? 'no removal' : 'removal',
            document.getElementById('picturenote').textContent].join('|'); }
)JS";

// "Choose groups…" on the details page: the group chooser gets the donor's groups and the type
// "group"; what it answers becomes the donor's groups, a hidden group the donor is in kept, and
// the donor is saved. A cancelled choice changes nothing; a refused save is told and the donor
// read again as it is stored.
TEST(DonorPages, TheDetailsPageSetsTheDonorsGroupsThroughTheGroupChooser) {
  const char* kGroups = R"JS(
  var __groups = [{ id: 1, Name: 'Board', Visible: true }, { id: 3, Name: 'Founders', Visible: false }], __asked = '';
  var __answer = true, __chosen = '2', __reads = 0;
  Object.defineProperty(__record, 'Groups', { get: function () { return __list(__groups); } });
  __record.RemoveFromGroup = function (id) { if (Number(id) === 0) __groups = []; };
  __record.AddToGroup = function (id) { __groups.push({ id: id, Name: 'Group ' + id, Visible: true }); };
  var __get = __donor.DonorManage.GetDonor;
  __donor.DonorManage.GetDonor = function (id) { ++__reads; return __get(id); };
  __donor.Dialogs = { NewDialog: function (key) {
    var d = { Create: function () { __asked = [key, d.DialogType, d.Ids, d.Names].join('|'); if (__answer) d.Ids = __chosen;
                                    return __answer; } };
    return d; } };
)JS";
  const struct {
    const char* what;
    const char* act;
    int saves;
    const char* groups;
    const char* message;
  } cases[] = {
      {"a choice", "", 1, "2,3", ""},
      {"a cancelled choice", "__answer = false;", 0, "1,3", ""},
      {"nothing chosen", "__chosen = '';", 1, "3", ""},
      {"a refused save", "__donor.DonorManage['call:UpdateDonor'] = function () { return false; };", 0, "2,3",
       "The groups were not saved."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto details = LoadPage("details-donor.htm");
    details->ExecuteStatement(kEditPage);
    details->ExecuteStatement(std::string(kPictureDonor) + kGroups + "__record.__picture = ''; __record.PictureType = -1;");
    RunOnload(*details, "details-donor.htm");
    details->ExecuteStatement(std::string(c.act) + " var __before = __reads; chooseGroups();");
    EXPECT_EQ(Js(*details, "__asked"), "getmultilist|group|1,3|Board, Founders");
    EXPECT_EQ(Js(*details, "__saved.length"), std::to_string(c.saves));
    EXPECT_EQ(Js(*details, "__groups.map(function (g) { return g.id; }).join()"), c.groups);
    EXPECT_EQ(Js(*details, "document.getElementById('message').textContent"), c.message);
    // Only a refused save reads the donor again.
    EXPECT_EQ(Js(*details, "__reads - __before"), *c.message ? "1" : "0");
  }
}

TEST(DonorPages, TheDetailsShowTheDonorsPictureAndChangeIt) {
  // The donor's placeholders for its profiles are pictures beside the page.
  for (const char* placeholder : {"gif/individual.bmp", "gif/organization.bmp", "gif/household.bmp"})
    EXPECT_EQ(testing_support::ReadText(kInstalled / placeholder).substr(0, 2), "BM") << placeholder;
  const struct {
    const char* what;
    const char* picture;  // what GetPicture answers; null: it fails
    int type;
    const char* shown;
  } shows[] = {
      {"a stored picture", "'/tmp/bvd-x/BVD 1.png'", 3, "file:///tmp/bvd-x/BVD%201.png|removal|"},
      {"a placeholder", "'gif/organization.bmp'", -1, "gif/organization.bmp|no removal|"},
      {"a profile without one", "''", -1, "-|no removal|"},
      {"a failure", "null", -1, "-|no removal|The picture could not be shown: No database is open."},
  };
  for (const auto& c : shows) {
    SCOPED_TRACE(c.what);
    auto details = LoadPage("details-donor.htm");
    details->ExecuteStatement(kEditPage);
    details->ExecuteStatement(std::string(kPictureDonor) + "__record.__picture = " + c.picture +
                              "; __record.PictureType = " + std::to_string(c.type) + ";");
    RunOnload(*details, "details-donor.htm");
    EXPECT_EQ(Js(*details, "__picture()"), c.shown);
    EXPECT_EQ(Js(*details, "document.getElementById('message').textContent"), "");
  }

  const struct {
    const char* what;
    const char* act;
    const char* set;  // the SetPicture calls' paths
    int saves;
    const char* shown;
  } changes[] = {
      {"a cancelled choice", "__chosen = ''; choosePicture();", "[]", 0, "gif/individual.bmp|no removal|"},
      {"a chosen file", "__chosen = '/home/ann/Ann.JPG'; choosePicture();", R"(["/home/ann/Ann.JPG"])", 1,
       "file:///home/ann/Ann.JPG|removal|"},
      {"a removal not confirmed", "__record.SetPicture('/p/a.png'); __set = []; showPicture(); __prompt = 7; removePicture();",
       "[]", 0, "file:///p/a.png|removal|"},
      {"a removal", "__record.SetPicture('/p/a.png'); __set = []; showPicture(); __prompt = 6; removePicture();", R"([""])", 1,
       "gif/individual.bmp|no removal|"},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    auto details = LoadPage("details-donor.htm");
    details->ExecuteStatement(kEditPage);
    details->ExecuteStatement(std::string(kPictureDonor) + "__record.__picture = 'gif/individual.bmp'; __record.PictureType = -1;");
    RunOnload(*details, "details-donor.htm");
    details->ExecuteStatement(c.act);
    EXPECT_EQ(Js(*details, "JSON.stringify(__set)"), c.set);
    EXPECT_EQ(Js(*details, "__saved.length"), std::to_string(c.saves));
    EXPECT_EQ(Js(*details, "__picture()"), c.shown);
  }
}

// The details page of donor 7 over the edit page's stand-ins: `record` sets the donor's own
// members, the donor has no mailing lists and no relationships, `loaded` is the script that
// answers whether module `m` is loaded, and the modules the page asks about are kept in `__asked`
// and its traces in `__traced`; the page is loaded.
com::ComPtr<script::ScriptControl> DonorDetailsWithModules(const std::string& record, const std::string& loaded) {
  auto details = LoadPage("details-donor.htm");
  details->ExecuteStatement(kEditPage);
  details->ExecuteStatement("__query = { id: '7' }; __record.id = 7;" + record +
                            "__donor.ListManage = { GetDonorMailingLists: function () { return __list([]); } };"
                            "__donor.Relationship = { GetRelationships: function () { return __list([]); } };"
                            "var __modules = window.external.Modules, __asked = [], __traced = [];"
                            "window.external.Shell.Trace = function (k, t) { __traced.push(t); };"
                            "window.external.Modules = new Proxy({}, { get: function (t, n) {"
                            "  return n !== 'IsModuleLoaded' ? __modules[n] : function (m) { __asked.push(m); return " +
                            loaded + "; }; } });");
  RunOnload(*details, "details-donor.htm");
  return details;
}

// With the memberships module loaded the details page shows the donor's memberships: the figures
// of the donor's extension and its dates, each membership (its text as it is, never markup) a
// link to its page, and the way to the memberships page. Without the module there is no section;
// figures that cannot be read are said in the section, the rest of the page shown.
TEST(DonorPages, TheDonorsMembershipsAreShownWhenTheModuleIsLoaded) {
  const struct {
    const char* what;
    bool loaded;
    const char* stats;  // the donor's MembershipStats
    const char* memberships;
    const char* said;    // the figures' line
    const char* listed;  // each membership's line, "|" between
  } cases[] = {
      {"not loaded", false, "{}", "[]", "", ""},
      {"none yet", true, "{ NumberMemberships: 0 }", "[]", "0 memberships.", ""},
      {"two", true,
       "{ NumberMemberships: 2, NumberActive: 1, NumberPending: 1, NumberInactive: 0, TotalDues: 240, TotalDuesPaid: 20,"
       " TotalOutstandingDues: 220 }",
       "[{ Id: 4, Display: '<b>Gala</b> - Gold 1/1/2028', State: 2, ExpireDate: new Date(2028, 11, 31) },"
       " { Id: 3, Display: 'Annual - Gold 1/1/2027', State: 1, ExpireDate: new Date(2027, 11, 31) },"
       " { Id: 2, Display: 'Annual - Gold 1/1/2020', State: 3, ExpireDate: null }]",
       "2 memberships: 1 active, 1 pending, 0 inactive.  Dues $240.00, paid $20.00, outstanding $220.00.  Member since "
       "1/1/2027.  Renewal date 12/31/2028.",
       "<b>Gala</b> - Gold 1/1/2028 (pending, expires 12/31/2028)|Annual - Gold 1/1/2027 (active, expires 12/31/2027)|"
       "Annual - Gold 1/1/2020 (inactive)"},
      {"unreadable", true, "null", "[]", "The memberships could not be read: ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto details = DonorDetailsWithModules(std::string("__record.Display = 'Lee, Ann';"
                                                       "__record.MemberSince = new Date(2027, 0, 1); __record.RenewalDate = new Date(2028, 11, 31);"
                                                       "__record.Memberships = __list(") + c.memberships + ");"
                                           "__record.Extended = { DonationStats: { NumReceivedDonations: 0 }, MembershipStats: " + c.stats + " };",
                                           c.loaded ? "true" : "false");
    EXPECT_EQ(Js(*details, "__asked.join()"), "memberships,grants") << "each module the page has a section of";
    // The section is hidden in the page's markup until the module is found loaded.
    EXPECT_EQ(Js(*details, "String(byId('membershipsection').style.display === 'block')"), c.loaded ? "true" : "false");
    EXPECT_EQ(Js(*details, "byId('message').textContent"), "") << "the rest of the page is shown";
    EXPECT_EQ(Js(*details, "byId('giving').textContent"), "No gifts received yet.");
    EXPECT_EQ(Js(*details, "byId('membershipfigures').textContent").rfind(c.said, 0), 0u)
        << Js(*details, "byId('membershipfigures').textContent");
    EXPECT_EQ(Js(*details, "byId('memberships').children.map(function (li) {"
                           "  return li.children.map(function (c) { return c.textContent; }).join(''); }).join('|')"),
              c.listed);
    if (std::string(c.what) == "two") {
      EXPECT_EQ(Js(*details, "byId('memberships').children[0].children[0].innerHTML.indexOf('<b>')"), "-1");
      details->ExecuteStatement("byId('memberships').children[0].children[0].onclick(); openMemberships();");
      EXPECT_EQ(Js(*details, "__navigated.join()"),
                "quorvane://memberships/membership-details?id=4,quorvane://memberships/manage-memberships-process?donorid=7");
    }
  }
}

// With the grants module loaded the details page shows the donor's grant figures from its
// "GrantStats" extension, for a funder or a donor who has grants (an undated award by its amount,
// none as "None"), and for everyone the way to the grants' page. Without the module there is no
// section; figures that cannot be read are said in the section, the rest of the page shown.
TEST(DonorPages, TheDonorsGrantFiguresAreShownWhenTheModuleIsLoaded) {
  const char* kTwoAwards =
      "{ NumberGrants: 3, NumberSubmitted: 2, NumberApproved: 2, NumberDeclined: 1, NumberAwarded: 2, TotalRequested: 12500,"
      " TotalAwarded: 7500, TotalReceived: 4000.5, AverageAward: 3750, FirstAwardDate: new Date(2023, 0, 1),"
      " FirstAwardAmount: 2500, LastAwardDate: new Date(2023, 11, 31), LastAwardAmount: 5000 }";
  const char* kNone =
      "{ NumberGrants: 0, NumberSubmitted: 0, NumberApproved: 0, NumberDeclined: 0, NumberAwarded: 0, TotalRequested: 0,"
      " TotalAwarded: 0, TotalReceived: 0, AverageAward: 0, FirstAwardDate: new Date(1899, 11, 30), FirstAwardAmount: 0,"
      " LastAwardDate: new Date(1899, 11, 30), LastAwardAmount: 0 }";
  const char* kUndated =
      "{ NumberGrants: 1, NumberSubmitted: 1, NumberApproved: 1, NumberDeclined: 0, NumberAwarded: 1, TotalRequested: 900,"
      " TotalAwarded: 900, TotalReceived: 0, AverageAward: 900, FirstAwardDate: new Date(1899, 11, 30), FirstAwardAmount: 900,"
      " LastAwardDate: new Date(1899, 11, 30), LastAwardAmount: 900 }";
  const struct {
    const char* what;
    bool loaded, funder;
    const char* stats;
    const char* said;  // the line above the figures
    const char* rows;  // the figures as traced
  } cases[] = {
      {"not loaded", false, true, kTwoAwards, "", ""},
      {"a funder with two awards", true, true, kTwoAwards, "",
       "Grants 3; Submitted 2; Approved 2; Declined 1; Awarded 2; Total requested $12,500.00; Total awarded $7,500.00; "
       "Total received $4,000.50; Average award $3,750.00; First award $2,500.00 on 1/1/2023; Last award $5,000.00 on "
       "12/31/2023"},
      {"a funder with no grant yet", true, true, kNone, "",
       "Grants 0; Submitted 0; Approved 0; Declined 0; Awarded 0; Total requested $0.00; Total awarded $0.00; Total "
       "received $0.00; Average award $0.00; First award None; Last award None"},
      {"no longer a funder, an undated award", true, false, kUndated, "",
       "Grants 1; Submitted 1; Approved 1; Declined 0; Awarded 1; Total requested $900.00; Total awarded $900.00; Total "
       "received $0.00; Average award $900.00; First award $900.00; Last award $900.00"},
      {"no funder and no grant", true, false, kNone, "No grants.", ""},
      {"unreadable", true, true, "null", "The grant figures could not be read: ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto details = DonorDetailsWithModules(std::string("__record.Display = 'Arts Council'; __record.GrantFunder = ") +
                                               (c.funder ? "true" : "false") + ";"
                                               "__record.Extended = { DonationStats: { NumReceivedDonations: 0 }, GrantStats: " +
                                               c.stats + " };",
                                           c.loaded ? "m === 'grants'" : "false");
    EXPECT_NE(Js(*details, "__asked.join()").find("grants"), std::string::npos);
    EXPECT_EQ(Js(*details, "String(byId('grantsection').style.display === 'block')"), c.loaded ? "true" : "false");
    EXPECT_EQ(Js(*details, "byId('message').textContent"), "") << "the rest of the page is shown";
    EXPECT_EQ(Js(*details, "byId('grantfigures').textContent").rfind(c.said, 0), 0u) << Js(*details, "byId('grantfigures').textContent");
    const std::string rows = Js(*details, "(function () { var k = byId('grantrows').children, out = [];"
                                          "  for (var i = 0; i + 1 < k.length; i += 2) out.push(k[i].textContent + ' ' + k[i + 1].textContent);"
                                          "  return out.join('; '); })()");
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(Js(*details, "__traced.filter(function (t) { return t.indexOf('Donor grant figures: ') === 0; }).join('|')"),
              *c.rows ? std::string("Donor grant figures: ") + c.rows : "");
    if (c.loaded) {
      details->ExecuteStatement("openGrants();");
      EXPECT_EQ(Js(*details, "__navigated.join()"), "quorvane://grants/grants-view");
    }
  }
}

// The details page lists the donor's notes and tasks, newest first, each opening in the actions
// module's window, and adds a note of that donor through this module's action dialog and a task
// through the actions module's, with the donor on the dialog's clipboard; the list is drawn again
// after one was saved.
TEST(DonorPages, TheDonorsNotesAndTasksAreListedAndAddedForThatDonor) {
  auto details = LoadPage("details-donor.htm");
  details->ExecuteStatement(kEditPage);
  details->ExecuteStatement(R"JS(
    __query = { id: '7' }; __record.id = 7; __record.Display = 'Lee, Ann';
    __donor.ListManage = { GetDonorMailingLists: function () { return __list([]); } };
    var __asked = [], __opened = [], __clip = {}, __rows = [
      { ActionId: 31, ActionType: 4, Title: '<b>Met</b> at the gala', PrimaryDateTime: new Date(2027, 0, 6) },
      { ActionId: 30, ActionType: 2, Title: 'Send the report', PrimaryDateTime: new Date(2027, 0, 2) }];
    var __executed = []; window.external.Execute = function (url) { __executed.push(url); };
    window.external.Shell.Dialog = { ClipBoard: { 'get:Value': function (n) { return __clip[n]; },
                                                  'put:Value': function (n, v) { __clip[n] = v; } } };
    __donor.Dialogs = { NewDialog: function (key) {
      var d = { Create: function () { __opened.push(key + ' ' + d.ActionGroup + ' ' + d.DonorId); return true; } };
      return d; } };
    __actions = { NewActionCriteria: function () { return {}; },
      GetAssignments: function (c, direction) { __asked.push(c.EntityId + ' ' + c.ActionType + ' ' + direction); return __list(__rows); },
      Dialogs: { NewTaskDialog: function () { __opened.push('task ' + __clip.donorId + ' ' + arguments.length); return false; } } };
  )JS");
  RunOnload(*details, "details-donor.htm");
  EXPECT_EQ(Js(*details, "document.getElementById('actions').children.map(function (c) { return c.textContent; }).join('|')"),
            "Note · 1/6/2027 · <b>Met</b> at the gala|Task · 1/2/2027 · Send the report");
  EXPECT_EQ(Js(*details, "__asked.join(',')"), "7 6 DESC");
  // A click on an entry opens that note or task in the actions module's window.
  details->ExecuteStatement("document.getElementById('actions').children[1].onclick();");
  EXPECT_EQ(Js(*details, "__executed.join(',')"), "quorvane://actions/action?id=30");
  details->ExecuteStatement("addAction('note'); addAction('task');");
  EXPECT_EQ(Js(*details, "__opened.join(',')"), "addaction Note 7,task 7 0");
  EXPECT_EQ(Js(*details, "__asked.length"), "2");  // drawn again after the note only
  details->ExecuteStatement("__rows = []; showActions();");
  EXPECT_EQ(Js(*details, "document.getElementById('actions').children[0].textContent"), "No notes or tasks.");
}

// The details page opens the relationship dialogs on the list it read: a new relationship of the
// donor through the add dialog, an entry through the edit dialog with its id and its position in
// the list; the list the dialog hands back is saved and read again only when the user confirms.
TEST(DonorPages, TheDonorsRelationshipsAreAddedAndEditedInTheirDialogsAndSavedOnConfirm) {
  const struct {
    const char* click;
    bool confirms;
    const char* opened;  // the dialog's key and the values the page gave it
  } cases[] = {
      {"addRelationship();", true, "addrelationship|Add Relationship|Add a relationship of Lee, Ann|7|0|Relationship|read"},
      {"addRelationship();", false, "addrelationship|Add Relationship|Add a relationship of Lee, Ann|7|0|Relationship|read"},
      // The second entry's Edit link: after its role, its donor's link and a blank.
      {"document.getElementById('relationships').children[1].children[3].onclick();", true,
       "editrelationship|Edit Relationship|Bo Lee|12|2|read"},
      {"document.getElementById('relationships').children[1].children[3].onclick();", false,
       "editrelationship|Edit Relationship|Bo Lee|12|2|read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.click) + (c.confirms ? " confirmed" : " cancelled"));
    auto details = LoadPage("details-donor.htm");
    details->ExecuteStatement(kEditPage);
    details->ExecuteStatement(std::string(R"JS(
      __query = { id: '7' }; __record.id = 7; __record.Display = 'Lee, Ann';
      __donor.ListManage = { GetDonorMailingLists: function () { return __list([]); } };
      var __reads = 0, __saves = [], __opened = [], __confirms = )JS") + (c.confirms ? "true" : "false") + R"JS(;
      var __read = __list([{ id: 11, RelDonorId: 8, RelDonorName: 'Cy Lee', RelDonorRole: 'Son' },
                           { id: 12, RelDonorId: 9, RelDonorName: 'Bo Lee', RelDonorRole: 'Daughter' }]);
      var __edited = __list([]);
      __donor.Relationship = {
        GetRelationships: function (id) { __reads++; return __read; },
        UpdateRelationships: function (list) { __saves.push(list === __edited ? 'edited' : 'other'); return true; } };
      __donor.Dialogs = { NewDialog: function (key) {
        var d = { Create: function () {
          var given = key === 'addrelationship'
              ? [d.Title, d.Heading, d.DonorId, d.DonorProfile, d.ActionGroup]
              : [d.Title, d.Heading, d.RelId, d.TrueIndex];
          __opened.push([key].concat(given, [d.RelList === __read ? 'read' : 'other']).join('|'));
          if (__confirms) d.RelationshipList = __edited;
          return __confirms; } };
        return d; } };
    )JS");
    RunOnload(*details, "details-donor.htm");
    EXPECT_EQ(Js(*details, "document.getElementById('message').textContent"), "");
    EXPECT_EQ(Js(*details, "document.getElementById('relationships').children[0].children"
                           ".map(function (c) { return c.textContent; }).join('')"),
              "Son: Cy Lee Edit");
    details->ExecuteStatement(c.click);
    EXPECT_EQ(Js(*details, "document.getElementById('message').textContent"), "");
    EXPECT_EQ(Js(*details, "__opened.join(',')"), c.opened);
    EXPECT_EQ(Js(*details, "__saves.join(',')"), c.confirms ? "edited" : "");
    EXPECT_EQ(Js(*details, "String(__reads)"), c.confirms ? "2" : "1");
  }
}

// A user without the right to view donations is told so on the donor's page: the statistics
// are never read, and neither the gifts nor a new gift are offered.
TEST(DonorPages, AUserWhoMayNotViewDonationsGetsNoGiftFigure) {
  auto details = LoadPage("details-donor.htm");
  details->ExecuteStatement(kEditPage);
  details->ExecuteStatement(
      "var __asked = [], __read = 0;"
      "window.external.Security = { IsAllowed: function (k) { __asked.push(k); return k !== 'donations/view'; } };"
      "__query = { id: '7' }; __record.id = 7; __record.Display = 'Lee, Ann';"
      "__record.Extended = { get DonationStats() { __read++; return { NumReceivedDonations: 2, TotalDonations: 115.5 }; } };"
      "__donor.ListManage = { GetDonorMailingLists: function () { return __list([]); } };"
      "__donor.Relationship = { GetRelationships: function () { return __list([]); } };");
  RunOnload(*details, "details-donor.htm");
  EXPECT_EQ(Js(*details, "document.getElementById('message').textContent"), "");
  EXPECT_EQ(Js(*details, "document.getElementById('giving').textContent"),
            "You do not have the right to view donations, so the gifts are not shown.");
  EXPECT_EQ(Js(*details, "__read"), "0");
  EXPECT_EQ(Js(*details, "String(__asked.indexOf('donations/view') >= 0)"), "true");
  EXPECT_EQ(Js(*details, "[document.getElementById('gifts').style.display, document.getElementById('addgift').style.display].join()"),
            "none,none");
}

// The quick-add dialog of the find-donor dialogs ("Add a new donor"): the donor it saves is named
// and greeted as the donor pages name one, a person by the names, an organization by its name.
TEST(DonorPages, ADonorAddedInTheQuickAddDialogHasItsSalutationsAndAddressees) {
  const struct {
    const char* what;
    const char* typed;  // the page's fields set before OK
    const char* saved;  // display|formal salutation|informal|formal addressee|informal addressee
    const char* kind;   // profile/entity type: a donor either way, an organization by its profile
  } cases[] = {
      {"a person", "byId('FName').value = 'Grace'; byId('LName').value = 'Hopper';",
       "Hopper, Grace|Grace|Grace|Grace Hopper|Grace Hopper", "0/0"},
      {"an organization", "byId('isorg').checked = true; window.showKind(); byId('CompanyName').value = 'Navy Yard';",
       "Navy Yard|Navy Yard|Navy Yard|Navy Yard|Navy Yard", "1/0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("dialog-new1.htm");
    page->ExecuteStatement(R"JS(
      var __clip = { heading: 'Find a Donor for the Membership', title: 'Add a Donor' }, __saved = [];
      document.body = new El('body');
      window.external.Shell.Dialog = { ClipBoard: { 'get:Value': function (n) { return __clip[n]; },
                                                    'put:Value': function (n, v) { __clip[n] = v; } },
                                       Close: function () {} };
      __donor = { DonorManage: __withNaming({ GetNewDonor: function () { return { id: 0, Profile: 0 }; },
                                              UpdateDonor: function (d) { d.id = 12; __saved.push(d); return true; } }) };
    )JS");
    // The shared dialog script defines the page's handlers on the window.
    page->ExecuteStatement("window.init();");
    // Opened as a step of a find-donor dialog, it is headed by its own title, not the opener's heading.
    EXPECT_EQ(Js(*page, "byId('heading').textContent"), "Add a Donor");
    page->ExecuteStatement(std::string(c.typed) + " window.ok();");
    ASSERT_EQ(Js(*page, "__saved.length"), "1") << Js(*page, "byId('message').textContent");
    EXPECT_EQ(Js(*page, "['Display', 'SalutationFormal', 'SalutationInformal', 'AddresseeFormal', 'AddresseeInformal']"
                        ".map(function (m) { return __saved[0][m]; }).join('|')"),
              c.saved);
    EXPECT_EQ(Js(*page, "__saved[0].Profile + '/' + __saved[0].EntityType"), c.kind);
    EXPECT_EQ(Js(*page, "__clip.donorId + ' ' + __clip.donorName"), std::string("12 ") + std::string(c.saved).substr(0, std::string(c.saved).find('|')));
  }
}

// The conversion the gift wizard asks for before a gift of a donor affiliate: OK makes the
// affiliate a donor through the donor manager and answers True; a donor is left as it is; a
// change the manager did not make (the record locked) is said and the dialog stays open.
TEST(DonorPages, TheConvertDialogMakesADonorAffiliateADonor) {
  const struct {
    const char* what;
    int entityType;       // the donor's as the dialog opens
    bool converts;        // the manager's change takes
    const char* calls;    // ConvertContactToDonor calls
    const char* closed;   // the dialog's answer, "null" while open
  } cases[] = {
      {"an affiliate", 1, true, "7", "true"},
      {"a donor", 0, true, "", "true"},
      {"a change refused", 1, false, "7", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("dialog-convert-entitytype.htm");
    page->ExecuteStatement(std::string("var __clip = { donorid: 7 }, __closed = null, __calls = [], __type = ") +
        std::to_string(c.entityType) + ", __takes = " + (c.converts ? "true" : "false") + ";"
        "window.external.Shell.Dialog = { ClipBoard: { 'get:Value': function (n) { return __clip[n]; },"
        "  'put:Value': function (n, v) { __clip[n] = v; } }, Close: function () { __closed = this.ReturnValue; } };"
        "__donor = { DonorManage: { GetDonor: function (id) { return { id: id, Display: 'Navy Yard', EntityType: __type }; },"
        "  ConvertContactToDonor: function (id) { __calls.push(id); if (__takes) __type = 0; } } };");
    RunOnload(*page, "dialog-convert-entitytype.htm");
    EXPECT_EQ(Js(*page, "document.getElementById('now').textContent"),
              c.entityType == 1 ? "Navy Yard is a donor affiliate. Gifts are entered for donors only: make Navy Yard a donor?"
                                : "Navy Yard is a donor.");
    page->ExecuteStatement("ok()");
    EXPECT_EQ(Js(*page, "__calls.join()"), c.calls);
    EXPECT_EQ(Js(*page, "String(__closed)"), c.closed);
    if (!c.converts) EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), "The donor affiliate was not made a donor.");
  }
}

TEST(DonorPages, TheDeletedDonorsPageRestoresAndRemovesThroughTheDonorManager) {
  auto page = LoadPage("manage-deleted-donors.htm");
  page->ExecuteStatement(R"JS(
    var __calls = [], __deleted = [{ id: 4, Display: 'Ann Gone', Address: '1 Road', CityState: 'Rome, GA' }];
    __donor = { DonorManage: {
      'call:GetDeletedDonors': function () { return __deleted.length ? __list(__deleted) : null; },
      'call:DeleteDonor': function (d, type, refresh) { __calls.push(d.id + ':' + type + ':' + refresh); __deleted = []; },
      GetDonor: function (id) { return { id: id, Deleted: __deleted.length > 0 }; } } };
  )JS");
  RunOnload(*page, "manage-deleted-donors.htm");
  EXPECT_EQ(Js(*page, "document.getElementById('rows').children.length"), "1");
  EXPECT_EQ(Js(*page, "document.getElementById('rows').children[0].children[0].textContent"), "Ann Gone");
  EXPECT_EQ(Js(*page, "document.getElementById('empty').style.display"), "none");
  // Restore is the row's first button.
  page->ExecuteStatement("document.getElementById('rows').children[0].children[3].children[0].children[0].onclick()");
  EXPECT_EQ(Js(*page, "__calls.join()"), "4:2:true");
  EXPECT_EQ(Js(*page, "document.getElementById('done').textContent"), "Restored: Ann Gone");
  EXPECT_EQ(Js(*page, "document.getElementById('empty').style.display"), "block");  // no collection: none deleted
}

// The maintenance page compacts through the document, whose compaction asks its own dialog (the
// page opens none besides), and shows what a refusal says or that the file was compacted.
TEST(DonorPages, TheMaintenancePageCompactsThroughTheDocumentAndSaysWhatItAnswered) {
  auto page = LoadPage("manage-maintenance.htm");
  page->ExecuteStatement(R"JS(
    var __dialogs = [], __compacts = [], __answer = {};
    __provider = { Dialogs: { NewDialog: function (key) {
      __dialogs.push(key);
      return { Create: function () { return true; }, BackupDatabase: true }; } } };
    window.external.Document = { 'call:Compact': function (permanent, temporary, force, inSize, outSize, why, alert) {
      __compacts.push([permanent, temporary, force, inSize instanceof Ref, outSize instanceof Ref, alert].join());
      if (why instanceof Ref) why.value = __answer.why;
      return __answer.done; } };
  )JS");
  const struct {
    const char* answer;
    const char* message;  // "" when none is shown
    const char* done;
  } cases[] = {
      {"{ why: 'You may not compact the database while other users are connected.' }",
       "You may not compact the database while other users are connected.", "none"},
      {"{ why: '', done: true }", "", "block"},
      {"{ why: '', done: false }", "", "none"},  // the user cancelled the dialog
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    page->ExecuteStatement(std::string("__answer = ") + c.answer + "; compact();");
    EXPECT_EQ(Js(*page, "__dialogs.length"), "0");
    EXPECT_EQ(Js(*page, "__compacts.pop()"), "true,false,false,true,true,true");
    const bool shown = Js(*page, "document.getElementById('message').style.display") == "block";
    EXPECT_EQ(shown ? Js(*page, "document.getElementById('message').textContent") : "", c.message);
    EXPECT_EQ(Js(*page, "document.getElementById('done').style.display"), c.done);
  }
  EXPECT_EQ(Js(*page, "document.getElementById('done').textContent"), "The database was compacted.");
}

TEST(DonorPages, TheDuplicateSearchPassesItsCriteriaAndTheMergeTheTwoChosenDonors) {
  auto options = LoadPage("manage-find-dupe-donors-options.htm");
  RunOnload(*options, "manage-find-dupe-donors-options.htm");
  // A name left empty matches every donor, so the last name is needed; the display name, when
  // left empty, is looked for as the last name.
  for (const char* typed : {"", "document.getElementById('fname').value = 'Pat';"}) {
    options->ExecuteStatement(std::string(typed) + "navNext()");
    EXPECT_EQ(Js(*options, "__navigated.length"), "0") << typed;
    EXPECT_EQ(Js(*options, "document.getElementById('message').textContent"),
              "Type a last name to look for (and a first or display name if you know one).");
  }
  options->ExecuteStatement("document.getElementById('fname').value = ''; document.getElementById('lname').value = \" O'Brien & Co \"; navNext()");
  EXPECT_EQ(Js(*options, "__navigated[0]"),
            "quorvane://donor/manage-find-dupe-donors-results?type=0&c1=&c2=O'Brien%20%26%20Co&c3=O'Brien%20%26%20Co");

  auto results = LoadPage("manage-find-dupe-donors-results.htm");
  results->ExecuteStatement(R"JS(
    __query = { type: '0', c2: "O'Brien & Co" };
    var __asked = null;
    __donor = { DonorManage: { GetDonorDupes: function (t, a, b, c, d) { __asked = [t, a, b, c, d].join('|');
      return __list([{ id: 5, Display: 'Pat OBrien' }, { id: 9, Display: 'Pat O Brien', Deleted: true }]); } } };
  )JS");
  RunOnload(*results, "manage-find-dupe-donors-results.htm");
  EXPECT_EQ(Js(*results, "__asked"), "0||O'Brien & Co||");
  EXPECT_EQ(Js(*results, "document.getElementById('count').textContent"), "2 donors found.");
  const struct {
    const char* choose;
    const char* message;
    const char* navigated;
  } picks[] = {
      {"", "Choose the donor to keep and the donor to merge into it.", ""},
      {"__named.keep[0].checked = true; __named.merge[0].checked = true;",
       "Choose two different donors: one to keep and one to merge into it.", ""},
      {"__named.merge[0].checked = false; __named.merge[1].checked = true;", "",
       "quorvane://donor/manage-merge-donors?from=9&to=5"},
  };
  for (const auto& p : picks) {
    SCOPED_TRACE(p.choose);
    results->ExecuteStatement(std::string("document.getElementById('message').textContent = ''; ") + p.choose +
                              " navNext()");
    EXPECT_EQ(Js(*results, "document.getElementById('message').textContent"), p.message);
    EXPECT_EQ(Js(*results, "__navigated.length ? __navigated[__navigated.length - 1] : ''"), p.navigated);
  }

  // Two records of one name: each row shows what the search brought of its donor, and the rows
  // differ by the number, city and status; an organisation's rows have no personal names or
  // details.
  auto twins = LoadPage("manage-find-dupe-donors-results.htm");
  twins->ExecuteStatement(R"JS(
    __query = { type: '0', c1: 'Pat', c2: 'Kelly' };
    __provider = { Codes: { GetList: function (key, all) { return key === 'status' && all ? __list([{ id: 1, value: 'Active' },
      { id: 2, value: 'Lapsed' }]) : null; } } };
    __donor = { DonorManage: { GetDonorDupes: function () { return __list([
      { id: 12, Display: 'Kelly, Pat', FName: 'Pat', LName: 'Kelly', CityState: 'Cork',
        Profile: 0, EntityType: 0, FKstatus: 1, Gender: 'Female', MaritalStatus: 'Single' },
      { id: 31, Display: 'Kelly, Pat', FName: 'Pat', LName: 'Kelly', CityState: 'Cobh',
        Profile: 3, EntityType: 1, FKstatus: 2, Gender: '', MaritalStatus: '', Deleted: true }]); } } };
    // A cell's text: its own and its children's, a line each, "/" between lines.
    function __text(e) { return [e.textContent].concat(e.children.map(__text)).filter(function (t) { return t; }).join(' / '); }
    function __cells(row) { return document.getElementById('rows').children[row].children.slice(2).map(__text).join('|'); }
  )JS");
  RunOnload(*twins, "manage-find-dupe-donors-results.htm");
  EXPECT_EQ(Js(*twins, "__cells(0)"),
            "12|Kelly, Pat / Pat Kelly|Cork|No Profile, Donor, Active, Female, Single");
  EXPECT_EQ(Js(*twins, "__cells(1)"),
            "31|Kelly, Pat / Pat Kelly|Cobh|Household Profile, Donor Affiliate, Lapsed, deleted");
  twins->ExecuteStatement(R"JS(
    __query = { type: '1', c1: 'Kelly Print' };
    __donor = { DonorManage: { GetDonorDupes: function () { return __list([
      { id: 40, Display: 'Kelly Print', FName: 'Kelly', CityState: 'Cork',
        Profile: 1, EntityType: 0, FKstatus: 7 }]); } } };
    search();
  )JS");
  // No status 7 in the list: the status is left out.
  EXPECT_EQ(Js(*twins, "__cells(0)"), "40|Kelly Print|Cork|Organization Profile");

  auto merge = LoadPage("manage-merge-donors.htm");
  merge->ExecuteStatement(R"JS(
    __query = { from: '9', to: '5' };
    var __merged = null, __names = { 9: 'Pat O Brien', 5: 'Pat OBrien' };
    __donor = { DonorManage: { GetDonor: function (id) { return { Display: __names[id], CityState: '' }; },
      'call:MergeDonors': function (f, t) { __merged = f + '>' + t; return true; } } };
  )JS");
  RunOnload(*merge, "manage-merge-donors.htm");
  // A failure the program reports while it merges is told on the page, and the script stops.
  merge->ExecuteStatement(R"JS(
    window.external.Shell.LastError = { Message: 'DonorManage:MergeDonors:The step failed.' };
    var __stopped = '';
    try { OnShellErrorStop(); } catch (e) { __stopped = e.name; }
  )JS");
  EXPECT_EQ(Js(*merge, "__stopped"), "QuorvaneStop");
  EXPECT_EQ(Js(*merge, "document.getElementById('message').textContent"), "DonorManage:MergeDonors:The step failed.");
  // A store's text holding markup is shown as text: its <br> as a line break, any other tag as
  // written, never made into elements.
  merge->ExecuteStatement(R"JS(
    window.external.Shell.LastError = { Message: 'This database is currently locked by <b>Ann</b>.<br>It was locked ' +
                                                 '<img src=x onerror=alert(1)>today.' };
    try { OnShellErrorStop(); } catch (e) { }
  )JS");
  EXPECT_EQ(Js(*merge, "document.getElementById('message').textContent"),
            "This database is currently locked by <b>Ann</b>.\nIt was locked <img src=x onerror=alert(1)>today.");
  EXPECT_EQ(Js(*merge, "document.getElementById('message').children.length"), "0");
  EXPECT_EQ(Js(*merge, "document.getElementById('from-name').textContent"), "Pat O Brien");
  merge->ExecuteStatement("mergeDonors()");
  EXPECT_EQ(Js(*merge, "__merged"), "9>5");
  EXPECT_EQ(Js(*merge, "document.getElementById('merge').disabled"), "True");
}

// The role page adds a role of the plain kind after every role listed, and edits one among the
// roles of its kind (a name is unique within its kind), through the field-value dialog titled
// "Role" on the roles' own table; the roles the dialog changed are saved in one transaction.
TEST(DonorPages, TheRolePageAddsAndEditsARoleThroughTheFieldDialog) {
  const struct {
    const char* what;
    const char* run;
    std::string log;
  } cases[] = {
      {"added", "add()",
       "right settings/customize|read kind 0|Add Role of donor_list_roles at 6|begin|save Mentor/1;Lapsed/6|commit"},
      {"edited", "edit(__all[1])",
       "right settings/customize|read kind 3|Edit Role Child|true of donor_list_roles at 1/3|begin|save Lapsed/3;Parents/5|commit"},
      {"cancelled", "__confirm = false; add()", "right settings/customize|read kind 0|Add Role of donor_list_roles at 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = ListDialogsPage("manage-data-field-role.htm",
        "var __all = [{ id: 1, roletype: 0, Name: 'Mentor', Visible: true, Order: 1 },"
        "             { id: 7, roletype: 3, Name: 'Child', Visible: true, Order: 3 },"
        "             { id: 8, roletype: 3, Name: 'Parents', Visible: false, Order: 5 }];"
        "__donor = { Dialogs: __dialogs, AttributeManage: {"
        "  GetRoles: function (visible, kind) {"
        "    if (kind === undefined) return __list(__all);"
        "    __log.push('read kind ' + kind);"
        "    return __entries(__all.filter(function (r) { return r.roletype === kind; })); },"
        "  UpdateRoles: function (l) { __log.push('save ' + __items(l)); } } };");
    EXPECT_EQ(RowTexts(*page, 3), "Mentor,,shown|Child,,shown|Parents,,hidden");
    page->ExecuteStatement(std::string("__log = []; ") + c.run + ";");
    EXPECT_EQ(Js(*page, "__log.join('|')"), c.log);
  }
}

// The letter editor page asked by the shell whether it may be left (for another page, Back, or
// the window closed with ×): a letter with changes not saved asks the program's question, and
// its answer decides — Yes saves the letter over its template and goes on, unless the save
// fails; No goes on without saving; Cancel (also a question closed without an answer) stays.
TEST(DonorPages, LeavingALetterWithChangesNotSavedAsksWhetherToSaveThem) {
  const struct {
    const char* what;
    bool typed;        // the letter changed since it was opened
    int answer;        // the question's: 6 Yes, 7 No, 2 Cancel
    bool saveWorks;    // the mailing manager's answer to the save
    const char* asked; // the questions asked
    const char* saved; // what the save was handed: content|text content
    bool leaves;
    const char* state;
  } cases[] = {
      {"nothing changed", false, 2, true, "", "", true, "Saved"},
      {"Yes", true, 6, true, "default", "{\\rtf1 Dear Ann,}|Dear Ann,", true, "Saved"},
      {"Yes, the save failing", true, 6, false, "default", "{\\rtf1 Dear Ann,}|Dear Ann,", false, "Not saved"},
      {"No", true, 7, true, "default", "", true, "Not saved"},
      {"Cancel", true, 2, true, "default", "", false, "Not saved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("mailing-template-editor.htm");
    page->ExecuteStatement(std::string(R"JS(
      __query = { id: '4' };
      var __asked = [], __saved = [];
      var __template = { id: 4, Name: 'Spring Appeal', ContentType: -1, FKCategory: 1, Content: '{\\rtf1 Dear,}' };
      var Editor1 = { text: '', Control: { PlainText: function () { return 'Dear Ann,'; } } };
      __donor = {
        MailingManage: { GetMailingTemplate: function () { return __template; },
                         UpdateMailingTemplate: function (t) { __saved.push(t.Content + '|' + t.TextContent); return )JS") +
                           (c.saveWorks ? "true" : "false") + R"JS(; } },
        Dialogs: { PromptForChanges: function (message, title) {
          __asked.push(message === undefined && title === undefined ? 'default' : message + '/' + title);
          return )JS" + std::to_string(c.answer) + R"JS(; } } };
    )JS");
    RunOnload(*page, "mailing-template-editor.htm");
    if (c.typed) page->ExecuteStatement("Editor1.text = '{\\\\rtf1 Dear Ann,}'; Editor1_Changed();");
    page->ExecuteStatement("var __allow = new Ref(); OnPageNavigateAway('quorvane://default/close', __allow);");
    EXPECT_EQ(Js(*page, "__asked.join()"), c.asked);
    EXPECT_EQ(Js(*page, "__saved.join()"), c.saved);
    EXPECT_EQ(Js(*page, "__allow.value"), c.leaves ? "True" : "False");
    EXPECT_EQ(Js(*page, "document.getElementById('state').textContent"), c.state);
    EXPECT_EQ(Js(*page, "__navigated.length"), "0");  // the shell goes on, not the page
  }
}

// The letter page names the printer the letter prints on and chooses another with the printer
// dialog, the name read again after it; while the desktop has no printer none is offered.
TEST(DonorPages, TheLetterPageNamesItsPrinterAndChoosesAnother) {
  const struct {
    const char* what;
    const char* printer;  // the editor's printer when the page opens
    const char* shown;
    const char* chooser;  // the link's display
  } cases[] = {
      {"a printer", "Office", "Office", ""},
      {"no printer", "", "none; there is no printer to print on.", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("mailing-template-editor.htm");
    page->ExecuteStatement(std::string(R"JS(
      __query = { id: '4' };
      var __dialogs = 0;
      var __template = { id: 4, Name: 'Spring Appeal', ContentType: -1, FKCategory: 1, Content: '{\\rtf1 Dear,}' };
      var __settings = { PrinterName: ')JS") + c.printer + R"JS(', HasDefaultPrinter: )JS" + (*c.printer ? "true" : "false") +
                           R"JS(,
        GetSettingsFromDialog: function () { __dialogs++; this.PrinterName = 'Upstairs'; } };
      var Editor1 = { text: '', PrintSettings: __settings, Control: { PlainText: function () { return 'Dear,'; } } };
      __donor = { MailingManage: { GetMailingTemplate: function () { return __template; } } };
    )JS");
    RunOnload(*page, "mailing-template-editor.htm");
    EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), "");
    EXPECT_EQ(Js(*page, "document.getElementById('printername').textContent"), c.shown);
    EXPECT_EQ(Js(*page, "document.getElementById('printer').style.display"), c.chooser);
    if (!*c.printer) continue;  // no link to follow
    page->ExecuteStatement("choosePrinter();");
    EXPECT_EQ(Js(*page, "__dialogs"), "1");
    EXPECT_EQ(Js(*page, "document.getElementById('printername').textContent"), "Upstairs");
  }
}

// The letter template's properties page asks the same before its edits are left: Yes stores
// them (a name refused, or a failed save, stays on the page), No leaves them, Cancel stays; once
// saved, or with nothing edited, nothing is asked.
TEST(DonorPages, LeavingATemplatesPropertiesWithEditsNotSavedAsksWhetherToSaveThem) {
  const struct {
    const char* what;
    const char* edit;   // what the user does on the page first
    int answer;         // the question's: 6 Yes, 7 No, 2 Cancel
    bool saveWorks;     // the mailing manager's answer to the save
    const char* asked;  // the questions asked
    const char* saved;  // what the save was handed: name|category|kind|shown
    bool leaves;
  } cases[] = {
      {"nothing edited", "", 2, true, "", "", true},
      {"edited and put back", "byId('name').value = 'Autumn'; byId('name').value = 'Spring Appeal';", 2, true, "", "", true},
      {"Yes", "byId('name').value = ' Autumn Appeal ';", 6, true, "default", "Autumn Appeal|1|-1|true", true},
      {"Yes, another kind", "byId('kind').value = '2';", 6, true, "default", "Spring Appeal|1|2|true", true},
      {"Yes, the name refused", "byId('name').value = '  ';", 6, true, "default", "", false},
      {"Yes, the save failing", "byId('visible').checked = false;", 6, false, "default", "Spring Appeal|1|-1|false", false},
      {"No", "byId('category').value = '3';", 7, true, "default", "", true},
      {"Cancel", "byId('name').value = 'Autumn';", 2, true, "default", "", false},
      {"saved with its button first", "byId('name').value = 'Autumn'; save(); __navigated.length = 0;", 2, true, "",
       "Autumn|1|-1|true", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("manage-mailing-template-edit.htm");
    page->ExecuteStatement(std::string(R"JS(
      __query = { id: '4' };
      var __asked = [], __saved = [];
      var __template = { id: 4, Name: 'Spring Appeal', ContentType: -1, FKCategory: 1, Visible: true };
      __donor = {
        ListManage: { GetFieldItems: function () { return __list([{ id: 1, Value: 'Appeals' }, { id: 3, Value: 'Thanks' }]); } },
        MailingManage: { GetMailingTemplate: function () { return __template; },
                         UpdateMailingTemplate: function (t) {
                           __saved.push([t.Name, t.FKCategory, t.ContentType, t.Visible].join('|')); return )JS") +
                           (c.saveWorks ? "true" : "false") + R"JS(; } },
        Dialogs: { PromptForChanges: function (message, title) {
          __asked.push(message === undefined && title === undefined ? 'default' : message + '/' + title);
          return )JS" + std::to_string(c.answer) + R"JS(; } } };
    )JS");
    RunOnload(*page, "manage-mailing-template-edit.htm");
    page->ExecuteStatement(c.edit);
    page->ExecuteStatement("var __allow = new Ref(); OnPageNavigateAway('quorvane://default/close', __allow);");
    EXPECT_EQ(Js(*page, "__asked.join()"), c.asked);
    EXPECT_EQ(Js(*page, "__saved.join()"), c.saved);
    EXPECT_EQ(Js(*page, "__allow.value"), c.leaves ? "True" : "False");
    EXPECT_EQ(Js(*page, "__navigated.length"), "0");  // the shell goes on, not the page
  }
}

// The e-mail dialog pages refuse what their controllers could not carry, in words, and leave
// the dialog open; good values close it with True and the values on the clipboard.
TEST(DonorPages, TheEmailDialogPageRefusesBadValuesInWords) {
  const struct {
    const char* file;
    const char* given;  // clipboard values before the page loads
    const char* typed;  // what the user changes
    const char* said;   // the refusal, or "" for OK
    const char* stored; // an expression over the clipboard after OK
  } cases[] = {
      {"dialog-email-info.htm", "{ showTo: true }", "byId('fromaddress').value = 'office at example';",
       "Enter the sender as an e-mail address, such as office@example.org.", ""},
      {"dialog-email-info.htm", "{ showTo: true }",
       "byId('fromaddress').value = 'office@example.org'; byId('toaddress').value = 'ada@example.org';",
       "Please enter the subject of the e-mail.", ""},
      {"dialog-email-info.htm", "{ showTo: false, toaddress: 'kept@example.org' }",
       "byId('fromaddress').value = ' office@example.org '; byId('subject').value = 'Thanks';", "",
       "__clip.fromaddress + ':' + __clip.toaddress + ':' + __clip.subject"},
      // The sender of a quick e-mail is the one given in its options: none stands in for it.
      {"dialog-configure-email-options.htm", "{ 'emailoptions-for': 'quickmail' }", "",
       "Please enter the sender's name, as the recipients will see it.", ""},
      {"dialog-configure-email-options.htm", "{ 'emailoptions-for': 'quickmail' }",
       "byId('fromname').value = ' Gala Office '; byId('fromaddress').value = 'office@example.org';", "",
       "__clip['mailing-email-fromname'] + ':' + __clip['mailing-email-fromaddress']"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.typed);
    auto page = LoadPage(c.file);
    page->ExecuteStatement(std::string("var __clip = ") + c.given + ", __closed = null;"
        "window.external.Shell.Dialog = { ClipBoard: { 'get:Value': function (n) { return __clip[n]; },"
        "  'put:Value': function (n, v) { __clip[n] = v; } }, Close: function () { __closed = this.ReturnValue; } };"
        "__donor = { ListManage: { GetFieldItems: function () { return __list([{ id: 1, Value: 'General' }]); } },"
        "  MailingManage: { GetMailingTemplates: function () { return __list([{ id: 4, Name: 'Thanks' }]); } } };");
    RunOnload(*page, c.file);
    page->ExecuteStatement(c.typed);
    page->ExecuteStatement("ok()");
    EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), c.said);
    EXPECT_EQ(Js(*page, "String(__closed)"), *c.said ? "null" : "true");
    if (*c.stored) {
      static const std::map<std::string, std::string> stored = {
          {"dialog-email-info.htm", "office@example.org:kept@example.org:Thanks"},
          {"dialog-configure-email-options.htm", "Gala Office:office@example.org"}};
      EXPECT_EQ(Js(*page, c.stored), stored.at(c.file));
    }
  }
}

// The session values with the mailing a start left there (`__job`), the puts into them, and the
// donors services' answers the mailing pages need; `__reset` counts the job's resets.
const char* kMailingHost = R"JS(
var __job = null, __puts = [], __reset = 0;
window.external.Session = { Value: function (k) { return k === 'mailing-process-list' ? __job : ''; },
                            'put:Value': function (k, v) { __puts.push(k + '=' + v); } };
function __letterJob(functionType) {
  return { FunctionType: functionType, ContentType: 5, Name: 'Spring appeal',
           Template: { id: 7, Name: 'Thanks', Content: 'Dear {fname},', IsModified: true },
           Items: __list([]), Settings: function () { return ''; }, Reset: function () { __reset++; } };
}
__donor = new Proxy({}, { get: function (t, n) {
  if (n in t) return t[n];
  return __any(); } });
__donor.ListManage = { GetFieldItems: function () { return __list([{ id: 1, Value: 'General' }, { id: 2, Value: 'Thanks' }]); } };
function __texts(el) { return el.children.map(function (c) { return c.textContent; }).join('|'); }
)JS";

// Every page of a running mailing lets it go when the shell leaves it for any page but the
// mailing's own (the same addresses as the module's navigation, see routes_test), and lets the
// shell go on.
TEST(DonorPages, TheMailingPagesLetTheMailingGoWhenTheShellLeavesThem) {
  const struct {
    const char* url;
    const char* puts;
  } leaving[] = {{"quorvane://actions/overview", "mailing-process-list="},
                 {"QUORVANE://Donor/mailing-edit-options?step=2", ""},
                 {"/mailing-labels", ""},
                 {"quorvane://donor/details-donor?id=3", "mailing-process-list="},
                 {"quorvane://donation/mailing-x", "mailing-process-list="},
                 {"", "mailing-process-list="},
                 {"close", "mailing-process-list="}};
  for (const char* file : {"mailing-edit.htm", "mailing-edit-options.htm", "mailing-edit-recipients.htm",
                           "mailing-edit-templates.htm", "mailing-select-template.htm", "mailing-preview.htm",
                           "mailing-produce.htm", "mailing-finish.htm", "mailing-labels.htm", "mailing-envelopes.htm",
                           "mailing-mail-submit.htm"}) {
    SCOPED_TRACE(file);
    auto page = LoadPage(file);
    page->ExecuteStatement(kMailingHost);
    RunOnload(*page, file);
    for (const auto& c : leaving) {
      SCOPED_TRACE(c.url);
      page->ExecuteStatement(std::string("__puts = []; var __allow = new Ref(false), __answer = OnPageNavigateAway('") + c.url +
                             "', __allow);");
      EXPECT_EQ(Js(*page, "__puts.join()"), c.puts);
      EXPECT_EQ(Js(*page, "[__allow.value, __answer].join()"), "true,true");
    }
  }
}

// The preview validates the prepared mailing and names what the validation found among the
// recipients who get it; a validation that took recipients off for their e-mail address left the
// job to be prepared again, which the page does before it counts the letters.
TEST(DonorPages, ThePreviewNamesWhatTheValidationFoundAndPreparesAgainWhatItLeftUnprepared) {
  const struct {
    const char* what;
    int output;
    const char* found;  // the flags the validation sets, comma-separated
    bool secondPreparationFails;
    const char* findings;
    int prepares;
    const char* message;
  } cases[] = {
      {"printed, nothing found", 0, "", false, "", 1, ""},
      {"printed, preferences and status", 0, "mailing-data-deceased,mailing-data-donotmail", false,
       "Some recipients asked not to be mailed. Some recipients are deceased.", 1, ""},
      {"e-mail, addresses not valid", 4, "mailing-data-invalidemailaddress,mailing-data-acknowledged", false,
       "Recipients without a valid e-mail address were taken off the mailing. Some of the gifts were acknowledged before.", 2,
       ""},
      {"e-mail, the second preparation fails", 4, "mailing-data-invalidemailaddress", true, "", 2,
       "The mailing could not be prepared; see the message shown before."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("mailing-preview.htm");
    page->ExecuteStatement(kMailingHost);
    page->ExecuteStatement(std::string(R"JS(
var __settings = {}, __prepares = 0, __validations = 0;
__job = { OutputType: )JS") + std::to_string(c.output) + ", SourceType: 1, Name: 'Spring appeal', Prepared: false, " +
                           "Template: { Content: '' }, Items: __list([]), ItemsLoaded: true, " +
                           "Settings: function (k) { return __settings[k] || ''; }, " +
                           "Prepare: function () { __prepares++; this.Prepared = !(" + (c.secondPreparationFails ? "true" : "false") +
                           " && __prepares > 1); }, " +
                           "Validate: function () { __validations++; '" + c.found + "'.split(',').forEach(function (k) {" +
                           " if (k) __settings[k] = 'True'; }); if (this.OutputType === 4) this.Prepared = false; } };");
    RunOnload(*page, "mailing-preview.htm");
    EXPECT_EQ(Js(*page, "__validations + ' ' + __prepares"), "1 " + std::to_string(c.prepares));
    EXPECT_EQ(Js(*page, "byId('findings').textContent"), c.findings);
    if (!c.secondPreparationFails) EXPECT_EQ(Js(*page, "byId('checked').style.display"), *c.findings ? "" : "none");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), c.message);
  }
}

// A letter shows money in the regional currency form and days in the short date form, by the
// key's kind (a payment table's fields by their place in the row); counts, ids and texts, an
// empty value and a value that does not read as its kind stay as stored. The recipients page
// shows a prepared item's first values in the same forms.
TEST(DonorPages, ALettersMoneyAndDaysShowInTheRegionalForms) {
  const struct {
    const char* key;
    const char* value;
    const char* shown;
  } cases[] = {{"lastPaymentAmountAll", "250", "$250.00"},
               {"DonationTotalSum", "75.5", "$75.50"},
               {"actualAmount", "1000", "$1,000.00"},
               {"RECEIPTEDAMOUNT", "160", "$160.00"},
               {"donorOverdueAmount", "-12.5", "-$12.50"},
               {"actualDate", "2/29/2024", "2/29/2024"},
               {"lastPaymentDateAll", "2/29/2024 9:30:00 AM", "2/29/2024"},
               {"PaymentTable:3", "75.5", "$75.50"},
               {"PaymentTable:9", "160", "$160.00"},
               {"PaymentTable:2", "2/29/2024 9:30:00 AM", "2/29/2024"},
               {"PaymentTable:4", "1000", "1000"},
               {"DonationTotalCount", "1000", "1000"},
               {"donorid", "250", "250"},
               {"DonationFund", "2/29/2024", "2/29/2024"},
               {"actualAmount", "", ""},
               {"actualAmount", "n/a", "n/a"},
               {"actualDate", "2/30/2024", "2/30/2024"}};
  auto page = LoadPage("mailing-preview.htm");
  page->ExecuteStatement(kMailingHost);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    EXPECT_EQ(Js(*page, std::string("mergeText('") + c.key + "', '" + c.value + "')"), c.shown);
  }
  // Another region's forms, as the program gives them: its symbol, its marks, its day order.
  page->ExecuteStatement(
      "window.external.Provider = { Utils: { FormatDate: function (v, p) {"
      "  return p === 'Currency' ? '1.234.567,89 \u20ac' : '22.11.2033'; } } }; moneyForm_ = dayForm_ = null;");
  EXPECT_EQ(Js(*page, "mergeText('actualAmount', '1000,5')"), "1.000,50 \u20ac");
  EXPECT_EQ(Js(*page, "mergeText('actualDate', '29.2.2024')"), "29.02.2024");

  auto recipients = LoadPage("mailing-edit-recipients.htm");
  recipients->ExecuteStatement(kMailingHost);
  recipients->ExecuteStatement(
      "var __info = { actualamount: '1000', donationfund: 'Building', actualdate: '3/5/2024 9:30:00 AM', donationcampaign: '' };"
      "var __item = { Info: function (k) { return __info[String(k).toLowerCase()]; } };");
  EXPECT_EQ(Js(*recipients, "mergeValues(__item, { ContentType: 2, Consolidation: 0 })"),
            "Amount $1,000.00 \u00b7 Fund Building \u00b7 Date 3/5/2024");
}

// The soft-credit thank-you letter's own fields read the prepared credit's values: the credited
// amount and the gift's as money, the giver's formal addressee as it is.
TEST(DonorPages, TheSoftCreditLettersFieldsShowTheCreditTheGiftAndItsGiver) {
  auto page = LoadPage("mailing-preview.htm");
  page->ExecuteStatement(kMailingHost);
  page->ExecuteStatement(
      "var __info = { softcreditamount: '40', actualamount: '100', primaryaddresseeformal: 'Zoë Ærø' };"
      "var __item = { Info: function (k) { return __info[String(k).toLowerCase()] || ''; } };");
  const struct {
    const char* field;
    const char* shown;
  } cases[] = {{"donation-softcreditamount", "$40.00"},
               {"DONATION-ActualAmount", "$100.00"},
               {"donation-primaryaddresseeformal", "Zoë Ærø"}};
  for (const auto& c : cases)
    EXPECT_EQ(Js(*page, std::string("mergeValue(__item, '") + c.field + "')"), c.shown) << c.field;
}

// The labels in presort order: the recipients of the sorted trays in tray order, then those no
// tray took and those the sorts left out (here a tray of a level the trays do not know), named
// in the answer and still printed.
TEST(DonorPages, PresortedLabelsNameTheRecipientsNoSortedTrayHolds) {
  auto page = LoadPage("mailing-labels.htm");
  page->ExecuteStatement(kMailingHost);
  page->ExecuteStatement(R"JS(
var __levels = { '553': '3DG', '100': '5DG', '999': 'SCF' }, __rank = ['5DG', '3DG'];
function __letter() {
  var info = {};
  return { 'put:Info': function (k, v) { info[k] = v; }, Info: function (k) { return info[k]; } };
}
function __trays() {
  var list = [];
  return {
    get Count() { return list.length; },
    Item: function (i) { return list[i - 1]; },
    RemoveAll: function () { list = []; },
    tray: function (key) {
      for (var i = 0; i < list.length; i++) if (list[i].key === key) return list[i];
      var letters = [], t = { key: key, level: __levels[key], Letters: { get Count() { return letters.length; },
                                                                        Item: function (i) { return letters[i - 1]; } } };
      t.add = function (l) { letters.push(l); };
      list.push(t);
      return t;
    },
    SortByTrayLevel: function () {
      list = list.filter(function (t) { return __rank.indexOf(t.level) >= 0; })
                 .sort(function (a, b) { return __rank.indexOf(a.level) - __rank.indexOf(b.level); });
    },
    SortTrayContents: function () {}, NumberTrays: function () {}
  };
}
var __job = { Trays: __trays(), GetNewTrayItem: __letter };
window.external.CreateObject = function () {
  return { Load: function () {}, FileLetter: function (trays, letter) {
    var zip = letter.Info('recipientzip').substring(0, 3);
    if (!__levels[zip]) return false;
    trays.tray(zip).add(letter);
    return true; } };
};
function __item(id, name, zip) {
  return { FKEntityId: id, Info: function (k) { return k === 'zip' ? zip : k === 'display' ? name : ''; } };
}
var __p = presorted(__job, [__item(1, 'Ada', '55301'), __item(2, 'Bo', '10001'), __item(3, 'Cy', '00000'),
                            __item(4, 'Di', '99950-1234')]);
function __names(items) { return items.map(function (i) { return i.Info('display'); }).join(','); }
)JS");
  EXPECT_EQ(Js(*page, "__names(__p.items)"), "Bo,Ada,Cy,Di");
  EXPECT_EQ(Js(*page, "__names(__p.leftOut)"), "Cy,Di");
  EXPECT_EQ(Js(*page, "__p.trays"), "2");
}

// The receipts page also counts the soft credits waiting for their thank-you letters, as the
// donations module reads them (those to acknowledge), and offers that mailing's commands, which
// start it with no id of its own; without the donations module the section stays hidden and the
// receipts' commands are there as before.
TEST(DonorPages, TheReceiptsPageCountsTheSoftCreditsWaitingAndStartsTheirLetters) {
  const struct {
    const char* what;
    const char* donations;  // the donations module's stand-in, or a module that is not loaded
    const char* count;
    const char* shown;
    const char* started;  // each command of the page clicked in turn
  } cases[] = {
      {"two credits waiting", "{ Donations: __credits(2) }", "2 soft credits are waiting for their thank-you letters.",
       "block", "1 2 3|2 2 3|3 2 3|1 9 0|2 9 0|3 9 0"},
      {"one", "{ Donations: __credits(1) }", "1 soft credit is waiting for its thank-you letter.", "block",
       "1 2 3|2 2 3|3 2 3|1 9 0|2 9 0|3 9 0"},
      {"none", "{ Donations: __credits(0) }", "No soft credit is waiting for its thank-you letter.", "block",
       "1 2 3|2 2 3|3 2 3|1 9 0|2 9 0|3 9 0"},
      {"no donations module", "null", "", "", "1 2 3|2 2 3|3 2 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("manage-mailing-receipts.htm");
    page->ExecuteStatement(std::string(R"JS(
var __started = [], __asked = [];
function __credits(n) { return { GetPaymentCredits: function (payment, only) {
  __asked.push(payment + ' ' + only); return { Count: n }; } }; }
__donor = { MailingManage: {
  GetDonationReceipts: function () { return { EOF: false, Fields: { Item: function () { return { Value: 1 }; } },
                                              Close: function () {} }; },
  StartMailingProcess: function (f, s, id) { __started.push([f, s, id].join(' ')); return null; } } };
var __donation = )JS") + c.donations + R"JS(;
window.external.Modules = new Proxy({}, { get: function (t, n) { var k = String(n).toLowerCase();
  if (k === 'donation') { if (!__donation) throw new Error('no module'); return __donation; }
  return k === 'donor' ? __donor : __any(); } });
function __click(id) { byId(id).children.forEach(function (a) { a.onclick(); }); }
)JS");
    RunOnload(*page, "manage-mailing-receipts.htm");
    page->ExecuteStatement("__click('mailcommands'); __click('softcreditcommands');");
    EXPECT_EQ(Js(*page, "byId('count').textContent"), "1 donation is waiting for its receipt.");
    EXPECT_EQ(Js(*page, "byId('softcreditcount').textContent"), c.count);
    EXPECT_EQ(Js(*page, "byId('softcredits').style.display"), c.shown);
    EXPECT_EQ(Js(*page, "__started.join('|')"), c.started);
    EXPECT_EQ(Js(*page, "__asked.join('|')"), std::string(c.donations) == "null" ? "" : "0 true");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
  }
}

// The recipients dialog names a mailing's recipients before the mailing is prepared (its
// items carry only their record's id: a donor, a payment, a pledge or a soft credit) by their
// donors' display names, read in one statement for all of them, and finds them by those names;
// prepared items keep their own names and a mailing of no such record reads nothing. A
// recipient switched off goes to the mailing with OK.
TEST(DonorPages, TheRecipientsDialogNamesAndFindsTheDonorsBeforeTheMailingIsPrepared) {
  const std::string payments = "SELECT p.id AS id, d.display AS display FROM (donor_gifts_payments AS p INNER JOIN "
                               "donor_gifts AS g ON g.id = p.giftId) INNER JOIN donor_donors AS d ON d.id = g.donorId "
                               "WHERE p.id IN ";
  const std::string pledges = "SELECT g.id AS id, d.display AS display FROM donor_gifts AS g INNER JOIN donor_donors AS d "
                              "ON d.id = g.donorId WHERE g.id IN ";
  const std::string credits = "SELECT c.id AS id, d.display AS display FROM donor_gifts_payments_credits AS c INNER JOIN "
                              "donor_donors AS d ON d.id = c.CreditDonorId WHERE c.id IN ";
  const struct {
    const char* what;
    int contentType;
    const char* displays;  // the items' own names, by their position: none before preparation
    const char* search;
    const char* rows;
    std::string statements;
  } cases[] = {
      {"before preparation", -1, "['', '', '']", "", "Ünal, Zoë|Byron, Ada|Carver, George",
       "SELECT id, display FROM donor_donors WHERE id IN (3, 5, 8)"},
      {"found by an accented name", -1, "['', '', '']", "zoë", "Ünal, Zoë",
       "SELECT id, display FROM donor_donors WHERE id IN (3, 5, 8)"},
      {"found by part of a name", -1, "['', '', '']", "BYR", "Byron, Ada",
       "SELECT id, display FROM donor_donors WHERE id IN (3, 5, 8)"},
      {"one item named already", -1, "['', 'Ada Byron', '']", "", "Ünal, Zoë|Ada Byron|Carver, George",
       "SELECT id, display FROM donor_donors WHERE id IN (3, 8)"},
      {"prepared", -1, "['Zoë Ünal', 'Ada Byron', 'George Carver']", "carver", "George Carver", ""},
      {"a donation mailing", 2, "['', '', '']", "", "Ünal, Zoë|Byron, Ada|Carver, George", payments + "(3, 5, 8)"},
      {"a pledge mailing found by name", 4, "['', '', '']", "ada", "Byron, Ada", pledges + "(3, 5, 8)"},
      {"a soft-credit mailing", 5, "['', 'Ada Byron', '']", "", "Ünal, Zoë|Ada Byron|Carver, George", credits + "(3, 8)"},
      {"a mailing of other records", 7, "['', '', '']", "", "Record 3|Record 5|Record 8", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("dialog-customize-mailing-recipients.htm");
    page->ExecuteStatement(kMailingHost);
    page->ExecuteStatement(std::string(R"JS(
var __sql = [], __switched = [], __closed = null, __stored = { 3: 'Ünal, Zoë', 5: 'Byron, Ada', 8: 'Carver, George' };
function __recipient(id, display) { return { FKEntityId: id, Display: display, Active: true, Info: function () { return ''; } }; }
window.external.Document = { GetDataSet: function (sql) {
  __sql.push(sql);
  var rows = (sql.match(/IN \(([^)]*)\)/) || ['', ''])[1].split(', ').filter(function (id) { return id in __stored; });
  var at = 0;
  return { get EOF() { return at >= rows.length; }, MoveNext: function () { at++; }, Close: function () {},
           Fields: function (n) { return { Value: n === 'id' ? Number(rows[at]) : __stored[rows[at]] }; } }; } };
window.external.Shell.Dialog = { ClipBoard: { 'get:Value': function (n) { return n === 'mailingcontenttype' ? __job.ContentType : ''; },
                                              'put:Value': function () {} },
                                 set ReturnValue(v) { __closed = v; }, Close: function () {} };
function __shown() { return byId('rows').children.map(function (tr) { return tr.children[1].textContent; }).join('|'); }
)JS") + "var __names = " + c.displays + "; __job = { ContentType: " + std::to_string(c.contentType) +
                           ", Items: __list([3, 5, 8].map(function (id, i) { return __recipient(id, __names[i]); })), "
                           "ActivateItem: function (k, on) { __switched.push(k + '=' + on); } };");
    RunOnload(*page, "dialog-customize-mailing-recipients.htm");
    page->ExecuteStatement(std::string("byId('search').value = '") + c.search + "'; show();");
    EXPECT_EQ(Js(*page, "__shown()"), c.rows);
    EXPECT_EQ(Js(*page, "__sql.join('; ')"), c.statements);
    EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
  }
  // Byron switched off: OK hands the mailing that one change.
  auto page = LoadPage("dialog-customize-mailing-recipients.htm");
  page->ExecuteStatement(kMailingHost);
  page->ExecuteStatement(R"JS(
var __switched = [], __closed = null;
window.external.Document = { GetDataSet: function () { var at = 0, rows = [[3, 'Ünal, Zoë'], [5, 'Byron, Ada']];
  return { get EOF() { return at >= rows.length; }, MoveNext: function () { at++; }, Close: function () {},
           Fields: function (n) { return { Value: rows[at][n === 'id' ? 0 : 1] }; } }; } };
window.external.Shell.Dialog = { ClipBoard: { 'get:Value': function () { return -1; }, 'put:Value': function () {} },
                                 set ReturnValue(v) { __closed = v; }, Close: function () {} };
__job = { ContentType: -1, ActivateItem: function (k, on) { __switched.push(k + '=' + on); },
          Items: __list([3, 5].map(function (id) { return { FKEntityId: id, Display: '', Active: true, Info: function () { return ''; } }; })) };
)JS");
  RunOnload(*page, "dialog-customize-mailing-recipients.htm");
  page->ExecuteStatement("byId('search').value = 'byron'; show(); var __box = byId('rows').children[0].children[0].children[0];"
                         "__box.checked = false; __box.onchange(); ok();");
  EXPECT_EQ(Js(*page, "byId('count').textContent"), "1 of 2 switched on.");
  EXPECT_EQ(Js(*page, "__switched.join() + ' ' + __closed"), "5=false true");
}

// The recipients page names the recipients of the page it shows (100 of them) before the
// mailing is prepared by their donors' display names, read in one statement for that page's
// items alone; a prepared item keeps its own name and a record no longer there its id.
TEST(DonorPages, TheRecipientsPageNamesItsPagesRecipientsByTheirDonorsInOneStatement) {
  const struct {
    const char* what;
    int contentType;
    int count;
    const char* page;  // the statement to run before the rows are read: another page's, or none
    const char* names;
    const char* ids;    // the ids the statement asks for
    const char* table;  // the table it reads them from
  } cases[] = {
      {"donors", -1, 3, "", "Ünal, Zoë|Byron, Ada|Record 3", "1, 2, 3", "donor_donors"},
      {"donations", 2, 3, "", "Ünal, Zoë|Byron, Ada|Record 3", "1, 2, 3", "donor_gifts_payments"},
      {"soft credits, one prepared", 5, 3, "__items[1].Display = 'Ada Byron';", "Ünal, Zoë|Ada Byron|Record 3", "1, 3",
       "donor_gifts_payments_credits"},
      {"the second page of pledges", 4, 102, "page = 2;", "Record 101|Record 102", "101, 102", "donor_gifts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = LoadPage("mailing-edit-recipients.htm");
    page->ExecuteStatement(kMailingHost);
    page->ExecuteStatement(std::string(R"JS(
var __sql = [], __stored = { 1: 'Ünal, Zoë', 2: 'Byron, Ada' }, __items = [];
for (var __i = 1; __i <= )JS") + std::to_string(c.count) + R"JS(; __i++)
  __items.push({ FKEntityId: __i, Display: '', Active: true, Info: function () { return ''; } });
window.external.Document = { GetDataSet: function (sql) {
  __sql.push(sql);
  var rows = sql.match(/IN \(([^)]*)\)/)[1].split(', ').filter(function (id) { return id in __stored; }), at = 0;
  return { get EOF() { return at >= rows.length; }, MoveNext: function () { at++; }, Close: function () {},
           Fields: function (n) { return { Value: n === 'id' ? Number(rows[at]) : __stored[rows[at]] }; } }; } };
__job = { ContentType: )JS" + std::to_string(c.contentType) + R"JS(, FunctionType: 1, Name: 'Spring appeal', Items: __list(__items),
          ActivateItem: function () {} };
)JS");
    RunOnload(*page, "mailing-edit-recipients.htm");
    page->ExecuteStatement(std::string("__sql = [];") + c.page + "showPage(page);");
    EXPECT_EQ(Js(*page, "byId('rows').children.map(function (tr) { return tr.children[1].textContent; }).join('|')"), c.names);
    EXPECT_EQ(Js(*page, "__sql.length"), "1");
    EXPECT_EQ(Js(*page, "__sql[0].match(/IN \\(([^)]*)\\)/)[1]"), c.ids);
    EXPECT_EQ(Js(*page, "__sql[0].match(/FROM \\(?(\\w+)/)[1]"), c.table);
    EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
  }
}

// The label editor is given the sheet the page prints on, in twips: the labels' box where the
// page's own print puts it (the right and bottom margins what the labels leave free), the place
// of the first label and the order; envelopes lie across their paper with the addressee where
// the print puts it.
TEST(DonorPages, TheLabelEditorTakesTheSheetAndEnvelopeThePagePrintsOn) {
  auto page = LoadPage("mailing-labels.htm");
  const char* const keys = "['PaperSize', 'PageWidth', 'PageHeight', 'PageMarginLeft', 'PageMarginRight', 'PageMarginTop', "
                           "'PageMarginBottom', 'LabelsAcross', 'LabelsDown', 'LabelWidth', 'LabelHeight', "
                           "'LabelHorizontalSpacing', 'LabelVerticalSpacing', 'LabelStartHorizontal', 'LabelStartVertical', "
                           "'LabelPrintOrientation']";
  struct Case {
    const char *sheet, *row, *column, *byColumns, *properties;
  };
  const Case cases[] = {
      {"5160", "1", "1", "false", "1,12240,15840,270,270,720,720,3,10,3780,1440,180,0,1,1,0"},
      {"5163", "3", "2", "true", "1,12240,15840,225,225,720,720,2,5,5760,2880,270,0,2,3,1"},
      {"L7160", "7", "3", "false", "9,11906,16838,408,414,859,859,3,7,3600,2160,142,0,3,7,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    EXPECT_EQ(Js(*page, std::string("(function () { var p = labelSheetProperties(sheetById(labelSheets, '") + c.sheet + "'), " +
                            c.row + ", " + c.column + ", " + c.byColumns + "); return " + keys +
                            ".map(function (k) { return p[k]; }).join(','); })()"),
              c.properties);
  }
  EXPECT_EQ(Js(*page, "(function () { var p = envelopeProperties(sheetById(envelopeSizes, '1'), 0.3, 1.1); return ['PaperSize', "
                      "'PaperOrientation', 'PageWidth', 'PageHeight', 'Envelope_ReturnAddress_Top', 'Envelope_ReturnAddress_Left', "
                      "'Envelope_Addressee_Top', 'Envelope_Addressee_Left'].map(function (k) { return p[k]; }).join(','); })()"),
            "20,2,13680,5940,432,432,2016,5558");
}

// Envelopes take the organization's saved address for their return address until the mailing
// is given one of its own.
TEST(DonorPages, TheEnvelopesReturnAddressIsTheOrganizationsUntilTheMailingHasItsOwn) {
  auto page = LoadPage("mailing-envelopes.htm");
  page->ExecuteStatement(kMailingHost);
  page->ExecuteStatement(
      "var __org = { 'organization-name': 'Harbor Sailing Club', 'organization-address': '1 Quay Street',"
      "  'organization-city': 'Bar Harbor', 'organization-state': 'ME', 'organization-postcode': '04609',"
      "  'organization-country': 'United States' }, __own = '';"
      "window.external.Document = { 'get:Setting': function (k) { return __org[k]; } };"
      "__job = __letterJob(3); __job.Settings = function (k) { return k === 'mailing-envelope-returnaddress' ? __own : ''; };");
  RunOnload(*page, "mailing-envelopes.htm");
  EXPECT_EQ(Js(*page, "byId('returnaddress').textContent"),
            "Harbor Sailing Club / 1 Quay Street / Bar Harbor, ME  04609 / United States (the organization's address)");
  EXPECT_EQ(Js(*page, "returnAddressOf(__job)"),
            "Harbor Sailing Club{linebreak}1 Quay Street{linebreak}Bar Harbor, ME  04609{linebreak}United States");
  page->ExecuteStatement("__own = 'Sailing Office{linebreak}PO Box 9'; show(__job);");
  EXPECT_EQ(Js(*page, "byId('returnaddress').textContent"), "Sailing Office / PO Box 9");
  page->ExecuteStatement("__own = ''; __org = {}; show(__job);");
  EXPECT_EQ(Js(*page, "byId('returnaddress').textContent"), "none given");
}

// The agenda's services as the mailing history reads them: two recorded mailings (the query
// gives the oldest first; each counts its user's assignment), the last query's criteria, and the
// deleted ones.
const char* kRecordedMailings = R"JS(
var __criteria = null, __deleted = [];
__actions = { NewActionCriteria: function () { return {}; },
  GetActions: function (c) { __criteria = c; return __list([
    { ActionId: 4, Title: 'Gala invitations', Reference: 'Please join us', EntityCount: 2, PrimaryDateTime: new Date(2025, 2, 3) },
    { ActionId: 5, Title: 'Spring appeal', Reference: 'Dear friend, spring', EntityCount: 4, PrimaryDateTime: new Date(2025, 2, 20) }]); },
  DeleteAction: function (id) { __deleted.push(id); } };
function __rows() { return byId('rows').children.map(function (tr) {
  return [tr.children[0].textContent, tr.children[1].children[0].textContent, tr.children[2].textContent].join(' '); }).join('|'); }
)JS";

TEST(DonorPages, TheMailingHistoryShowsRecordedMailingsNewestFirstAndRefusesDaysThatAreNone) {
  const struct {
    const char *from, *to, *search;
    const char* said;  // the refusal, or "" when the mailings show
    const char* rows;
  } cases[] = {
      {"13/1/2025", "", "", "\"13/1/2025\" is not a day of the calendar; type the first day as month/day/year.", ""},
      {"march", "", "", "Type the first day as month/day/year, for example 3/15/2025.", ""},
      {"", "2/30/2025", "", "\"2/30/2025\" is not a day of the calendar; type the last day as month/day/year.", ""},
      {"3/20/2025", "3/1/2025", "", "The first day comes after the last.", ""},
      {"3/1/2025", "2025-03-31", "", "", "3/20/2025 Spring appeal 3|3/3/2025 Gala invitations 1"},
      {"", "", "JOIN US", "", "3/3/2025 Gala invitations 1"},
      {"", "", "autumn", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.search);
    auto page = LoadPage("mailing-history.htm");
    page->ExecuteStatement(kRecordedMailings);
    page->ExecuteStatement(std::string("byId('from').value = '") + c.from + "'; byId('to').value = '" + c.to +
                           "'; byId('search').value = '" + c.search + "';");
    RunOnload(*page, "mailing-history.htm");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), c.said);
    EXPECT_EQ(Js(*page, "__rows()"), c.rows);
    EXPECT_EQ(Js(*page, "__criteria === null"), *c.said ? "True" : "False");
    if (!*c.said && !*c.rows) {
      EXPECT_EQ(Js(*page, "byId('empty').textContent"), "No recorded mailing matches what was typed.");
    }
  }
  auto page = LoadPage("mailing-history.htm");
  page->ExecuteStatement(kRecordedMailings);
  page->ExecuteStatement("byId('from').value = '3/1/2025'; byId('to').value = '3/31/2025';");
  RunOnload(*page, "mailing-history.htm");
  EXPECT_EQ(Js(*page, "[__criteria.Group, __criteria.ActionType, __criteria.LoDateTime.getDate(),"
                      " __criteria.HiDateTime.getMonth(), __criteria.HiDateTime.getDate()].join()"),
            "Mailing,4,1,3,1");  // the last day whole: up to the next midnight
  page->ExecuteStatement("remove({ id: 5, title: 'Spring appeal', recipients: 3 });");
  EXPECT_EQ(Js(*page, "__deleted.join()"), "5");
  // Without the agenda there is no history to read.
  page->ExecuteStatement("window.external.Modules = { IsModuleLoaded: function () { return false; } }; show();");
  EXPECT_EQ(Js(*page, "byId('message').textContent"),
            "The mailing history is kept in the agenda, which is not installed in this copy of Benivo.");
}

// The program's history between two days typed in the user's form (or as "yyyy-mm-dd"): the
// last day counts whole; a text that is no day, and a first day after the last, are refused and
// nothing is asked.
TEST(DonorPages, TheProgramsHistoryReadsItsDaysAsTyped) {
  const struct {
    const char *from, *to;
    const char* said;   // the refusal, or ""
    const char* asked;  // the criteria's days
  } cases[] = {
      {"1/15/2027", "", "", "15/0 -"},
      {"", "2027-01-15", "", "- 15/0 23:59"},
      {"1/13/2027", "1/13/2027", "", "13/0 13/0 23:59"},
      {"13/1/2027", "", "Type the days as a date.", ""},
      {"", "1/15/2027 9:00 AM", "Type the days as a date.", ""},
      {"1/20/2027", "1/15/2027", "The first day comes after the last.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to);
    auto page = LoadPage("manage-benivo-history.htm");
    page->ExecuteStatement("var __criteria = null; __provider = { History: { GetNewHistoryCriteria: function () { return {}; },"
                           " GetHistory: function (c) { __criteria = c; return __list([]); } } };"
                           "byId('from').value = '" + std::string(c.from) + "'; byId('to').value = '" + c.to + "';");
    RunOnload(*page, "manage-benivo-history.htm");
    EXPECT_EQ(Js(*page, "byId('message').style.display === 'none' ? '' : byId('message').textContent"), c.said);
    EXPECT_EQ(Js(*page, "(function (c) { if (!c) return ''; function d(x) { return x ? x.getDate() + '/' + x.getMonth() +"
                        " (x.getHours() ? ' ' + x.getHours() + ':' + x.getMinutes() : '') : '-'; }"
                        " return d(c.FromDate) + ' ' + d(c.ToDate); })(__criteria)"),
              c.asked);
  }
}

// The letter library of a running mailing: the letters of the mailing's kind (soft credits
// write to donations) by category in their order, the mailing's own letter chosen; a name that
// holds nothing found refuses to go on, and the letter chosen becomes the mailing's.
TEST(DonorPages, TheLetterLibraryPageMakesTheChosenLetterTheMailings) {
  auto page = LoadPage("mailing-select-template.htm");
  page->ExecuteStatement(kMailingHost);
  page->ExecuteStatement(
      "var __kind = null; __job = __letterJob(1);"
      "__donor.MailingManage = { GetMailingTemplates: function (k) { __kind = k; return __list(["
      "  { id: 7, Name: 'Thanks', FKCategory: 2, Content: 'Dear {fname}, thank you.' },"
      "  { id: 8, Name: 'Receipt', FKCategory: 1, Content: 'Your receipt' },"
      "  { id: 9, Name: 'Year end', FKCategory: 30, Content: '' }]); },"
      "  GetMailingTemplate: function (id) { return { id: id, Name: 'T' + id, Content: 'C' + id }; } };");
  RunOnload(*page, "mailing-select-template.htm");
  EXPECT_EQ(Js(*page, "__kind"), "2");
  EXPECT_EQ(Js(*page, "byId('letters').children.map(function (g) { return g.label + ':' + g.children.map(function (o) {"
                      " return o.textContent + (o.selected ? '*' : ''); }).join('/'); }).join('|')"),
            "General:Receipt|Thanks:Thanks*|Other letters:Year end");
  EXPECT_EQ(Js(*page, "byId('words').textContent"), "Dear {fname}, thank you.");
  page->ExecuteStatement("byId('find').value = 'zzz'; findLetters(); use();");
  EXPECT_EQ(Js(*page, "byId('message').textContent"), "Please choose a letter first.");
  EXPECT_EQ(Js(*page, "byId('use').disabled"), "True");
  page->ExecuteStatement("byId('find').value = 'rec'; findLetters();");
  EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
  page->ExecuteStatement("use();");
  EXPECT_EQ(Js(*page, "[__job.Template.id, __job.Template.Name, __job.Template.Content, __job.Template.IsModified, __reset].join()"),
            "8,T8,C8,false,1");
  EXPECT_EQ(Js(*page, "__navigated.join()"), "quorvane://donor/mailing-edit-options");
  // Labels carry no letter.
  page->ExecuteStatement("__job = __letterJob(2); init();");
  EXPECT_EQ(Js(*page, "byId('message').textContent"),
            "Labels and envelopes carry no letter: this mailing has none to choose or change.");
}

// The mailing's letter changed for this mailing only: an empty letter is refused; a changed one
// goes into the mailing (prepared again), an unchanged one leaves it as it was; saved in the
// library as a new letter, the mailing takes the new letter's id.
TEST(DonorPages, TheMailingsLetterIsChangedForThisMailingOnlyOrSavedInTheLibrary) {
  auto page = LoadPage("mailing-edit-templates.htm");
  page->ExecuteStatement(kMailingHost);
  page->ExecuteStatement(
      "__job = __letterJob(1); var __plain = '', __inserted = null;"
      "var Editor1 = { text: '', Control: { PlainText: function () { return __plain; } } };"
      "__donor.MailingManage = { GetMailingTemplate: function (id) { return { id: id, Name: 'Thanks', FKCategory: 2 }; },"
      "  InsertMailingTemplate: function (t) { __inserted = t; return 31; } };"
      "__donor.Dialogs = { NewDialog: function () { return { Create: function () { this.SaveAction = 2;"
      "  this.TemplateName = 'Spring letter'; this.FKCategory = 1; return true; } }; } };"
      "window.external.CreateObject = function (n) { return n === 'Donors.MailingTemplate' ? {} : __any(); };");
  RunOnload(*page, "mailing-edit-templates.htm");
  EXPECT_EQ(Js(*page, "Editor1.Html"), "Dear {fname},");
  EXPECT_EQ(Js(*page, "byId('source').textContent"), "From the library: Thanks, changed for this mailing.");
  page->ExecuteStatement("__plain = '  '; Editor1_Changed(); use();");
  EXPECT_EQ(Js(*page, "byId('message').textContent"), "The letter is empty. Write the letter, or choose another one.");
  EXPECT_EQ(Js(*page, "__navigated.length + ':' + __reset"), "0:0");
  page->ExecuteStatement("__plain = 'Dear Ada'; Editor1.text = '{\\\\rtf1 Dear Ada}'; use();");
  EXPECT_EQ(Js(*page, "[__job.Template.Content, __job.Template.IsModified, __reset, __navigated.join()].join()"),
            "{\\rtf1 Dear Ada},true,1,quorvane://donor/mailing-edit-options");
  page->ExecuteStatement("__navigated = []; use();");  // nothing changed since
  EXPECT_EQ(Js(*page, "__reset + ':' + __navigated.join()"), "1:quorvane://donor/mailing-edit-options");
  // The link back asks first while changes are not kept; No stays on the page.
  page->ExecuteStatement("__navigated = []; Editor1_Changed(); __prompt = 7; leave();");
  EXPECT_EQ(Js(*page, "__navigated.length"), "0");
  page->ExecuteStatement("__prompt = 6; leave();");
  EXPECT_EQ(Js(*page, "__navigated.join()"), "quorvane://donor/mailing-edit-options");
  page->ExecuteStatement("saveInLibrary();");
  EXPECT_EQ(Js(*page, "[__inserted.Name, __inserted.ContentType, __inserted.Content, __job.Template.id, __job.Template.Name,"
                      " __job.Template.IsModified].join()"),
            "Spring letter,2,{\\rtf1 Dear Ada},31,Spring letter,false");
  EXPECT_EQ(Js(*page, "byId('saved').textContent"), "\"Spring letter\" is saved in the letter library as a new letter.");
}

TEST(DonorPages, TheDonorStatisticsCountDonorsByProfileAndTheAffiliates) {
  auto page = LoadPage("widget-donors-info.htm");
  const struct {
    const char* rows;  // the grouped counts
    const char* said;
  } cases[] = {
      {"[]", "No donors yet: add the first one."},
      {"[{ entitytype: 0, profile: 0, n: 1 }]", "1 donor: 1 individual."},
      {"[{ entitytype: 0, profile: 0, n: 2 }, { entitytype: 0, profile: 1, n: 1 }, { entitytype: 0, profile: 3, n: 4 }]",
       "7 donors: 2 individuals, 1 organization, 4 households."},
      {"[{ entitytype: 0, profile: 1, n: 2 }, { entitytype: 1, profile: 0, n: 1 }]",
       "2 donors: 2 organizations. 1 donor affiliate."},
      {"[{ entitytype: 1, profile: 0, n: 3 }]", "0 donors. 3 donor affiliates."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    EXPECT_EQ(Js(*page, std::string("donorStatsText(") + c.rows + ")"), c.said);
  }
}

// The letter library's delete asks for the right to change the library before it asks the user;
// the mailing manager itself checks no right.
TEST(DonorPages, DeletingALetterTemplateNeedsTheLibraryRight) {
  const struct {
    bool allowed;
    const char* boxes;
    const char* deleted;
  } cases[] = {{false, "Not Authorized To Change Letter Library", "0"}, {true, "", "1"}};
  for (const auto& c : cases) {
    auto page = LoadPage("manage-mailing-templates.htm");
    page->ExecuteStatement(std::string("var __boxes = [], __deleted = 0, __allowed = ") + (c.allowed ? "true" : "false") + ";"
        "window.external.Security = { IsAllowed: function (k) { return __allowed && k === 'mailings/managelibrary'; } };"
        "window.external.Shell.MsgBox = function (m, t) { __boxes.push(t); };"
        "__donor = { MailingManage: { DeleteMailingTemplate: function () { __deleted++; return true; },"
        "  GetMailingTemplates: function () { return __list([]); } } };"
        "remove({ Name: 'Spring appeal' });");
    EXPECT_EQ(Js(*page, "__boxes.join()"), c.boxes) << c.allowed;
    EXPECT_EQ(Js(*page, "__deleted"), c.deleted) << c.allowed;
  }
}

// What a donor page's list steps (`showListSteps`) in the element `box` say, and a click on its
// link `link` (none when the page shows no such link).
std::string ListSteps(script::ScriptControl& page, const std::string& box) {
  return Js(page, "byId('" + box + "').children.map(function (e) { return e.textContent; }).join('')");
}
void ClickListStep(script::ScriptControl& page, const std::string& box, const std::string& link) {
  page.ExecuteStatement("byId('" + box + "').children.forEach(function (e) { if (e.id === '" + link + "') e.onclick(); });");
}

// A donor page opened on a saved donor list (the address the list cache's BrowseDonor makes)
// asks the session's list cache for the list, shows the donor at the address's position (held
// within the list; an organization list names its donors by orgId) and steps through the list
// through the cache; an address with a donor's id never asks for a list.
TEST(DonorPages, TheDetailsPageStepsThroughTheCachedDonorList) {
  const struct {
    const char* query;
    int listType;
    const char* shown;    // the donor the page asked the donor manager for
    const char* steps;    // what the list line says
    const char* next;     // the position the next donor's link asks for ("" without one)
    const char* created;  // the lists the page asked the cache for
  } cases[] = {
      {"{ browse: 'True', 'donorlist-id': '7', 'donorlist-pos': '2' }", 0, "12", "Previous donorDonor 2 of 3Next donor", "3", "7"},
      {"{ browse: 'True', 'donorlist-id': '7', 'donorlist-pos': '9' }", 1, "113", "Previous donorDonor 3 of 3", "", "7"},
      {"{ browse: 'True', 'donorlist-id': '7' }", 0, "11", "Donor 1 of 3Next donor", "2", "7"},
      {"{ id: '5', 'donorlist-id': '7', 'donorlist-pos': '2' }", 0, "5", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto details = LoadPage("details-donor.htm");
    details->ExecuteStatement(kEditPage);
    details->ExecuteStatement(
        std::string("__query = ") + c.query + "; var __asked = [], __created = [], __browsed = [];"
        "var __rows = [{ donorId: 11, orgId: 111 }, { donorId: 12, orgId: 112 }, { donorId: 13, orgId: 113 }], __at = 0;"
        "var __rs = { RecordCount: 3, MoveFirst: function () { __at = 0; }, Move: function (n) { __at += n; },"
        "  Fields: function (name) { return { Value: __rows[__at][name] }; } };"
        "window.external.CreateObject = function (progId) { return progId !== 'DonorsModule.DonorListCache' ? __any() : {"
        "  ListType: " + std::to_string(c.listType) + ", Create: function (id) { __created.push(id); return __rs; },"
        "  BrowseDonor: function (p) { __browsed.push(p); } }; };"
        "__donor.DonorManage.GetDonor = function (id) { __asked.push(id); return __record; };"
        "__donor.ListManage = { GetDonorMailingLists: function () { return __list([]); } };"
        "__donor.Relationship = { GetRelationships: function () { return __list([]); } };");
    RunOnload(*details, "details-donor.htm");
    EXPECT_EQ(Js(*details, "__asked.join()"), c.shown);
    EXPECT_EQ(Js(*details, "__created.join()"), c.created);
    EXPECT_EQ(ListSteps(*details, "donorlist"), c.steps);
    ClickListStep(*details, "donorlist", "nextdonor");
    EXPECT_EQ(Js(*details, "__browsed.join()"), c.next);
  }
}

// The details page's browse bar over a list a smart list browsed ("browse" names the browse list):
// it says where the donor stands and steps to the previous or next donor by browsing the same list
// again at that position; without a browse list, or on the list cache's address, it shows no steps.
TEST(DonorPages, TheBrowseBarStepsThroughTheBrowsedList) {
  const struct {
    const char* query;
    int position;
    const char* steps;   // what the bar says
    const char* click;   // the link clicked ("" for none)
    const char* browsed; // the position and address browsed to
  } cases[] = {
      {"{ browse: '42' }", 1, "Donor 1 of 3Next donor", "nextdonor", "2 quorvane://donor/details-donor?browse=42"},
      {"{ browse: '42' }", 2, "Previous donorDonor 2 of 3Next donor", "previousdonor",
       "1 quorvane://donor/details-donor?browse=42"},
      {"{ browse: '42' }", 3, "Previous donorDonor 3 of 3", "nextdonor", ""},
      {"{ browse: '42' }", 0, "", "", ""},
      {"{ browse: '7' }", 1, "", "", ""},  // no list of that key
      {"{}", 1, "", "", ""},
      {"{ browse: 'True', 'donorlist-id': '42', 'donorlist-pos': '2' }", 1, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.query) + " at " + std::to_string(c.position));
    auto bar = LoadPage("browse-navbar.htm");
    bar->ExecuteStatement(
        std::string("__query = ") + c.query + "; var __browsed = [];"
        "var __list = { Key: '42', Count: 3, Position: " + std::to_string(c.position) + " };"
        "var __sievra = { ManageBrowseList: {"
        "  GetBrowseList: function (k) { if (String(k) !== '42') throw new Error('Invalid procedure call'); return __list; },"
        "  Browse: function (l, p, u) { __browsed.push((l === __list ? '' : 'another list ') + p + ' ' + u); } } };"
        "var __modules = window.external.Modules;"
        "window.external.Modules = new Proxy({}, { get: function (t, n) {"
        "  return String(n).toLowerCase() === 'sievra' ? __sievra : __modules[n]; } });");
    RunOnload(*bar, "browse-navbar.htm");
    EXPECT_EQ(ListSteps(*bar, "browsebar"), c.steps);
    ClickListStep(*bar, "browsebar", c.click);
    EXPECT_EQ(Js(*bar, "__browsed.join()"), c.browsed);
  }
}

}  // namespace
}  // namespace donors::module::testing
