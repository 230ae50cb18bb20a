// The add-in's pages headless on the script host, against a stand-in page document and host: the
// job dialog reads its schedule's days in the user's short-date form (year-month-day taken too),
// tells a day the calendar does not have from a text in the wrong form and saves nothing then;
// a job's count of volunteers and a project's order take what their columns hold, no more;
// the hours pages and dialogs open without a script error, the day shown in the user's form.
#ifndef BV_HAS_PG  // no database: run once, with the file-database build
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/page_scripts.h"
#include "testing/page_test.h"

namespace volunteers::testing {
namespace {

const std::filesystem::path kPages = std::filesystem::path(BV_VOLUNTEERS_DIR) / "pages";

std::string ScriptsOf(const std::string& page) {
  return testing_support::PageScripts(
      kPages / page, {{"../provider/provider.js", std::filesystem::path(BV_CORE_PAGES_DIR) / "provider.js"},
                      {"../provider/rows.js", std::filesystem::path(BV_CORE_PAGES_DIR) / "rows.js"},
                      {"../donation/donation.js", std::filesystem::path(BV_LEDGER_PAGES_DIR) / "donation.js"}});
}

// Elements by id, made on first use (a field's value a text, as a page's is); `__form` is the
// program's text of 22 November 2033, from which the pages learn the user's short-date form.
// The job manager keeps the jobs it is asked to save (`__saved`); the dialog's clipboard hands
// the page `__clip`; a job has one volunteer assigned, Ava.
const char* kHarness = R"JS(
var window = this;
var __form = '11/22/2033', __els = {}, __saved = [], __answer = 'open', __query = {}, __focused = '';
function El(id) { this.id = id; this.value_ = ''; this.textContent = ''; this.innerHTML = ''; this.checked = false;
  this.style = {}; this.disabled = false; this.options = [{ textContent: 'Ava' }]; this.selectedIndex = 0; }
Object.defineProperty(El.prototype, 'value', { get: function () { return this.value_; },
                                              set: function (v) { this.value_ = String(v); } });
El.prototype.focus = function () { __focused = this.id; };
El.prototype.appendChild = function () {};
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
                 createElement: function () { return new El(''); }, createTextNode: function () { return new El(''); },
                 querySelector: function () { return null; } };
function list(items) { return { Count: items.length, Item: function (i) { return items[i - 1]; } }; }
var __job = { Id: 7, Title: 'Harbour clean-up', NumberofAssignments: 1, Skills: function () { return list([]); },
              Assignments: list([{ FKDonorId: 3, FKJobId: 7 }]), StartDate: new Date(2027, 2, 1), EndDate: new Date(1899, 11, 30) };
var __schedule = { StartDate: new Date(2027, 2, 1), EndDate: new Date(1899, 11, 30), Hours: 0, Interval: 0 };
var __entry = { FKJobId: 7, FKDonorId: 3, JobTitle: 'Harbour clean-up', Display: 'Ava', Hours: 0, Notes: '',
                StartDate: new Date(1899, 11, 30) };
var __clip = { job: __job, schedule: __schedule, hoursentry: __entry, action: 'add', jobid: 7, donorid: 3 };
var __profile = { Display: 'Ava', IsNew: false, Assignments: list([{ FKDonorId: 3, FKJobId: 7 }]) };
var __hour = { StartDate: new Date(2027, 2, 3), Display: 'Ava', JobTitle: 'Harbour clean-up', Hours: 2.5, Notes: '', FKDonorId: 3 };
var __services = {
  JobManage: { GetJob: function () { return __job; }, GetHours: function () { return list([__hour]); },
               UpdateJob: function (j) { __saved.push(j); return true; } },
  VolunteerManage: { GetVolunteerProfile: function () { return __profile; }, GetHours: function () { return list([__hour]); } },
  HourManage: { GetNewHour: function () { return __entry; }, UpdateHour: function (h) { __saved.push(h); return true; } } };
window.external = {
  Modules: { volunteer: { Objects: function (name) { return name === 'Volunteers' ? __services : {}; } } },
  Provider: { Utils: { FormatDate: function (v, picture) { return picture === 'Currency' ? '' : __form; } } },
  Shell: { QueryString: { Item: function (n) { return __query[n]; } }, Navigate: function () {},
           Dialog: { ClipBoard: { 'get:Value': function (n) { return __clip[n]; }, 'put:Value': function () {} },
                     set ReturnValue(v) { __answer = v; }, Close: function () {} } } };
function iso(d) { return d.getFullYear() > 1900 ? isoDate(d) : 'none'; }
)JS";

