// The grant's page, headless on the script host against a stand-in page document and host (a
// grant with its award and what has been received, the donations module that records a gift and
// the actions module that keeps notes): the gift field starts with what is still to come of the
// award, also after a part of it is recorded, and a note is dated when it is written, so the
// page's list of notes and tasks shows its day.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/page_scripts.h"
#include "testing/page_test.h"

namespace grants::module {
namespace {

std::string ScriptsOf(const std::string& page) {
  return testing_support::PageScripts(
      std::filesystem::path(BV_GRANTS_PAGES) / page,
      {{"../provider/provider.js", std::filesystem::path(BV_CORE_PAGES_DIR) / "provider.js"},
       {"../provider/rows.js", std::filesystem::path(BV_CORE_PAGES_DIR) / "rows.js"},
       {"../donation/donation.js", std::filesystem::path(BV_DONATION_PAGES_DIR) / "donation.js"}});
}

// Elements by id made on first use, keeping the children appended to them; the grant is
// `__grant`; a gift saved adds its amount to what the grant has received (as the grant's figures
// then read); an action saved is kept in `__actions` and listed back as the actions module
// lists it, a note dated by its `CreatedTime`.
const char* kHarness = R"JS(
var window = this;
var __els = {}, __actions = [], __gifts = [], __denied = [], __asked = [];
var __grant = { Id: 7, Name: 'Mural project', FKDonorId: 3, awardedAmount: 5000, receivedAmount: 0, donationRecordSet: null };
function El(id) { this.id = id; this.value = ''; this.textContent = ''; this.children = []; this.style = {}; this.disabled = false; }
Object.defineProperty(El.prototype, 'innerHTML', { get: function () { return ''; }, set: function () { this.children = []; } });
El.prototype.focus = function () {};
El.prototype.select = function () {};
El.prototype.appendChild = function (c) { this.children.push(c); return c; };
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
                 createElement: function () { return new El(''); } };
function List(items) { return { Count: items.length, Item: function (i) { return items[i - 1]; } }; }
var __none = function () { return List([]); };
window.external = {
  Modules: {
    grants: { GrantsManage: { GetGrant: function () { return __grant; }, GrantHasAlertNotes: function () { return false; } },
              ListManage: { GetGrantStatuses: __none, GetFieldDonors: __none, GetFieldItems: __none } },
    Donor: { DonorManage: { GetDonor: function () { return null; } } },
    donation: { Donations: {
      GetNewDonation: function () { return { FKFund: 1, AddFund: function () {} }; },
      UpdateDonation: function (g) { __gifts.push(g); __grant.receivedAmount += Number(String(g.DonationAmount)); return true; } } },
    Actions: {
      NewActionCriteria: function () { return {}; },
      NewNote: function () { return { Assignees: { Add: function () {} }, Save: function () { __actions.push(this); } }; },
      NewTask: function () { return { Assignees: { Add: function () {} }, Save: function () { __actions.push(this); } }; },
      NewAssignee: function () { return {}; },
      GetEntityAssignmentsByEntity: function () {
        return List(__actions.map(function (a, i) {
          return { ActionId: i + 1, Group: a.Group, Title: a.Title, Completed: false,
                   PrimaryDateTime: a.Group === 'Note' ? a.CreatedTime : a.DueTime };
        }));
      } } },
  Shell: { QueryString: { Item: function (n) { return n === 'id' ? '7' : ''; } } },
  Security: { IsAllowed: function (op) { __asked.push(op); return __denied.indexOf(op) < 0; } },
  Session: { Value: function () { return ''; } } };
)JS";

class GrantPage : public testing_support::PageScriptTest {};

