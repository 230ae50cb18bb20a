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

// A gift recorded on the grant's page is receipted in full, as the gift wizard receipts one whose
// receipted amount it does not ask for: its receipt states the whole amount as eligible.
TEST_F(GrantPage, ARecordedGiftIsReceiptedInFull) {
  auto page = Run(kHarness, ScriptsOf("grant-details.htm"));
  page->Eval("window.external.Modules.donation.Donations.GetNewDonation = function () {"
             "  return { FKFund: 1, receiptedAmount: 0, AddFund: function () {} }; };"
             "init(); byId('giftamount').value = '1500'; addGift()");
  ASSERT_EQ(Js(*page, "__gifts.length + ' ' + byId('giftmessage').textContent"), "1 ");
  EXPECT_EQ(Js(*page, "String(__gifts[0].DonationAmount) + ' ' + String(__gifts[0].receiptedAmount)"), "1500.00 1500.00");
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

// Each row of the grant's gifts is a payment; its day opens the gift the payment was given on, or
// the pledge a pledge's payment belongs to, by the gift's id (payments and gifts numbered apart).
TEST_F(GrantPage, EachGiftRowOpensItsGiftOrItsPledge) {
  const char* rows = R"JS(
var __went = [];
window.external.Shell.Navigate = function (url) { __went.push(url); };
function Rows(rows) {
  var at = 0, names = Object.keys(rows[0]);
  var fields = { Count: names.length,
                 Item: function (i) { return { Name: names[i], Value: rows[at][names[i]] }; } };
  return { Fields: fields, get EOF() { return at >= rows.length; }, MoveNext: function () { at++; }, Close: function () {} };
}
__grant.donationRecordSet = Rows([
  { giftId: 5, paymentId: 31, pledge: 0, actualDate: '2026-03-02', expectedDate: '', creditamount: 250, expectedAmount: 0, PaymentReceived: -1, GiftFund: 'General', PaymentFund: '' },
  { giftId: 9, paymentId: 32, pledge: -1, actualDate: '2026-02-01', expectedDate: '2026-02-01', creditamount: 100, expectedAmount: 100, PaymentReceived: -1, GiftFund: 'Arts', PaymentFund: '' },
  { giftId: 9, paymentId: 33, pledge: true, actualDate: '', expectedDate: '2026-05-01', creditamount: 0, expectedAmount: 100, PaymentReceived: 0, GiftFund: 'Arts', PaymentFund: '' }]);
)JS";
  auto page = Run(kHarness, ScriptsOf("grant-details.htm"));
  page->Eval(std::string(rows) + "init()");
  ASSERT_EQ(Js(*page, "byId('message').textContent"), "");
  ASSERT_EQ(Js(*page, "byId('giftrows').children.length"), "3");
  const struct {
    const char* day;  // the row's day, as the page writes it
    const char* opened;
  } shown[] = {{"2026-03-02", "quorvane://donation/details-donation?id=5"},
               {"2026-02-01", "quorvane://donation/details-pledge?id=9"},
               {"2026-05-01", "quorvane://donation/details-pledge?id=9"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const std::string link = "byId('giftrows').children[" + std::to_string(i) + "].children[0].children[0]";
    EXPECT_EQ(Js(*page, link + ".textContent"), Js(*page, std::string("shortDate('") + shown[i].day + "')"));
    page->Eval("__went = []; " + link + ".onclick()");
    EXPECT_EQ(Js(*page, "__went.join(' ')"), shown[i].opened);
  }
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
      {"manage-data-field-grantstatus.htm", "initStatuses()", "settings/customize", "add"},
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

// The status list page adds and edits a status through the status dialog, and stores what the
// dialog answered through the list manager: a cancelled dialog stores nothing, a status the
// manager refuses comes back in the dialog as it was typed, and "New" (type 0) keeps its type.
// The dialogs answer in turn from `__answers` (null: cancelled); the manager from `__stored`.
TEST_F(GrantPage, TheStatusPageAddsAndEditsThroughTheStatusDialog) {
  const char* statuses = R"JS(
var __list = [{ Id: 1, Value: 'New', Description: '', Visible: true, ItemType: 0 },
              { Id: 4, Value: 'Approved', Description: 'Yes', Visible: true, ItemType: 3 }];
var __answers = [], __stored = [], __refuse = 0, __shown = [];
var __lists = window.external.Modules.grants.ListManage;
// Each read is a fresh copy of the stored rows, as the manager reads the table again.
__lists.GetGrantStatuses = function () { return List(__list.map(function (i) { return JSON.parse(JSON.stringify(i)); })); };
__lists.GetNewFieldItem = function (key) { return { Id: 0, Value: '', Description: '', Visible: false, ItemType: 0, key: key }; };
__lists.UpdateGrantStatus = function (i) {
  __stored.push([i.Id, i.Value, i.Description, i.Visible, i.ItemType, i.Order].join('|'));
  return __refuse-- > 0 ? false : true;
};
window.external.Modules.grants.Dialogs = { NewDialog: function (key) {
  var d = { key: key };
  d.Create = function () {
    __shown.push([d.key, d.Value, d.Description, d.Visible, d.StatusType, d.EditId, d.Action, d.FieldItems.Count].join('|'));
    var a = __answers.shift();
    if (!a) return false;
    d.Value = a[0]; d.Description = a[1]; d.Visible = a[2]; d.StatusType = a[3];
    return true;
  };
  return d;
} };
)JS";
  const struct {
    const char* name;
    const char* play;
    const char* shown;   // the dialogs opened, as they were handed their inputs
    const char* stored;  // the saves asked of the list manager
  } cases[] = {
      {"a new status", "__answers = [['Site visit', 'Seen', true, 2]]; addStatus()",
       "editgrantstatus|||true|1|0|add|2", "0|Site visit|Seen|true|2|3"},
      {"a new status cancelled", "addStatus()", "editgrantstatus|||true|1|0|add|2", ""},
      {"refused, then mended", "__refuse = 1; __answers = [['Approved', '', true, 3], ['Approved twice', '', true, 3]]; addStatus()",
       "editgrantstatus|||true|1|0|add|2,editgrantstatus|Approved||true|3|0|add|2",
       "0|Approved||true|3|3,0|Approved twice||true|3|3"},
      {"refused, then cancelled", "__refuse = 1; __answers = [['Approved', '', false, 4]]; addStatus()",
       "editgrantstatus|||true|1|0|add|2,editgrantstatus|Approved||false|4|0|add|2", "0|Approved||false|4|3"},
      {"New edited", "__answers = [['New request', '', true, 0]]; editStatus(prop(entries, 'Item', 1))",
       "editgrantstatus|New||true|0|1|edit|2", "1|New request||true|0|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = Run(kHarness, ScriptsOf("manage-data-field-grantstatus.htm"));
    page->Eval(std::string(statuses) + "initStatuses(); " + c.play);
    EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
    EXPECT_EQ(Js(*page, "__shown.join(',')"), c.shown);
    EXPECT_EQ(Js(*page, "__stored.join(',')"), c.stored);
    // The list as read again after the dialog: both rows, each with its type's name.
    EXPECT_EQ(Js(*page, "byId('rows').children.map(function (r) { return r.children[0].textContent + '/' + r.children[1].textContent; }).join(',')"),
              "New/New,Approved/Approved");
  }
}

// The status dialog's page refuses a status without a name and one named as another entry of the
// list (in any case, the list manager's words), keeps the edited entry's own name, and hands
// back the type it was given, "New" (0) among them.
TEST_F(GrantPage, TheStatusDialogRefusesNoNameAndAnotherStatussName) {
  const char* dialog = R"JS(
var __clip = { fielditems: List([{ Id: 1, Value: 'New' }, { Id: 4, Value: 'Approved' }]), visible: true }, __closed = null;
window.external.Shell.Dialog = { ClipBoard: { 'get:Value': function (n) { return __clip[n]; },
                                              'put:Value': function (n, v) { __clip[n] = v; } },
                                 Close: function () { __closed = this.ReturnValue; } };
)JS";
  const struct {
    const char* handed;  // clipboard values before the page loads
    const char* typed;
    const char* message;
    const char* answered;  // what the page handed back when it closed, "" when it stayed open
  } cases[] = {
      {"", "  ", "Type the name of the status.", ""},
      {"", " approved ", "Item 'approved' - There was an error saving this item because a duplicate name was found.", ""},
      {"__clip.editid = 4; __clip.value = 'Approved'; __clip.statustype = 3;", "Approved", "", "Approved|3|true"},
      {"__clip.editid = 1; __clip.value = 'New'; __clip.statustype = 0;", "New", "", "New|0|true"},
      {"", "Site visit", "", "Site visit|1|true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto page = Run(kHarness, ScriptsOf("dialog-edit-grant-status.htm"));
    page->Eval(std::string(dialog) + c.handed + " init(); byId('value').value = '" + c.typed + "'; saveStatus()");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), c.message);
    EXPECT_EQ(Js(*page, "__closed === true ? [__clip.value, __clip.statustype, __clip.visible].join('|') : ''"), c.answered);
  }
}

