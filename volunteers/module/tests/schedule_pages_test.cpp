// The pages' own changes headless on the script host: a volunteer's availability and a job's
// schedule listed on their details pages, each change, removal and addition sent to the add-in's
// "PageVerbs" object with the record's and the schedule's ids; the batch update asks before it
// adds the profiles of the chosen SmartList and says how many it added.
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
  const std::filesystem::path core(BV_CORE_PAGES_DIR);
  return testing_support::PageScripts(kPages / page, {{"../provider/provider.js", core / "provider.js"},
                                                      {"../provider/rows.js", core / "rows.js"},
                                                      {"../donation/donation.js",
                                                       std::filesystem::path(BV_LEDGER_PAGES_DIR) / "donation.js"}});
}

// Elements by id, and every element made (`__made`, to find a row's buttons by their caption);
// the page verbs note each call in `__calls`; the user answers the batch update's question yes.
const char* kHarness = R"JS(
var window = this;
var __els = {}, __made = [], __calls = [], __prompts = [];
function El(id) { this.id = id; this.value = ''; this.textContent = ''; this.innerHTML = ''; this.checked = false;
  this.style = {}; this.disabled = false; this.options = [{ textContent: 'Kitchen helpers' }]; this.selectedIndex = 0; }
El.prototype.focus = function () {};
El.prototype.appendChild = function () {};
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
                 createElement: function () { var e = new El(''); __made.push(e); return e; },
                 createTextNode: function () { return new El(''); }, querySelector: function () { return null; } };
function list(items) { return { Count: items.length, Item: function (i) { return items[i - 1]; } }; }
function button(caption) { return __made.filter(function (e) { return e.textContent === caption; })[0]; }
var __schedule = { Id: 11, ScheduleString: 'Mondays', StartDate: new Date(2027, 2, 1), EndDate: new Date(1899, 11, 30) };
var __manager = { GetSchedules: function () { return list([__schedule]); } };
function __note(name) { return function (a, b) { __calls.push(name + ' ' + a + (b === undefined ? '' : ' ' + b)); return true; }; }
var __pageVerbs = { EditVolunteerSchedule: __note('EditVolunteerSchedule'), RemoveVolunteerSchedule: __note('RemoveVolunteerSchedule'),
                    EditJobSchedule: __note('EditJobSchedule'), RemoveJobSchedule: __note('RemoveJobSchedule'),
                    AddProfilesForList: function (id) { __calls.push('AddProfilesForList ' + id); return 2; } };
window.external = {
  Modules: { volunteer: { Objects: function (name) {
               return name === 'PageVerbs' ? __pageVerbs : name === 'Volunteers' ? { JobManage: __manager, VolunteerManage: __manager } : {}; } },
             Sievra: { ListManager: { GetLists: function () { return list([{ id: 9, Name: 'Kitchen helpers' }]); } } } },
  Session: { 'get:Value': function () { return 9; } },
  Security: { CurrentUser: { id: 7 } },
  Provider: { Utils: { FormatDate: function () { return '11/22/2033'; } } },
  Shell: { QueryString: { Item: function () { return undefined; } }, Navigate: function () {},
           MsgPrompt: function (text, flags, title) { __prompts.push(title + ': ' + text); return 6; } } };
)JS";

class SchedulePages : public testing_support::PageScriptTest {};

TEST_F(SchedulePages, EachScheduleChangeGoesToThePageVerbsOfItsOwner) {
  const struct {
    const char *page, *owner, *kind;
  } cases[] = {{"volunteer-details.htm", "VolunteerManage", "Volunteer"}, {"job-details.htm", "JobManage", "Job"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    auto page = Run(kHarness, ScriptsOf(c.page));
    page->Eval(std::string("showSchedules('") + c.owner + "', 3, 'addschedule'); button('Change…').onclick(); "
               "button('Remove').onclick(); byId('addschedule').onclick();");
    const std::string k = c.kind;
    EXPECT_EQ(Js(*page, "__calls.join('; ')"),
              "Edit" + k + "Schedule 3 11; Remove" + k + "Schedule 3 11; Edit" + k + "Schedule 3 0");
  }
}

TEST_F(SchedulePages, TheBatchUpdateAddsTheChosenListsProfilesThroughThePageVerbs) {
  auto page = Run(kHarness, ScriptsOf("manage-batchupdates-add-volunteer-profile.htm"));
  page->Eval("init(); onRun();");
  EXPECT_EQ(Js(*page, "__prompts.join('; ')"),
            "Add Volunteer Profiles: Add a volunteer profile for every donor of Kitchen helpers who has none?");
  EXPECT_EQ(Js(*page, "__calls.join('; ') + ' / ' + byId('done').textContent"),
            "AddProfilesForList 9 / 2 volunteer profiles were added.");
}

// No interval takes more hours than it holds: the time of day on each weekday chosen, or the
// whole day; a schedule with no interval sets no bound.
TEST_F(SchedulePages, TheHoursOfASchedulePeriodAreNoMoreThanItHolds) {
  const struct {
    const char *from, *to, *hours, *interval;
    int days;
    const char* outcome;
  } cases[] = {
      {"09:00", "17:00", "8", "1", 7, "taken"},
      {"09:00", "17:00", "30", "1", 7, "A day of this schedule holds at most 8 hours."},
      {"", "", "24", "1", 7, "taken"},
      {"", "", "24.5", "1", 7, "A day of this schedule holds at most 24 hours."},
      {"09:00", "17:00", "16", "2", 2, "taken"},
      {"09:00", "17:00", "17", "2", 2, "A week of this schedule holds at most 16 hours."},
      {"", "", "9999", "0", 7, "taken"},
  };
  auto page = Run(kHarness, ScriptsOf("editprofileschedule.htm"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hours) + " per " + c.interval);
    page->Eval(std::string("byId('message').textContent = ''; byId('s-start').value = '1/9/2027'; byId('s-end').value = '';") +
               "byId('s-from').value = '" + c.from + "'; byId('s-to').value = '" + c.to + "'; byId('s-hours').value = '" +
               c.hours + "'; byId('s-interval').value = '" + c.interval + "'; scheduleDays_.forEach(function (d, i) {"
               " byId('s-' + d).checked = i < " + std::to_string(c.days) + "; });");
    EXPECT_EQ(Js(*page, "readSchedule({}) ? 'taken' : byId('message').textContent"), c.outcome);
  }
}

}  // namespace
}  // namespace volunteers::testing
#endif
