// What the memberships pages share (memberships.js), headless on the script host against a
// stand-in services object: a level's expiry worked out in script, the donors' names read in one
// search of the donors' manager, and the widgets' figures from the programs and the live
// memberships; the memberships page opened from a donor's page, and the add dialog with no program
// to offer, each with a stand-in document.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/page_scripts.h"
#include "testing/page_test.h"

namespace memberships {
namespace {

const char* kHarness = R"JS(
var window = this, __searches = [], __asked = [];
function __list(items) { return { Count: items.length, Item: function (i) { return items[i - 1]; } }; }
window.external = { Modules: {
  donor: { DonorManage: {
    GetNewDonorCriteria: function () { return { SearchString: '', CustomWhere: '' }; },
    GetDonorsBySearch: function (c, full) {
      __searches.push(c.CustomWhere + ' ' + full);
      return __list([{ id: 3, Display: 'Lee, Ann' }, { id: 8, Display: 'Ng, Bo' }]);
    } } },
  memberships: {
    ProgramManage: { GetMembershipPrograms: function (hidden, withoutLevels) {
      __asked.push('programs ' + hidden + ' ' + withoutLevels);
      return __list([{ Id: 2, Name: 'Annual' }, { Id: 5, Name: 'Hidden' }]);
    } },
    MembershipsManage: {
      GetNewMembershipsCriteria: function () { return { CustomWhere: '' }; },
      GetMembershipsBySearch: function (c) {
        __asked.push(c.CustomWhere);
        return __list([{ FKMembershipProgram: 2, State: 1, Dues: 0.1, DuesPaid: 0.2, receivedAmount: 15 },
                       { FKMembershipProgram: 2, State: 2, Dues: 0.2, DuesPaid: 0, receivedAmount: 0 },
                       { FKMembershipProgram: 9, State: 1, Dues: 50, DuesPaid: 50, receivedAmount: 5 }]);
      } } } } };
function __day(d) { return d ? d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate() : 'none'; }
)JS";

class MembershipPagesTest : public testing_support::PageScriptTest {
 protected:
  static com::ComPtr<script::ScriptControl> Load() {
    return Run(kHarness, testing_support::ReadText(std::filesystem::path(BV_CORE_PAGES_DIR) / "provider.js") + "\n" +
                             testing_support::ReadText(std::filesystem::path(BV_MSHIPS_PAGES) / "memberships.js"));
  }
};

TEST_F(MembershipPagesTest, TheExpiryIsTheDayBeforeTheTermEnds) {
  const struct {
    const char *start, *level, *expiry;
  } cases[] = {
      {"2023, 2, 1", "{ Units: 10, Duration: 1 }", "2023-3-10"},     // days
      {"2023, 2, 1", "{ Units: 2, Duration: 2 }", "2023-3-14"},      // weeks
      {"2023, 0, 15", "{ Units: 1, Duration: 3 }", "2023-2-14"},     // months
      {"2023, 0, 31", "{ Units: 1, Duration: 3 }", "2023-2-27"},     // 31 January: 28 February less a day
      {"2024, 0, 31", "{ Units: 1, Duration: 3 }", "2024-2-28"},     // leap year
      {"2023, 11, 1", "{ Units: 2, Duration: 3 }", "2024-1-31"},     // over the year's end
      {"2023, 6, 1", "{ Units: 1, Duration: 4 }", "2024-6-30"},      // years
      {"2024, 1, 29", "{ Units: 1, Duration: 4 }", "2025-2-27"},     // 29 February
      {"2023, 6, 1", "{ Units: 0, Duration: 5 }", "none"},           // lifetime
  };
  auto page = Load();
  for (const auto& c : cases)
    EXPECT_EQ(Js(*page, std::string("__day(expiryFor(new Date(") + c.start + "), " + c.level + "))"), c.expiry)
        << c.start << " " << c.level;
  EXPECT_EQ(Js(*page, "var t = today(), n = new Date(); t.getHours() + t.getMinutes() === 0 && t.getDate() === n.getDate()"),
            "True");
}

TEST_F(MembershipPagesTest, DonorsNamesComeFromOneSearchOfTheDonorsManager) {
  auto page = Load();
  EXPECT_EQ(Js(*page, "var n = donorNames([3, '8', 3, 'x;DELETE', -1, 0]); n[3] + '|' + n[8] + '|' + (12 in n)"),
            "Lee, Ann|Ng, Bo|false");
  EXPECT_EQ(Js(*page, "__searches.join(';')"), "id IN (3,8) false") << "numbers only, each once, light donors";
  EXPECT_EQ(Js(*page, "var none = donorNames([]); __searches.length"), "1") << "no ids, no search";
}

TEST_F(MembershipPagesTest, ProgramFiguresCountTheLiveMembershipsOfEachProgram) {
  auto page = Load();
  EXPECT_EQ(Js(*page, "programFigures().map(function (f) { return [f.Name, f.Active, f.Pending, f.Dues, f.DuesPaid, "
                      "f.Received].join(' '); }).join('|')"),
            "Annual 1 1 0.3 0.2 15|Hidden 0 0 0 0 0")
      << "sums in cents; a membership of a program that is gone is left out";
  EXPECT_EQ(Js(*page, "__asked.join('|')"), "programs true false|donor_list_membership_statuses.StatusType IN (1, 2)");
}

// Elements by id made on first use (a select's value is its chosen option's, else its first's),
// the route's query, and the memberships searched for and added.
const char* kProcessPage = R"JS(
var __els = {}, __query = {}, __criteria = [], __added = [];
function El(id) { this.id = id; this.value = ''; this.disabled = false; this.checked = false; this.style = {}; this.children = []; }
Object.defineProperty(El.prototype, 'textContent', {
  get: function () { return this._text || ''; }, set: function (t) { this._text = t; this.children = []; } });
El.prototype.appendChild = function (c) { this.children.push(c); };
El.prototype.focus = function () {};
El.prototype.select = function () {};
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
                 createElement: function () { return new El(''); }, addEventListener: function () {} };