// Saving a grant from its edit page: a response dated before the submission is refused with a
// message, the cursor on the response, and nothing is written into the grant or saved; the same
// day, a later one, or either date left out goes on to the grants' own checks and the save. An
// award above the amount asked for is the funder's to give and is saved.
TEST_F(GrantPage, AResponseBeforeTheSubmissionIsRefusedOnTheEditPagesSave) {
  const char* edit = R"JS(
var __saves = 0, __went = [], __focused = '';
El.prototype.focus = function () { __focused = this.id; };
__grant.IsNew = false; __grant.responseDate = 'kept'; __grant.requestedAmount = 0;
window.external.Modules.grants.GrantsManage.UpdateGrant = function () { __saves++; return true; };
window.external.Modules.Provider = { Codes: { GetList: __none } };
window.external.Shell.QueryString.Item = function (n) { return n === 'id' ? '7' : n === 'action' ? 'edit' : ''; };
window.external.Shell.Navigate = function (url) { __went.push(url); };
window.external.Shell.LastError = { Code: 0 };
)JS";
  const std::string refused =
      "The response date is before the submitted date: a grant is answered on or after the day it was submitted.";
  const struct {
    const char* submitted;
    const char* response;
    const char* requested;
    const char* awarded;
    bool saved;
  } cases[] = {
      {"2026-03-10", "2026-03-09", "5000", "", false},
      {"2026-03-10", "2025-12-31", "5000", "4000", false},
      {"2026-03-10", "2026-03-10", "5000", "5000", true},
      {"2026-03-10", "2026-04-02", "5000", "4000", true},
      {"", "2026-03-09", "5000", "", true},
      {"2026-03-10", "", "5000", "", true},
      {"2026-03-10", "2026-04-02", "5000", "6500", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.submitted) + " submitted, " + c.response + " answered, " + c.awarded + " awarded");
    auto page = Run(kHarness, ScriptsOf("grant-fulledit.htm"));
    page->Eval(std::string(edit) + "init(); byId('name').value = 'Mural project'; byId('submitted').value = '" +
               c.submitted + "'; byId('response').value = '" + c.response + "'; byId('requested').value = '" +
               c.requested + "'; byId('awarded').value = '" + c.awarded + "'; __focused = ''; saveGrant();");
    EXPECT_EQ(Js(*page, "__saves"), c.saved ? "1" : "0");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), c.saved ? "" : refused);
    if (c.saved) {
      EXPECT_EQ(Js(*page, "__went.join(' ')"), "quorvane://grants/grant-details?id=7");
      if (*c.awarded) {
        EXPECT_EQ(Js(*page, "String(Number(String(__grant.awardedAmount)))"), c.awarded);
      }
    } else {
      EXPECT_EQ(Js(*page, "__focused"), "response");
      EXPECT_EQ(Js(*page, "__grant.responseDate"), "kept") << "a refused save wrote into the grant";
      EXPECT_EQ(Js(*page, "__went.length"), "0");
    }
  }
}

}  // namespace
}  // namespace grants::module
