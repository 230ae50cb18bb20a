// The recurring profile's page, headless: Edit and Delete follow the user's rights, Edit opens
// the profile's dialog and a confirmed edit shows the profile as stored now, a confirmed delete
// goes to the donor's gifts, the customise dialog works on the session's settings and the
// sections follow them (on the gift's and the pledge's pages too); the profile's dialog says why
// a profile gone meanwhile cannot be edited.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "page_scripts.h"
#include "script/ScriptControl.h"

namespace donations::module {
namespace {

// Elements by id, made on first use; the program: the profile 7 of donor 12 (`__gone` deletes
// it), the rights held (`__rights`), the session's settings, the dialog's clipboard, and
// dialogs that record their inputs and answer `__answer` (`__onCreate` runs first, as the
// dialog's page would).
const char* kHarness = R"JS(
var __els = {}, __rights = {}, __session = {}, __dialogs = [], __went = [], __reads = 0, __gone = false,
    __answer = true, __onCreate = null, __profiles = {}, __clip = {};
function Ref(v) { this.value = v; }
function El(id) { this.id = id; this.value = ''; this.disabled = false; this.title = ''; this.style = {}; this.children = []; }
Object.defineProperty(El.prototype, 'textContent', {
  get: function () { return this._text !== undefined ? this._text : this.children.map(function (c) { return c.textContent; }).join(''); },
  set: function (t) { this._text = t; this.children = []; } });
Object.defineProperty(El.prototype, 'innerHTML', { set: function () { this._text = undefined; this.children = []; } });
El.prototype.appendChild = function (c) { this._text = undefined; this.children.push(c); if (c.id) __els[c.id] = c; };
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
                 createElement: function () { return new El(''); }, addEventListener: function () {} };
function profile7() {
  return { id: 7, Name: 'Weekly gift', FKDonorId: 12, FrequencyText: 'Weekly', Amount: 25, StatusText: 'Active',
           StartDate: '2027-01-04', EndDate: 0, CurrentPeriodStart: '2027-01-04', CurrentPeriodEnd: '2027-01-10',
           CurrentPeriodExpected: 25, CurrentPeriodReceived: 0, CurrentPeriodOutstanding: 25, FirstPaymentDate: 0,
           LastPaymentDate: 0, TotalReceived: 0, hasDonations: false, FKPaymentType: 1, FKFund: 1, FKCampaign: 1,
           FKAppeal: 1, FKHonorarium: 0, DirectedPurpose: '', CreditAccountNumber: '4111111111111111' };
}
__profiles[7] = profile7();
function __dialog(key) {
  return { key: key, Create: function () { __dialogs.push(this); if (__onCreate) __onCreate(this); return __answer; } };
}
var window = { external: {
  Provider: { Utils: { FormatDate: function (v, picture) { return picture === 'Currency' ? '$1,234,567.89' : '11/22/2033'; } } },
  Shell: { QueryString: { Item: function (name) { return name === 'id' ? '7' : null; } },
           Dialog: { ClipBoard: { 'get:Value': function (name) { return __clip[name]; }, 'put:Value': function (name, v) { __clip[name] = v; } } },
           Navigate: function (url) { __went.push(url); }, Trace: function () {} },
  Security: { IsAllowed: function (op) { return __rights[op] === true; } },
  Session: { Value: function (name) { return __session[name]; }, 'put:Value': function (name, v) { __session[name] = v; } },
  CreateObject: function (name) { throw new Error(name + ' is not installed'); },
  Modules: { donation: {
    Donations: { GetRecurringProfile: function (id) { __reads++; return __gone ? null : __profiles[id] || null; },
                 IsValidRecurringProfileAction: function (id, action, message, found) {
                   if (!__gone) { found.value = __profiles[id]; return true; }
                   message.value = 'The recurring profile no longer exists.</br></br>The request to Edit the recurring profile is no longer valid.';
                   return false; } },
    Dialogs: { NewDialog: __dialog },
    Accounting: { GetFund: function () { return { Name: 'General Fund' }; } },
    AttributeManage: { GetPaymentTypes: function () { throw new Error('no payment types'); } } } } } };
function shown(id) { return byId('field-' + id).textContent; }
)JS";

class ProfilePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page->SetLanguage("JavaScript");
    page->AddCode(kHarness);
    page->AddCode(ScriptsOf("details-donation-recurring-profile.htm"));
  }
  std::string Js(const std::string& expression) { return page->Eval(expression).ToDisplayString(); }
  void Run(const std::string& statements) { page->ExecuteStatement(statements); }
  com::ComPtr<script::ScriptControl> page = com::MakeObject<script::ScriptControl>();
};

TEST_F(ProfilePageTest, EditAndDeleteAreDisabledWithoutTheirRights) {
  struct Case {
    const char* rights;
    const char* state;  // Edit disabled, its title | Delete disabled, its title
  };
  const Case cases[] = {
      {"{ 'recurring/edit': true, 'recurring/delete': true }", "false,|false,"},
      {"{ 'recurring/edit': true }", "false,|true,Needs the right \"Delete recurring profiles\""},
      {"{ 'recurring/delete': true }", "true,Needs the right \"Add and edit recurring profiles\"|false,"},
      {"{}", "true,Needs the right \"Add and edit recurring profiles\"|true,Needs the right \"Delete recurring profiles\""},
  };
  for (const Case& c : cases) {
    Run(std::string("__rights = ") + c.rights + "; init();");
    EXPECT_EQ(Js("[byId('edit').disabled, byId('edit').title].join() + '|' + [byId('delete').disabled, byId('delete').title].join()"),
              c.state)
        << c.rights;
  }
  // A program that cannot say holds the rights back.
  Run("window.external.Security = { IsAllowed: function () { throw new Error('no security'); } }; init();");
  EXPECT_EQ(Js("byId('edit').disabled + ' ' + byId('delete').disabled"), "true true");
}

TEST_F(ProfilePageTest, AProfileThatIsGoneIsSaidAndOffersNoEditOrDelete) {
  Run("__rights = { 'recurring/edit': true, 'recurring/delete': true }; __gone = true; init();");
  EXPECT_EQ(Js("byId('message').textContent"), "The recurring profile no longer exists.");
  EXPECT_EQ(Js("byId('edit').disabled + ' ' + byId('delete').disabled + ' ' + byId('edit').title"), "true true ");
  Run("editProfile(); deleteProfile();");
  EXPECT_EQ(Js("__dialogs.length"), "0");
}

TEST_F(ProfilePageTest, TheProfilesFieldsAreShownTheCardByItsLastFourDigits) {
  Run("init();");
  EXPECT_EQ(Js("[byId('heading').textContent, shown('frequency'), shown('amount'), shown('lastday'), shown('periodends'),"
               " shown('fund'), shown('card')].join('|')"),
            "Weekly gift|Weekly|$25.00|No end|1/10/2027|General Fund|************1111");
  EXPECT_EQ(Js("String('field-paymenttype' in __els || 'field-inhonorof' in __els)"), "false") << "what is not set is left out";
  EXPECT_EQ(Js("byId('nogifts').style.display"), "block");
}

// Edit opens the profile's dialog to edit (action 2) the profile of its donor; once it is
// confirmed the page reads the profile again and shows it as stored; a cancel reads nothing.
TEST_F(ProfilePageTest, EditOpensTheProfilesDialogAndAConfirmedEditIsShown) {
  Run("__rights = { 'recurring/edit': true }; init();"
      "__onCreate = function () { var p = profile7(); p.Amount = 60; p.FrequencyText = 'Quarterly'; __profiles[7] = p; };"
      "__reads = 0; editProfile();");
  EXPECT_EQ(Js("var d = __dialogs[0]; [d.key, d.Action, d.RecurringId, d.RecurringDonorId, d.Title, d.Heading].join('|')"),
            "editrecurringprofile|2|7|12|Edit Recurring Profile|Edit Weekly gift");
  EXPECT_EQ(Js("__reads + ' ' + shown('amount') + ' ' + shown('frequency')"), "1 $60.00 Quarterly");
  EXPECT_EQ(Js("byId('summary').children.length"), "10") << "the fields are shown once, not added to the old ones";

  Run("__answer = false; __reads = 0; editProfile();");
  EXPECT_EQ(Js("__dialogs.length + ' ' + __reads"), "2 0");
}