function byIdValue(id, v) { document.getElementById(id).value = v; }
document.getElementById('only-donor-row').style.display = 'none';  // as the page's markup has it
window.external.Shell = { QueryString: { Item: function (n) { return __query[n]; } } };
var __manage = window.external.Modules.memberships.MembershipsManage;
__manage.GetNewMembershipsCriteria = function () { return {}; };
__manage.GetMembershipsBySearch = function (c) {
  var s = [];
  for (var k in c) s.push(k + '=' + c[k]);
  __criteria.push(s.join(' '));
  return __list([]);
};
window.external.Modules.memberships.Workflow = { Memberships: { AddMembership: function (id) { __added.push(id); } } };
window.external.Modules.donor.DonorManage.GetNewDonorCriteria = function () { return { SearchString: '', CustomWhere: '' }; };
function __chosen() {
  var d = byId('donors');
  return d.children.map(function (o) { return o.value + ' ' + o.textContent; }).join(',') + '|' + byId('add').disabled + '|' +
         byId('only-donor-row').style.display + '|' + byId('only-donor-name').textContent;
}
)JS";

// Opened from a donor's page (?donorid=), the page has that donor chosen to give a membership
// to and lists the donor's memberships, every donor's once "Only the memberships of …" is
// unticked or another donor is found; opened without one, or for a donor that is gone, nothing
// is chosen and every membership is listed.
TEST_F(MembershipPagesTest, TheProcessPageOpenedFromADonorHasTheDonorChosen) {
  const std::filesystem::path page = std::filesystem::path(BV_MSHIPS_PAGES) / "manage-memberships-process.htm";
  const std::string scripts =
      testing_support::PageScripts(page, {{"../provider/provider.js", std::filesystem::path(BV_CORE_PAGES_DIR) / "provider.js"}});
  const std::string harness = std::string(kHarness) + kProcessPage;
  auto open = [&](const std::string& query) {
    auto p = Run(harness.c_str(), scripts);
    p->ExecuteStatement(query + " init();");
    return p;
  };
  auto donor = open("__query.donorid = '3';");
  EXPECT_EQ(Js(*donor, "__chosen()"), "0 Lee, Ann|false||Only the memberships of Lee, Ann");
  EXPECT_EQ(Js(*donor, "byId('only-donor').checked + '|' + __criteria.join(';')"), "true|FKDonorId=3 MaxRows=500");
  donor->ExecuteStatement("addMembership();");
  EXPECT_EQ(Js(*donor, "__added.join(',') + '|' + byId('message').textContent"), "3|");
  donor->ExecuteStatement("__criteria = []; byId('only-donor').checked = false; list();");
  EXPECT_EQ(Js(*donor, "__criteria.join(';')"), "MaxRows=500");
  // Another donor found: the list is every donor's again, and the box goes.
  auto other = open("__query.donorid = '3';");
  other->ExecuteStatement("__criteria = []; byIdValue('donor-name', 'Ng'); findDonor();");
  EXPECT_EQ(Js(*other, "__chosen() + '|' + __criteria.join(';')"),
            "0 Lee, Ann,1 Ng, Bo|false|none|Only the memberships of Lee, Ann|MaxRows=500");

  const struct {
    const char* query;
    const char* message;
  } none[] = {{"", ""},
              {"__query.donorid = 'x';", ""},
              {"__query.donorid = '99';", "The donor you came from could not be found: find the donor by name."}};
  for (const auto& c : none) {
    auto p = open(c.query);
    EXPECT_EQ(Js(*p, "__chosen() + '|' + __criteria.join(';') + '|' + byId('message').textContent"),
              std::string("|true|none||MaxRows=500|") + c.message)
        << c.query;
  }
}