TEST_F(GrantPage, TheGiftFieldStartsWithWhatIsStillToComeOfTheAward) {
  struct Case {
    double awarded, received;
    const char* shown;
  };
  const Case cases[] = {
      {5000, 0, "5000.00"}, {5000, 1500, "3500.00"}, {2500.75, 1000.5, "1500.25"}, {5000, 5000, ""}, {5000, 6000, ""}, {0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.awarded) + " awarded, " + std::to_string(c.received) + " received");
    auto page = Run(kHarness, ScriptsOf("grant-details.htm"));
    page->Eval("__grant.awardedAmount = " + std::to_string(c.awarded) + "; __grant.receivedAmount = " +
               std::to_string(c.received) + "; init()");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
    EXPECT_EQ(Js(*page, "byId('giftamount').value"), c.shown);
  }
  // A part of the award recorded: the field then holds what remains, and then nothing.
  auto page = Run(kHarness, ScriptsOf("grant-details.htm"));
  page->Eval("init(); byId('giftamount').value = '1500'; addGift()");
  EXPECT_EQ(Js(*page, "__gifts.length + ' ' + byId('giftmessage').textContent"), "1 ");
  EXPECT_EQ(Js(*page, "byId('giftamount').value"), "3500.00");
  page->Eval("addGift()");
  EXPECT_EQ(Js(*page, "__gifts.length + ' ' + byId('giftamount').value"), "2 ");
}

TEST_F(GrantPage, ANoteIsDatedWhenItIsWrittenAndListedWithItsDay) {
  auto page = Run(kHarness, ScriptsOf("grant-details.htm"));
  page->Eval("init(); byId('notetitle').value = 'Called the program officer'; addAction('note')");
  EXPECT_EQ(Js(*page, "byId('notemessage').textContent"), "");
  ASSERT_EQ(Js(*page, "__actions.length"), "1");
  EXPECT_EQ(Js(*page, "__actions[0].CreatedTime instanceof Date && shortDate(__actions[0].CreatedTime) === shortDate(new Date())"),
            "True");
  // The list's row: kind, title, the day it was written, not done.
  const auto cell = [&](int i) { return Js(*page, "byId('actionrows').children[0].children[" + std::to_string(i) + "].textContent"); };
  EXPECT_EQ(cell(0), "Note");
  EXPECT_EQ(cell(1), "Called the program officer");
  EXPECT_EQ(cell(2), Js(*page, "shortDate(new Date())"));
  EXPECT_NE(cell(2), "");
}

// The edit page and the list pages check their own right (the module's routes check none): a user
// without it is told on the page, its controls are disabled and nothing is read; with it the page
// reads its grant or list.
TEST_F(GrantPage, TheEditAndListPagesCheckTheirOwnRight) {
  const struct {
    const char* page;
    const char* init;
    const char* right;
    const char* controls;  // the controls disabled without the right, by id
  } cases[] = {
      {"grant-fulledit.htm", "init()", "grants/edit", "save"},
      {"manage-data-field-grantstatus.htm", "initList('grantstatus')", "settings/customize", "add,update,remove"},
      {"manage-data-field-grantwriter.htm", "initList('grantwriter')", "settings/customize", "add,update,remove"},
  };
  const std::string refused = "Based on your current security settings, you are not authorized to open this page.";
  for (const auto& c : cases)
    for (bool allowed : {true, false}) {
      SCOPED_TRACE(std::string(c.page) + (allowed ? " allowed" : " refused"));
      auto page = Run(kHarness, ScriptsOf(c.page));
      page->Eval(std::string("var __read = 0; __grant.IsNew = false;"
                             "window.external.Modules.grants.GrantsManage.GetNewGrant = function () { __read++; return __grant; };"
                             "window.external.Modules.grants.ListManage.GetGrantStatuses = function () { __read++; return List([]); };"
                             "window.external.Modules.grants.ListManage.GetFieldDonors = function () { __read++; return List([]); };"
                             "__denied = ") + (allowed ? "[]" : std::string("['") + c.right + "']") + "; " + c.init);
      EXPECT_EQ(Js(*page, "__asked[0]"), c.right);
      const std::string message = Js(*page, "byId('message').textContent");
      EXPECT_EQ(message.rfind(refused, 0) == 0, !allowed) << message;
      EXPECT_EQ(Js(*page, "String(__read > 0)"), allowed ? "true" : "false");
      if (!allowed)
        EXPECT_EQ(Js(*page, "'" + std::string(c.controls) + "'.split(',').every(function (id) { return byId(id).disabled === true; })"),
                  "True");
    }
}

}  // namespace
}  // namespace grants::module