// Delete hands its dialog the profile and what becomes of its donations; once the dialog has
// deleted it the page goes to the donor's gifts; a cancel stays.
TEST_F(ProfilePageTest, AConfirmedDeleteGoesToTheDonorsGifts) {
  Run("__rights = { 'recurring/delete': true }; init(); __answer = false; deleteProfile();");
  EXPECT_EQ(Js("var d = __dialogs[0]; [d.key, d.RecurringId, d.Title, d.Heading].join('|')"),
            "deleterecurringprofile|7|Delete Recurring Profile|Delete this recurring profile?");
  EXPECT_EQ(Js("__dialogs[0].Description"),
            "The donations made under this profile stay with the donor, under no profile, unless you delete them with it.");
  EXPECT_EQ(Js("__went.length"), "0");
  Run("__answer = true; __onCreate = function () { __gone = true; }; deleteProfile();");
  EXPECT_EQ(Js("__went.join()"), "quorvane://donation/donation-view?donorid=12");
}

// The customise dialog edits the session's settings in place; the sections it unticks go, an
// unset one shows, and a later visit shows them as they were left.
TEST_F(ProfilePageTest, TheSectionsFollowTheSettingsTheCustomiseDialogLeaves) {
  Run("__session['show-payment'] = false; init();");
  auto sections = [&] {
    return Js("['summary', 'period', 'history', 'payment'].map(function (s) { return byId('section-' + s).style.display || 'shown'; }).join()");
  };
  EXPECT_EQ(sections(), "shown,shown,shown,none");
  Run("__onCreate = function (d) { d.Settings['put:Value']('show-history', false); d.Settings['put:Value']('show-payment', true); };"
      "customize();");
  EXPECT_EQ(Js("var d = __dialogs[0]; [d.key, d.Settings === window.external.Session, d.Title].join('|')"),
            "customizerecurringprofiledetails|true|Customize Recurring Profile Details");
  EXPECT_EQ(sections(), "shown,shown,none,shown");
  Run("init();");
  EXPECT_EQ(sections(), "shown,shown,none,shown");
}