// The add dialog's page over a stand-in dialog: the opener hands it a new membership of donor
// 3; the programs it offers are those with a level (`__withLevels`) of the programs shown in the
// lists (`__shown`).
const char* kAddPage = R"JS(
var __els = {}, __withLevels = [], __shown = [];
function El(id) { this.id = id; this.value = ''; this.disabled = false; this.checked = false; this.style = {}; this.children = []; }
Object.defineProperty(El.prototype, 'textContent', {
  get: function () { return this._text || ''; }, set: function (t) { this._text = t; this.children = []; } });
El.prototype.appendChild = function (c) { this.children.push(c); };
El.prototype.focus = function () {};
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
                 createElement: function () { return new El(''); }, addEventListener: function () {} };
var __membership = { FKDonorId: 3, FromMembershipId: 0, MembershipType: 0, FKMembershipProgram: 0, FKMembershipLevel: 0,
                     FKMembershipStatus: 1, Dues: 0, DuesPaid: 0, Notes: '', IsNew: true };
window.external.Shell = { Dialog: { ClipBoard: { 'get:Value': function (n) { return n === 'MembershipInfo' ? __membership : ''; } } } };
window.external.Modules.memberships.ProgramManage.GetMembershipPrograms = function (hidden, levelsOnly) {
  __asked.push('programs ' + hidden + ' ' + levelsOnly);
  return __list(levelsOnly ? __withLevels : __shown);
};
window.external.Modules.memberships.ListManage = { GetMembershipStatuses: function () { return __list([]); } };
function __offered() {
  return byId('program').children.map(function (o) { return o.value + ' ' + o.textContent; }).join(',');
}
)JS";

// The add dialog lists the programs that have a level, as the programs' manager answers them
// with its defaults. With none, it says why no program can be chosen and where to mend that, and
// its Save is off; with one, it says nothing of the kind.
TEST_F(MembershipPagesTest, TheAddDialogSaysWhyItOffersNoProgram) {
  const std::filesystem::path page = std::filesystem::path(BV_MSHIPS_PAGES) / "dialog-new-membership2.htm";
  const std::string scripts = testing_support::PageScripts(
      page, {{"../provider/provider.js", std::filesystem::path(BV_CORE_PAGES_DIR) / "provider.js"}});
  const std::string harness = std::string(kHarness) + kAddPage;
  const struct {
    const char *withLevels, *shown, *offered, *note;
    bool saves;
  } cases[] = {
      {"[]", "[{ Id: 2, Name: 'Family' }]", "0 (no program to choose)",
       "No program has a level yet, and a membership is added at a level of its program. Give a program its levels "
       "on the Memberships page (Levels…).",
       false},
      {"[]", "[]", "0 (no program to choose)",
       "No membership program is shown in the lists yet. Add a program with its levels (or show a hidden one) on the "
       "Memberships page (Programs…).",
       false},
      {"[{ Id: 5, Name: 'Annual' }]", "[{ Id: 5, Name: 'Annual' }, { Id: 2, Name: 'Family' }]",
       "0 (choose a program),5 Annual", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered);
    auto p = Run(harness.c_str(), scripts);
    p->ExecuteStatement(std::string("__withLevels = ") + c.withLevels + "; __shown = " + c.shown + "; page.init();");
    EXPECT_EQ(Js(*p, "byId('message').textContent"), "");
    EXPECT_EQ(Js(*p, "__offered()"), c.offered);
    EXPECT_EQ(Js(*p, "byId('level').children[0].textContent"), "(choose a program first)");
    EXPECT_EQ(Js(*p, "__asked[0]"), "programs false true") << "the list as the manager's defaults give it";
    EXPECT_EQ(Js(*p, "byId('no-program').textContent"), c.note);
    EXPECT_EQ(Js(*p, "byId('no-program').style.display === 'block'"), *c.note ? "True" : "False");
    EXPECT_EQ(Js(*p, "byId('save').disabled"), c.saves ? "False" : "True");
  }
}

}  // namespace
}  // namespace memberships
