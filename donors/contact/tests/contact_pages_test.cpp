// The dialog pages, headless: every page's scripts compile with the scripts it includes, name the
// clipboard values its controller hands over and reads back, and define what the module calls;
// a few pages run against a small stand-in DOM and host to show their answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "com/late.h"
#include "script/ScriptControl.h"
#include "testing/page_test.h"

namespace donors::contact {
namespace {

// Reads the whole file as one string. A file that can't be opened yields an empty string and no
// error, so ScriptsOf on a wrong page name returns no code at all.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::filesystem::path kPages = BV_CONTACT_PAGES_DIR;
const std::filesystem::path kCorePages = BV_CORE_PAGES_DIR;
// ScriptsOf looks here last, for an included script that isn't in the contact pages' own folder.
const std::filesystem::path kDonorsLibPages = BV_DONORS_LIB_PAGES_DIR;  // the donor library's page helpers

// The page's own scripts and the ones it includes, in page order.
std::string ScriptsOf(const std::string& page) {
  // Joins the scripts in the order of their tags, because a later script may use what an earlier
  // one defines, such as the helpers of an included file.
  const std::string html = ReadFile(kPages / page);
  std::string code;
  // Group 1 is the src path and group 2 the inline body. The body uses [\s\S] since a dot doesn't
  // match line breaks, and the lazy *? stops at the first closing tag, so two scripts on a page
  // stay two matches. A script tag with another attribute, or with src not directly after the tag
  // name, isn't matched.
  static const std::regex script(R"re(<script(?: src="([^"]+)")?>([\s\S]*?)</script>)re");
  for (std::sregex_iterator it(html.begin(), html.end(), script), end; it != end; ++it) {
    // A group that took no part in the match converts to an empty string, which is how an inline
    // script is told from an included one.
    const std::string src = (*it)[1];
    // An included file is looked up in this order: the provider script by its exact relative path,
    // then the page's own folder, then the donor library. The newline after each piece keeps a
    // line comment at the end of one script from swallowing the start of the next.
    if (src.empty())
      code += (*it)[2].str() + "\n";
    else if (src == "../provider/provider.js")
      code += ReadFile(kCorePages / "provider.js") + "\n";
    else if (!std::filesystem::exists(kPages / src))
      code += ReadFile(kDonorsLibPages / src) + "\n";
    else
      code += ReadFile(kPages / src) + "\n";
  }
  return code;
}

// A stand-in for the page's document and the host: elements by id with values, a clipboard, the
// answer the page closed with, and the donors module's role list and VaredIdadid events.
const char* kHarness = R"JS(
var __clip = {}, __answer = 'open', __els = {};
function Ref(v) { this.value = v; }
function El(id) { this.id = id; this.value = ''; this.textContent = ''; this.checked = false; this.style = {};
  this.options = []; this.selectedIndex = -1; this.dataset = {}; this.children = []; }
El.prototype.appendChild = function (c) {
  this.children.push(c);
  if (c.tag === 'option') { this.options.push(c); if (c.selected || this.selectedIndex < 0) this.selectedIndex = this.options.length - 1; }
  return c;
};
El.prototype.focus = function () {};
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
  createElement: function (t) { var e = new El(); e.tag = t; return e; },
  createTextNode: function (t) { return { text: t }; }, querySelectorAll: function () { return []; } };
function __list(items) { return { Count: items.length, Item: function (i) { return items[i - 1]; } }; }
var window = { external: {
  Shell: { Dialog: { ClipBoard: { Value: function (n) { return __clip[n]; }, 'get:Value': function (n) { return __clip[n]; }, 'put:Value': function (n, v) { __clip[n] = v; } },
                     set ReturnValue(v) { __answer = v; }, Close: function () {} } },
  Modules: { donor: {
    AttributeManage: { GetRoles: function () { return __list([{ id: 3, Name: 'Household', Default: true },
                                                              { id: 7, Name: 'Household Member', Default: true },
                                                              { id: 9, Name: 'Child', Default: false }]); } },
    ViravOdirerEziviz: { GetVaredIdadidEvent: function (id) { return id === 4 ? { Name: 'Walk' } : null; } } } } } };
)JS";

class PagesTest : public testing_support::PageScriptTest {
 protected:
  // The harness goes in ahead of the page's code, so top-level page code already finds document
  // and window. Its getElementById makes an element on first use and returns the same one
  // afterwards, so a test can set or read a field by id without parsing the page's HTML, but a
  // misspelt id gives a blank element and no error.
  static com::ComPtr<script::ScriptControl> Load(const std::string& page) { return Run(kHarness, ScriptsOf(page)); }
};

TEST_F(PagesTest, EveryPageCompilesAndNamesItsClipboardValues) {
  // Each row holds the page, the functions it must define and the clipboard names it must mention.
  // Names that differ only in case are separate entries: the associate page is handed
  // benivoeventid and answers in BenivoEventId, and keys of the harness's clipboard object are
  // case-sensitive.
  const testing_support::PageCase cases[] = {
      {"dialog-update-mailing-addresses-error.htm", {"init"}, {"errorMessage"}},
      {"dialog-update-mailing-addresses.htm", {"SetProgress"}, {}},
      {"dialog-getdonor1.htm", {"init", "search", "ok"}, {"allow-new", "show-all", "donor-id", "donor-name", "donor-entitytype"}},
      {"dialog-getdonor2.htm", {"init", "ok"}, {"todonor", "donor-id", "donor-name"}},
      {"dialog-add-relationship1.htm", {"init", "ok", "search", "newDonor"},
       {"donorid", "reldonorid", "RelList", "addrelateddonor"}},
      {"dialog-relationship-details.htm", {"init", "ok"}, {"action", "trueindex", "RelList", "donorId", "RelDonorId"}},
      {"dialog-householdmember-details.htm", {"init", "ok"},
       {"membername", "memberroleid", "MemberRoleId", "copyaddress", "copyphone", "copyemail", "action"}},
      {"dialog-new-members.htm", {"init", "ok"}, {"donorid", "donorname"}},
      {"dialog-edit-relationshiprole.htm", {"init", "ok", "attach"}, {"Role", "List", "tempNotifyList", "attachdonor"}},
      {"dialog-frontstream-edit-registration.htm", {"init", "ok"}, {"registration"}},
      {"dialog-frontstream-associate-event.htm", {"init", "ok"}, {"frontstreameventid", "benivoeventid", "BenivoEventId"}},
      {"dialog-frontstream-view-team.htm", {"init"}, {"frontstreamteamid"}},
      {"dialog-frontstream-view-event.htm", {"init"}, {"frontstreameventid"}},
  };
  ExpectEveryPage(kPages, cases, '\'', Load, ScriptsOf);
}

TEST_F(PagesTest, TheHouseholdMemberPageAnswersTheRoleAndTheCopies) {
  auto page = Load("dialog-householdmember-details.htm");
  // Replaces the whole clipboard before init runs, so the page sees these three values and nothing
  // else. Setting it after init would come too late for the checkboxes.
  page->ExecuteStatement("__clip = { action: 'add', membername: 'Ann', copyphone: true }; init();");
  // One option for each of the three roles the harness's GetRoles returns.
  EXPECT_EQ(Js(*page, "document.getElementById('role').options.length"), "3");
  // A boolean result is shown as "True", while a boolean joined to a string inside the script
  // reads "true"; that is why the expected texts below differ in case.
  EXPECT_EQ(Js(*page, "document.getElementById('copyphone').checked"), "True");
  // The default member role is chosen, not the household's own.
  page->ExecuteStatement("document.getElementById('copyaddress').checked = true; ok();");
  // Roles 3 and 7 are both marked Default and 3 comes first. The harness's select rests on its
  // first option unless a later one is appended as selected, so 7 shows that the page picked the
  // member role itself.
  EXPECT_EQ(Js(*page, "__clip.MemberRoleId"), "7");
  // Three sources in one check: the address box was ticked by the test, the phone box came ticked
  // from the clipboard, and the email box was touched by neither, so it must answer false and not
  // undefined.
  EXPECT_EQ(Js(*page, "__clip.copyaddress + '/' + __clip.copyphone + '/' + __clip.copyemail"), "true/true/false");
  EXPECT_EQ(Js(*page, "__answer"), "True");
}

// Each new member of a household is saved with its display name, salutations and addressees,
// made by the donor manager from the member's names, and linked to the household.
TEST_F(PagesTest, EachNewHouseholdMemberIsNamedAndGreetedByItsNames) {
  auto page = Load("dialog-new-members.htm");
  // Three rows are offered and the middle one is blank, so two donors are expected. UpdateDonor
  // hands out the id, 20 for the first and 21 for the second, so a donor has no id until it is
  // saved. The name functions return different shapes, "Lee, Ann", "Ann Lee" and "Ann", to show
  // which function filled which field.
  page->ExecuteStatement(R"JS(
    var __saved = [], __linked = [];
    function __row(first, last) { return { querySelector: function (s) { return { value: s === '.first' ? first : last }; } }; }
    document.querySelectorAll = function () { return [__row('Ann', 'Lee'), __row('', ''), __row('Bo', 'Lee')]; };
    var __named = function (f, d, t, fn, mn, ln) { return fn + ' ' + ln; };
    window.external.Modules.donor.DonorManage = {
      GetNewDonor: function () { return {}; }, UpdateDonor: function (d) { d.id = 20 + __saved.length; __saved.push(d); },
      'call:GetDisplayName': function (f, d, t, fn, mn, ln) { return ln + ', ' + fn; },
      'call:GetFormalSalutation': __named, 'call:GetInformalSalutation': function (f, d, t, fn) { return fn; },
      'call:GetFormalAddressee': __named, 'call:GetInformalAddressee': __named };
    window.external.Modules.donor.Relationship = { GetNewRelationship: function () { return {}; },
      InsertRelationship: function (r) { __linked.push(r.DonorId + '>' + r.RelDonorId); } };
    __clip = { donorid: 9, donorname: 'The Lees' };
    init(); ok();
  )JS");
  // An empty message means that ok() met no problem it wanted to tell the user.
  EXPECT_EQ(Js(*page, "document.getElementById('message').textContent"), "");
  // For the first row, Display is last name, comma, first name; the informal salutation is the
  // first name alone; the other three are first and last name. Swapping two of the calls would
  // change the text.
  EXPECT_EQ(Js(*page, "__saved.map(function (d) { return [d.Display, d.SalutationFormal, d.SalutationInformal, "
                      "d.AddresseeFormal, d.AddresseeInformal].join('|'); }).join(' / ')"),
            "Lee, Ann|Ann Lee|Ann|Ann Lee|Ann Lee / Lee, Bo|Bo Lee|Bo|Bo Lee|Bo Lee");
  // The new member is DonorId and the household, 9, is RelDonorId. The ids 20 and 21 can appear
  // here just because each donor is saved before its relationship is inserted.
  EXPECT_EQ(Js(*page, "__linked.join()"), "20>9,21>9");
  EXPECT_EQ(Js(*page, "__answer"), "True");
}

TEST_F(PagesTest, TheAssociatePageTakesOnlyANumber) {
  auto page = Load("dialog-frontstream-associate-event.htm");
  // Event 4 is the one id for which the harness returns an event, so the name shown below must
  // come from looking up frontstreameventid and not benivoeventid.
  page->ExecuteStatement("__clip = { frontstreameventid: 4, benivoeventid: 2 }; init();");
  EXPECT_EQ(Js(*page, "document.getElementById('name').textContent"), "Walk");
  page->ExecuteStatement("document.getElementById('event').value = 'x1'; ok();");
  // The answer keeps its starting value, 'open', as long as the page sets no ReturnValue: the
  // refused input left the dialog open, with a message for the user.
  EXPECT_EQ(Js(*page, "__answer"), "open");
  EXPECT_NE(Js(*page, "document.getElementById('message').textContent"), "");
  // The same page goes on after the refusal, so a wrong entry can be corrected in place. The
  // blanks around the number are dropped before it is stored.
  page->ExecuteStatement("document.getElementById('event').value = ' 12 '; ok();");
  EXPECT_EQ(Js(*page, "__clip.BenivoEventId"), "12");
  EXPECT_EQ(Js(*page, "__answer"), "True");
}

TEST_F(PagesTest, TheLockPageShowsTheComputersAsText) {
  auto page = Load("dialog-update-mailing-addresses-error.htm");
  // The message splits at its two breaks into "All users must exit.", an empty line and
  // "<b>PC-1</b>". With a break element between neighbours that makes children 0 to 4.
  page->ExecuteStatement("__clip = { errorMessage: 'All users must exit.<br><br><b>PC-1</b>' }; init();");
  EXPECT_EQ(Js(*page, "document.getElementById('text').children.length"), "5");  // 3 lines, 2 breaks
  // Child 4 is the third line. In the harness text is set by createTextNode and not by
  // createElement, so finding the tags in it shows they were added as plain characters and not as
  // markup.
  EXPECT_EQ(Js(*page, "document.getElementById('text').children[4].text"), "<b>PC-1</b>");
  // The argument of closeDialog becomes the dialog's return value.
  page->ExecuteStatement("closeDialog(true)");
  EXPECT_EQ(Js(*page, "__answer"), "True");
}

}  // namespace
}  // namespace donors::contact