// The gift's and the pledge's pages hide the sections their customise dialog unticks in the
// session's settings, each opening the dialog under its own key with the page's settings key.
TEST(DetailsPages, TheSectionsFollowTheSettingsTheCustomiseDialogLeaves) {
  struct Case {
    const char* page;
    const char* dialog;  // key|settings key|the session's own|title
    const char* sections;  // the page's sections, the first unticked in the dialog, the last before it opens
  };
  const Case cases[] = {
      {"details-donation.htm", "customizedonationdetails|donationdetails|true|Customize Donation Details",
       "['summary', 'acknowledgement', 'details']"},
      {"details-pledge.htm", "customizepledgedetails|pledgedetails|true|Customize Pledge Details", "['payments', 'summary']"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    auto page = com::MakeObject<script::ScriptControl>();
    page->SetLanguage("JavaScript");
    page->AddCode(kHarness);
    page->AddCode(ScriptsOf(c.page));
    page->ExecuteStatement(std::string("var __names = ") + c.sections + ";");
    auto sections = [&] {
      return page->Eval("__names.map(function (s) { return byId('section-' + s).style.display || 'shown'; }).join()")
          .ToDisplayString();
    };
    page->ExecuteStatement("__session['show-' + __names[__names.length - 1]] = false; showSections(kSections);");
    EXPECT_EQ(page->Eval("String(kSections.join() === __names.join())").ToDisplayString(), "true");
    const std::string before = sections();
    EXPECT_EQ(before.substr(before.rfind(',') + 1), "none");
    EXPECT_EQ(before.substr(0, before.find(',')), "shown");
    page->ExecuteStatement(
        "__onCreate = function (d) { d.Settings['put:Value']('show-' + __names[0], false);"
        " d.Settings['put:Value']('show-' + __names[__names.length - 1], true); }; customize();");
    EXPECT_EQ(page->Eval("var d = __dialogs[0]; [d.key, d.SettingsKey, d.Settings === window.external.Session, d.Title].join('|')")
                  .ToDisplayString(),
              c.dialog);
    const std::string after = sections();
    EXPECT_EQ(after.substr(0, after.find(',')), "none");
    EXPECT_EQ(after.substr(after.rfind(',') + 1), "shown");
  }
}

// The customise dialog of the gift's and the pledge's pages offers the sections of the page its
// settings key names, ticked as the caller's settings hold them, and leaves the ticks there.
TEST(DetailsPages, TheCustomiseDialogOffersThePagesOwnSections) {
  const std::pair<const char*, const char*> cases[] = {
      {"donationdetails", "Donation details|show-summary,show-acknowledgement,show-details|true,false,true"},
      {"pledgedetails", "Pledge details|show-payments,show-summary|true,true"},
  };
  for (const auto& [key, shown] : cases) {
    SCOPED_TRACE(key);
    auto dialog = com::MakeObject<script::ScriptControl>();
    dialog->SetLanguage("JavaScript");
    dialog->AddCode(kHarness);
    dialog->AddCode(ScriptsOf("../../dialogs/pages/dialog-customize-donation-details.htm"));
    dialog->ExecuteStatement(
        "document.createElement = function () { var e = new El(''); e.dataset = {}; return e; };"
        "document.createTextNode = function (t) { var e = new El(''); e.textContent = t; return e; };"
        "window.external.Shell.Dialog.Close = function () {};"
        "El.prototype.querySelectorAll = function () { var out = [];"
        " (function walk(e) { e.children.forEach(function (c) { if (c.type === 'checkbox') out.push(c); walk(c); }); })(this);"
        " return out; };"
        "__session['show-acknowledgement'] = false;"
        "__clip = { settingskey: '" + std::string(key) + "', settings: window.external.Session }; init();");
    const std::string boxes =
        "byId('sections').children.map(function (label) { return label.children[0]; })";
    EXPECT_EQ(dialog->Eval("byId('which').textContent + '|' + " + boxes + ".map(function (b) { return b.id; }).join() + '|' + " +
                           boxes + ".map(function (b) { return b.checked; }).join()")
                  .ToDisplayString(),
              shown);
    dialog->ExecuteStatement(boxes + "[0].checked = false; ok();");
    EXPECT_EQ(dialog->Eval("String(__session[" + boxes + "[0].id])").ToDisplayString(), "false");
  }
}

// The profile's dialog opened on a profile deleted meanwhile says so, the gift manager's
// reason line by line, and offers no OK.
TEST(ProfileDialogPage, AProfileGoneMeanwhileIsSaidLineByLine) {
  auto dialog = com::MakeObject<script::ScriptControl>();
  dialog->SetLanguage("JavaScript");
  dialog->AddCode(kHarness);
  dialog->AddCode(ScriptsOf("../../recurring/pages/dialog-edit-donation-recurring-profile.htm"));
  dialog->ExecuteStatement("__gone = true; __clip = { action: 2, recurringid: 7, recurringdonorid: 12 }; init();");
  EXPECT_EQ(dialog->Eval("byId('message').textContent").ToDisplayString(),
            "The recurring profile no longer exists.\n\nThe request to Edit the recurring profile is no longer valid.");
  EXPECT_EQ(dialog->Eval("String(byId('ok').disabled)").ToDisplayString(), "true");
}

}  // namespace
}  // namespace donations::module