class DayPages : public testing_support::PageScriptTest {};

TEST_F(DayPages, TheJobDialogReadsItsDaysInTheUsersFormAndNamesADayTheCalendarLacks) {
  struct Case {
    const char* form;  // the program's text of 22 November 2033
    const char* start;
    const char* end;
    const char* message;  // empty: saved
    const char* field;    // the field with the cursor after a refusal; the days kept after a save
  };
  const Case cases[] = {
      {"11/22/2033", "3/1/2027", "3/31/2027", "", "2027-03-01 2027-03-31"},
      {"11/22/2033", "3/1/2027", "", "", "2027-03-01 none"},
      {"11/22/2033", "2027-03-01", "2027-03-31", "", "2027-03-01 2027-03-31"},
      {"11/22/2033", "2/29/2028", "3/1/2028", "", "2028-02-29 2028-03-01"},  // a leap day
      {"11/22/2033", "3/1/2027", "2027-02-30", "2027-02-30 is not a day of the calendar: check the month and the day.",
       "s-end"},
      {"11/22/2033", "2/29/2027", "", "2/29/2027 is not a day of the calendar: check the month and the day.", "s-start"},
      {"11/22/2033", "3/1/2027", "31.03.2027", "Type the last day as m/d/yyyy, for example 1/15/2027.", "s-end"},
      {"11/22/2033", "", "", "Type the first day as m/d/yyyy, for example 1/15/2027.", "s-start"},
      {"11/22/2033", "3/1/2027", "2/1/2027", "The last day cannot come before the first.", "s-end"},
      {"22.11.2033", "1.3.2027", "31.03.2027", "", "2027-03-01 2027-03-31"},
      {"22.11.2033", "1.3.2027", "30.02.2027", "30.02.2027 is not a day of the calendar: check the month and the day.",
       "s-end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + c.start + " – " + c.end);
    auto page = Run(kHarness, ScriptsOf("addjob.htm"));
    page->Eval(std::string("__form = '") + c.form + "'; init(); byId('title').value = 'Harbour clean-up';"
               " byId('s-Monday').checked = true; byId('s-start').value = '" + c.start + "'; byId('s-end').value = '" +
               c.end + "'; onOk();");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), c.message);
    if (*c.message) {
      EXPECT_EQ(Js(*page, "__saved.length + ' ' + __answer + ' ' + __focused"), std::string("0 open ") + c.field);
    } else {
      EXPECT_EQ(Js(*page, "__saved.length + ' ' + __answer"), "1 true");
      EXPECT_EQ(Js(*page, "iso(__schedule.StartDate) + ' ' + iso(__schedule.EndDate)"), c.field);
    }
  }
}

// The job page adds the job its opener prepared (persist=job leaves it in the session) with what
// the opener filled in, and saves that very object; without it the page starts a new job.
TEST_F(DayPages, TheJobPageAddsTheJobItsOpenerLeftInTheSession) {
  const std::string stand =
      "window.external.Session = { Value: function (n) { return n === 'job' ? __draft : null; } };"
      "var __draft = { Title: 'Harbour clean-up', NumberofAssignments: 6, StartDate: new Date(2028, 1, 29), Status: 0,"
      " Description: 'Bags and gloves', Notes: '', FKProjectId: 0, FKManagerId: 0, Skills: function () { return list([]); } };"
      "__services.JobManage.GetNewJob = function () { return { Title: '', Skills: function () { return list([]); } }; };"
      "__services.ListManage = { GetProjects: function () { return list([]); }, GetJobManagers: function () { return list([]); } };";
  struct Case {
    const char* query;
    const char* shown;  // title, places and start as the page shows them
    const char* saved;  // which object UpdateJob was handed
  };
  const Case cases[] = {
      {"{ action: 'new', persist: 'job' }", "Harbour clean-up|6|2/29/2028", "the draft"},
      {"{ action: 'new' }", "|1|", "a new job"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    auto page = Run(kHarness, ScriptsOf("job-edit.htm"));
    page->Eval(stand + "__query = " + c.query + "; init();");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
    EXPECT_EQ(Js(*page, "byId('title').value + '|' + byId('places').value + '|' + "
                        "(byId('start').value === dateText(new Date(new Date().setHours(0, 0, 0, 0))) ? '' : byId('start').value)"),
              c.shown);
    page->Eval("byId('title').value = 'Harbour clean-up'; byId('start').value = '3/1/2027'; onSave();");
    EXPECT_EQ(Js(*page, "__saved.length + ' ' + (__saved[0] === __draft ? 'the draft' : 'a new job') + ' ' + __saved[0].Title"),
              std::string("1 ") + c.saved + " Harbour clean-up");
  }
}

// "Volunteers needed" takes any count its column holds (a 16-bit number), 10000 included; a
// count out of that range, or no whole number, is refused by the field, and nothing is saved.
TEST_F(DayPages, TheJobPageAndDialogTakeEveryCountTheColumnHoldsAndRefuseTheRest) {
  const struct {
    const char *page, *fill, *save;  // the page, what a save needs on it besides the count, its save
  } pages[] = {
      {"job-edit.htm",
       "__services.JobManage.GetNewJob = function () { return { Title: '', Skills: function () { return list([]); } }; };"
       "__services.ListManage = { GetProjects: function () { return list([]); }, GetJobManagers: function () { return list([]); } };"
       "__query = { action: 'new' }; init(); byId('start').value = '3/1/2027';",
       "onSave();"},
      {"addjob.htm", "init(); byId('s-Monday').checked = true; byId('s-start').value = '3/1/2027';", "onOk();"},
  };
  const struct {
    const char* typed;
    const char* saved;  // the count saved; empty: refused
  } counts[] = {
      {"10000", "10000"}, {"32767", "32767"}, {"0", "0"}, {" 007 ", "7"},
      {"32768", ""},      {"100000", ""},     {"-1", ""}, {"2.5", ""},     {"1e3", ""}, {"", ""},
  };
  for (const auto& p : pages)
    for (const auto& c : counts) {
      SCOPED_TRACE(std::string(p.page) + " '" + c.typed + "'");
      auto page = Run(kHarness, ScriptsOf(p.page));
      page->Eval(std::string(p.fill) + " byId('title').value = 'Harbour clean-up'; byId('places').value = '" + c.typed +
                 "'; " + p.save);
      if (*c.saved) {
        EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
        EXPECT_EQ(Js(*page, "__saved.length + ' ' + __saved[0].NumberofAssignments"), std::string("1 ") + c.saved);
      } else {
        EXPECT_EQ(Js(*page, "byId('message').textContent"),
                  "The number of volunteers needed must be a whole number from 0 to 32767.");
        EXPECT_EQ(Js(*page, "__saved.length + ' ' + __focused"), "0 places");
      }
    }
}

// A settings list entry's order goes as far as its column (16 bits); blank is 0; anything else is
// refused by the field and nothing is saved.
TEST_F(DayPages, AProjectsOrderTakesEveryNumberTheColumnHoldsAndRefusesTheRest) {
  const struct {
    const char* typed;
    const char* saved;  // the order saved; empty: refused
  } orders[] = {{"10000", "10000"}, {"32767", "32767"}, {"", "0"}, {"32768", ""}, {"-3", ""}, {"1.5", ""}};
  for (const auto& c : orders) {
    SCOPED_TRACE(std::string("'") + c.typed + "'");
    auto page = Run(kHarness, ScriptsOf("manage-projects.htm"));
    page->Eval("__services.ListManage = { GetProjects: function () { return list([]); },"
               " GetNewItem: function () { return {}; }, UpdateProject: function (p) { __saved.push(p); return true; } };"
               "init(); clearForm(); byId('name').value = 'Harbour'; byId('order').value = '" + std::string(c.typed) +
               "'; onSave();");
    if (*c.saved) {
      EXPECT_EQ(Js(*page, "__saved.length + ' ' + __saved[0].Order"), std::string("1 ") + c.saved);
    } else {
      EXPECT_EQ(Js(*page, "byId('message').textContent"), "The order must be a whole number from 0 to 32767, or blank.");
      EXPECT_EQ(Js(*page, "__saved.length + ' ' + __focused"), "0 order");
    }
  }
}

TEST_F(DayPages, TheJobDialogShowsItsDaysInTheUsersForm) {
  auto page = Run(kHarness, ScriptsOf("addjob.htm"));
  page->Eval("__schedule.EndDate = new Date(2027, 3, 30); init();");
  EXPECT_EQ(Js(*page, "byId('s-start').value + ' ' + byId('s-end').value + ' ' + shortDatePattern()"),
            "3/1/2027 4/30/2027 m/d/yyyy");
  page = Run(kHarness, ScriptsOf("addjob.htm"));
  page->Eval("__form = '22.11.2033'; __schedule.EndDate = new Date(2027, 3, 30); init();");
  EXPECT_EQ(Js(*page, "byId('s-start').value + ' ' + byId('s-end').value + ' ' + shortDatePattern()"),
            "01.03.2027 30.04.2027 dd.mm.yyyy");
}

TEST_F(DayPages, TheHoursPagesOpenWithoutAScriptError) {
  struct Case {
    const char* page;
    const char* action;  // the dialog's "action"
    const char* focused;
    const char* shown;  // an element's text, or the day field's value
    const char* text;
  };
  const Case cases[] = {
      {"editjobhour.htm", "add", "volunteer", "byId('heading').textContent", "Record Hours: Harbour clean-up"},
      {"editjobhour.htm", "edit", "hours", "byId('day').value", "3/3/2027"},
      {"createjobhours.htm", "add", "hours", "byId('heading').textContent", "Record Hours: Harbour clean-up"},
      {"editvolunteerhour.htm", "edit", "hours", "byId('day').value", "3/3/2027"},
      {"createvolunteerhours.htm", "add", "hours", "byId('heading').textContent", "Record Hours: Ava"},
      {"job-hours.htm", "", "", "byId('total').textContent", "Total: 2.5 hours"},
      {"volunteer-hours.htm", "", "", "byId('total').textContent", "Total: 2.5 hours"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.action);
    auto page = Run(kHarness, ScriptsOf(c.page));
    page->Eval(std::string("__query = { id: 7 }; __clip.action = '") + c.action +
               "'; if (__clip.action === 'edit') __entry.StartDate = new Date(2027, 2, 3); init();");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
    EXPECT_EQ(Js(*page, "__focused"), c.focused);
    EXPECT_EQ(Js(*page, c.shown), c.text);
  }
}

// "Find a job…" on the volunteer's hours dialogs and "Find a volunteer…" on the job's: the form
// as typed is kept in the dialog and the list of every job (every volunteer) is loaded as a child
// page under the cookie "job" ("volunteer"); the dialog comes back to the page (under its second
// name) with the choice the controller put on the entry, which the list offers even when it is
// none of the volunteer's jobs (none of the job's volunteers), and the form as it was typed.
TEST_F(DayPages, FindingTheOtherSideKeepsTheFormAndTheDialogComesBackWithTheChoice) {
  // The clipboard keeps what a page puts; lists keep their options; the lists are loaded.
  const std::string stand =
      "window.external.Shell.Dialog.ClipBoard['put:Value'] = function (n, v) { __clip[n] = v; };"
      "El.prototype.appendChild = function (o) { (this.kids = this.kids || []).push(o); };"
      "__services.JobManage.GetJob = function (id) { return id === 9 ? { Id: 9, Title: 'Gate duty' } : id === 7 ? __job : null; };"
      "__services.JobManage.GetNewJobCriteria = function () { return { State: 0 }; };"
      "__services.VolunteerManage.GetVolunteerProfile = function (id) { return id === 5 ? { Display: 'Ben', IsNew: false } : __profile; };"
      "__services.VolunteerManage.GetNewVolunteerCriteria = function () { return { State: 0 }; };"
      "var __loaded = null; __services.Dialogs = { NewDialog: function (key) { return __loaded = { key: key,"
      " Load: function (cookie) { this.cookie = cookie; } }; } };";
  struct Case {
    const char* page;
    const char* action;  // the dialog's "action"
    const char* find;    // the page's call
    const char* loaded;  // the list loaded: key, cookie, heading, the criteria's state
    const char* chosen;  // what the controller put on the entry
    const char* list;    // the page's list, then its options once back
    const char* options;
  };
  const Case cases[] = {
      {"editvolunteerhour.htm", "edit", "chooseHourJob()", "jobfindresults job Choose the Job Worked For 0",
       "__entry.FKJobId = 9; __entry.JobTitle = 'Gate duty';", "job", "7 Harbour clean-up, 9 Gate duty"},
      {"createvolunteerhours.htm", "edit", "chooseHourJob()", "jobfindresults job Choose the Job Worked For 0",
       "__entry.FKJobId = 9; __entry.JobTitle = 'Gate duty';", "job", "7 Harbour clean-up, 9 Gate duty"},
      {"editjobhour.htm", "add", "chooseHourVolunteer()", "volunteerfindresults volunteer Choose the Volunteer Who Worked 0",
       "__entry.FKDonorId = 5; __entry.Display = 'Ben';", "volunteer", "3 Ava, 5 Ben"},
      {"createjobhours.htm", "add", "chooseHourVolunteer()",
       "volunteerfindresults volunteer Choose the Volunteer Who Worked 0", "__entry.FKDonorId = 5; __entry.Display = 'Ben';",
       "volunteer", "3 Ava, 5 Ben"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const std::string setup = stand + "__entry.FKJobId = 7; __entry.FKDonorId = 3; __clip.action = '" + c.action + "';";
    auto typing = Run(kHarness, ScriptsOf(c.page));
    typing->Eval(setup + "init(); byId('day').value = '3/3/2027'; byId('hours').value = '2.5';"
                 " byId('notes').value = 'Gate'; byId('continue').checked = true; " + c.find + ";");
    EXPECT_EQ(Js(*typing, "byId('message').textContent"), "");
    EXPECT_EQ(Js(*typing, "__loaded.key + ' ' + __loaded.cookie + ' ' + __loaded.Heading + ' ' + __loaded.SearchCriteria.State"),
              c.loaded);
    const std::string kept = Js(*typing, "__clip.hoursform");
    // The controller put the choice on the entry; the page comes back.
    auto back = Run(kHarness, ScriptsOf(c.page));
    back->Eval(setup + "__clip.hoursform = " + Js(*typing, "JSON.stringify(__clip.hoursform)") + "; " + c.chosen + " init();");
    EXPECT_EQ(Js(*back, "byId('message').textContent"), "");
    EXPECT_EQ(Js(*back, std::string("byId('day').value + '|' + byId('hours').value + '|' + byId('notes').value + '|' + byId('") +
                            c.list + "').value"),
              std::string("3/3/2027|2.5|Gate|") + (c.list == std::string("job") ? "9" : "5")) << kept;
    EXPECT_EQ(Js(*back, std::string("byId('") + c.list + "').kids.map(function (o) { return o.value + ' ' + o.textContent; }).join(', ')"),
              c.options);
    EXPECT_EQ(Js(*back, "String(__clip.hoursform) + ' ' + byId('continue').checked"), " true") << "kept once";
  }
  // A stored entry's volunteer stays as it is: its search is not offered.
  auto editing = Run(kHarness, ScriptsOf("editjobhour.htm"));
  editing->Eval(stand + "__clip.action = 'edit'; init();");
  EXPECT_EQ(Js(*editing, "byId('volunteer').disabled + ' ' + byId('findvolunteer').disabled"), "true true");
}

}  // namespace
}  // namespace volunteers::testing
#endif
