// The group and field-value pages, headless on the script host: on OK each writes the entry into
// the list its caller handed over (a new one made by the donor module and added at the end, or
// the one at "index" changed), places it at "position", leaves its answers on the clipboard and
// confirms; a taken or empty name is refused with the list as it was; without a list the page
// only answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "testing/page_scripts.h"
#include "testing/page_test.h"

namespace donors::testing {
namespace {

const std::filesystem::path kPages = DONOR_DIALOG_PAGES;

// A stand-in for the page's document and the host: elements by id, the dialog's clipboard and
// answer, lists of entries (Count, Item, Add, as the program's collections), and the donor
// module's group and list managers, which make new entries.
const char* kHarness = R"JS(
var __clip = {}, __answer = 'open', __els = {}, __made = [], __executed = [];
function El(id) { this.id = id; this.value = ''; this.textContent = ''; this.checked = false; this.disabled = false;
  this.style = {}; }
El.prototype.focus = function () {};
El.prototype.select = function () {};
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
  addEventListener: function () {} };
function __list(items) {
  return { items: items, get Count() { return this.items.length; }, Item: function (i) { return this.items[i - 1]; },
           Add: function (e) { this.items.push(e); } };
}
var window = { external: {
  Shell: { Execute: function (target) { __executed.push(target); }, Dialog: { ClipBoard: { 'get:Value': function (n) { return __clip[n]; }, 'put:Value': function (n, v) { __clip[n] = v; } },
                     Close: function () {}, set ReturnValue(v) { __answer = v; } } },
  CreateObject: function (progId) {
    return progId === 'Benivo.CodeListEditor'
        ? { Lists: __list([{ Key: 'source', TableName: 'donor_list_source' }, { Key: 'status', TableName: 'donor_list_status' }]) }
        : null;
  },
  Modules: { Donor: {
    GroupManage: { GetNewGroup: function () { var g = { IsNew: true, Order: 0 }; __made.push('group'); return g; } },
    AttributeManage: { GetNewAttribute: function (kind) { __made.push(kind); return { Visible: true, Order: 0 }; } },
    ListManage: { GetNewFieldItem: function (key, table) {
      __made.push(key + ' ' + table); return { ObjectKey: key, ObjectTable: table, Order: 0 }; } } } } } };
)JS";

class DialogPagesTest : public testing_support::PageScriptTest {
 protected:
  static com::ComPtr<script::ScriptControl> Load(const std::string& page) {
    return Run(kHarness, testing_support::PageScripts(kPages / page, {{"../provider/provider.js", DONOR_DIALOG_PROVIDER_JS}}));
  }
  // The page opened with `clip`, its fields set by `typed`, then OK.
  static com::ComPtr<script::ScriptControl> Confirmed(const std::string& page, const std::string& clip,
                                                      const std::string& typed) {
    auto control = Load(page);
    control->ExecuteStatement("__clip = " + clip + "; init(); " + typed + " ok();");
    return control;
  }
};

TEST_F(DialogPagesTest, TheGroupPageAddsOrEditsTheEntryOfItsCallersList) {
  const std::string groups =
      "__list([{ Name: 'Board', Description: 'Trustees', Visible: true, Order: 1 },"
      "        { Name: 'Volunteers', Description: '', Visible: true, Order: 2 }])";
  const std::string typed =
      "byId('name').value = ' Major donors '; byId('description').value = 'Gave 1,000'; byId('visible').checked = false;";
  struct Case {
    const char* name;
    std::string clip, entries;
  };
  const Case cases[] = {
      // A new group at the end, its order after the last; at a position, that order.
      {"add", "{ action: 'add', showvisible: true, list: " + groups + ", index: -1, position: 0 }",
       "Board/1;Volunteers/2;Major donors:Gave 1,000:false/3"},
      {"add at 2", "{ action: 'add', showvisible: true, list: " + groups + ", index: -1, position: 2 }",
       "Board/1;Volunteers/2;Major donors:Gave 1,000:false/2"},
      // The entry at the index changed in place, at the position given.
      {"edit", "{ action: 'edit', list: " + groups + ", index: 2, position: 5, name: 'Volunteers', visible: true }",
       "Board/1;Major donors:Gave 1,000:false/5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = Confirmed("dialog-donorgroup.htm", c.clip, typed);
    EXPECT_EQ(Js(*page, "__answer"), "True");
    EXPECT_EQ(Js(*page, "__clip.list.items.map(function (g) { return g.IsNew || g.Name === 'Major donors' ? "
                        "g.Name + ':' + g.Description + ':' + g.Visible + '/' + g.Order : g.Name + '/' + g.Order; }).join(';')"),
              c.entries);
    EXPECT_EQ(Js(*page, "__made.join()"), std::string(c.name).rfind("add", 0) == 0 ? "group" : "");
    EXPECT_EQ(Js(*page, "__clip.name + '|' + __clip.description + '|' + __clip.visible"), "Major donors|Gave 1,000|false");
  }
}

TEST_F(DialogPagesTest, TheFieldPageAddsAValueOfTheListWhoseTableItNames) {
  const std::string typed = "byId('name').value = 'Gala'; byId('visible').checked = true;";
  // A list with entries gives their key; an empty one the code lists' key of the table.
  const std::map<std::string, std::string> lists = {
      {"source donor_list_source", "__list([{ Value: 'Mailing', ObjectKey: 'source', Order: 1 }])"},
      {"status donor_list_status", "__list([])"}};
  for (const auto& [made, list] : lists) {
    SCOPED_TRACE(made);
    const std::string table = made.substr(made.find(' ') + 1);
    auto page = Confirmed("dialog-donorfield.htm",
                          "{ fieldname: 'Source', fieldtable: '" + table + "', list: " + list +
                              ", index: -1, position: 0, action: 'add' }",
                          typed);
    EXPECT_EQ(Js(*page, "__answer"), "True");
    EXPECT_EQ(Js(*page, "__made.join()"), made);
    EXPECT_EQ(Js(*page, "var last = __clip.list.Item(__clip.list.Count); last.Value + '/' + last.Visible + '/' + last.Order"),
              "Gala/true/" + Js(*page, "__clip.list.Count"));
  }
  // Editing renames the value at the index; a value another entry has is refused, the list kept.
  auto page = Confirmed("dialog-donorfield.htm",
                        "{ fieldname: 'Source', fieldtable: 'donor_list_source', list: __list([{ Value: 'Mailing', Order: 1 },"
                        " { Value: 'Web', Order: 2 }]), index: 2, position: 0, action: 'edit', name: 'Web', visible: true }",
                        "byId('name').value = 'mailing';");
  EXPECT_EQ(Js(*page, "__answer"), "open");
  EXPECT_EQ(Js(*page, "byId('message').textContent"), "This value is in the list already.");
  page->ExecuteStatement("byId('name').value = 'Website'; ok();");
  EXPECT_EQ(Js(*page, "__answer"), "True");
  EXPECT_EQ(Js(*page, "__clip.list.items.map(function (v) { return v.Value + '/' + v.Order; }).join(';')"),
            "Mailing/1;Website/2");
}

// A name or description longer than its table's column holds is refused in words, with the list
// as it was; the field page edits the entry's description with it (shown as it is stored).
TEST_F(DialogPagesTest, ATextLongerThanItsColumnIsRefusedAndTheListKept) {
  // The tables' columns as the open database gives them: 10 characters of name, 20 of description.
  const std::string columns =
      "var __read = []; window.external.Document = { GetDataSet: function (sql) { __read.push(sql); return {"
      "  Fields: function (c) { return { DefinedSize: /desc/i.test(c) ? 20 : 10 }; }, Close: function () {} }; } };";
  const std::string groups = "__list([{ Name: 'Board', Description: 'Trustees', Visible: true, Order: 1 }])";
  const std::string values = "__list([{ Value: 'Mailing', Description: 'By post', ObjectKey: 'source', Visible: true, Order: 1 }])";
  const struct {
    const char* page;
    std::string clip, typed, refused, read;
  } cases[] = {
      {"dialog-donorgroup.htm", "{ action: 'add', list: " + groups + ", index: -1, position: 0 }",
       "byId('name').value = 'Major donors of 2026';",
       "The name is too long: it has 20 characters, and at most 10 can be stored.",
       "SELECT * FROM donor_list_group WHERE 0 = 1"},
      {"dialog-donorgroup.htm", "{ action: 'edit', list: " + groups + ", index: 1, position: 1, name: 'Board' }",
       "byId('description').value = 'Trustees and their deputies';",
       "The description is too long: it has 27 characters, and at most 20 can be stored.",
       "SELECT * FROM donor_list_group WHERE 0 = 1"},
      {"dialog-donorfield.htm",
       "{ fieldname: 'Source', fieldtable: 'donor_list_source', list: " + values + ", index: 1, position: 1, action: 'edit',"
       " name: 'Mailing', visible: true }",
       "byId('name').value = 'Mailing to members';",
       "The value is too long: it has 18 characters, and at most 10 can be stored.",
       "SELECT * FROM donor_list_source WHERE 0 = 1"},
      // A table name that is not a plain one is never read: the database's own limit applies.
      {"dialog-donorfield.htm",
       "{ fieldname: 'Source', fieldtable: 'donor_list_source; DROP TABLE x', list: " + values +
           ", index: 1, position: 1, action: 'edit', name: 'Mailing', visible: true }",
       "byId('name').value = 'Mailing to members';", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    auto page = Load(c.page);
    page->ExecuteStatement(columns + "__clip = " + c.clip + "; init();");
    const std::string before = Js(*page, "JSON.stringify(__clip.list.items)");
    page->ExecuteStatement(c.typed + " ok();");
    EXPECT_EQ(Js(*page, "__read.join()"), c.read);
    if (c.refused.empty()) {
      EXPECT_EQ(Js(*page, "__answer"), "True");
      continue;
    }
    EXPECT_EQ(Js(*page, "__answer"), "open");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), c.refused);
    EXPECT_EQ(Js(*page, "JSON.stringify(__clip.list.items)"), before);
  }
  // The description the field page showed and the one it stores.
  auto page = Load("dialog-donorfield.htm");
  page->ExecuteStatement("__clip = { fieldname: 'Source', fieldtable: 'donor_list_source', list: " + values +
                         ", index: 1, position: 1, action: 'edit', name: 'Mailing', visible: true }; init();");
  EXPECT_EQ(Js(*page, "byId('description').value"), "By post");
  page->ExecuteStatement("byId('description').value = ' By post, twice a year '; ok();");
  EXPECT_EQ(Js(*page, "__answer + '|' + __clip.list.Item(1).Description"), "true|By post, twice a year");
}

// The relationship roles' list (their own table) takes a new role of the attribute manager,
// named by its Name, and refuses a name another role of the list has.
TEST_F(DialogPagesTest, TheFieldPageKeepsARolesListWithRolesOfTheAttributeManager) {
  const std::string roles =
      "__list([{ Name: 'Mentor', Description: '', Visible: true, Order: 1 }, { Name: 'Child', Visible: true, Order: 3 }])";
  auto page = Confirmed("dialog-donorfield.htm",
                        "{ fieldname: 'Role', fieldtable: 'donor_list_roles', list: " + roles +
                            ", index: -1, position: 4, action: 'add' }",
                        "byId('name').value = 'child';");
  EXPECT_EQ(Js(*page, "__answer + '|' + byId('message').textContent"), "open|This value is in the list already.");
  page->ExecuteStatement("byId('name').value = 'Sponsor'; byId('description').value = 'Pays the fees'; ok();");
  EXPECT_EQ(Js(*page, "__answer + '|' + __made.join()"), "true|role");
  EXPECT_EQ(Js(*page, "__clip.list.items.map(function (r) { return r.Name + '/' + r.Order; }).join(';')"),
            "Mentor/1;Child/3;Sponsor/4");
  EXPECT_EQ(Js(*page, "__clip.list.Item(3).Description + '|' + (__clip.list.Item(3).Value === undefined)"),
            "Pays the fees|true");
}

// A caller that hands over no list gets the answers only, as before; an empty name is refused.
TEST_F(DialogPagesTest, WithoutAListThePagesOnlyAnswer) {
  auto page = Confirmed("dialog-donorgroup.htm", "{ action: 'add', index: -1, position: 1 }", "");
  EXPECT_EQ(Js(*page, "__answer"), "open");
  EXPECT_EQ(Js(*page, "byId('message').textContent"), "Please enter a name for the group.");
  page->ExecuteStatement("byId('name').value = 'Board'; ok();");
  EXPECT_EQ(Js(*page, "__answer + '|' + __clip.name + '|' + __made.length"), "true|Board|0");
}

// The find-donor pages tell two donors of one name apart: each choice shows the donor's address
// and number beside the name; a donor without an address shows the number alone.
TEST_F(DialogPagesTest, FoundDonorsOfOneNameShowTheirAddressAndNumber) {
  auto control = Load("dialog-getdonor1.htm");
  control->ExecuteStatement(R"JS(
    var __donors = [{ id: 1, Display: 'Kelly, Pat', Address: '1 Main St', CityState: 'Cork, IL 62701', EntityType: 0 },
                    { id: 2, Display: 'Kelly, Pat', Address: '9 Side Rd', CityState: 'Dublin, IL 62702', EntityType: 0 },
                    { id: 3, Display: 'Kelly, Pat', Address: null, CityState: '', EntityType: 1 }];
    window.external.Modules.Donor.DonorManage = {
      GetNewDonorCriteria: function () { return {}; },
      GetDonorsBySearch: function () { return { Count: __donors.length, Item: function (i) { return __donors[i - 1]; } }; } };
    var __labels = searchDonors('kelly', 100).map(function (d) { return d.label + '|' + d.name + '|' + d.id; }).join(';');
  )JS");
  EXPECT_EQ(control->Eval("__labels").ToString(),
            "Kelly, Pat \u2014 1 Main St, Cork, IL 62701 (no. 1)|Kelly, Pat|1;"
            "Kelly, Pat \u2014 9 Side Rd, Dublin, IL 62702 (no. 2)|Kelly, Pat|2;"
            "Kelly, Pat (no. 3)|Kelly, Pat|3");
}


// The social profile page writes a changed profile into the record it was handed, under the
// network's name, and confirms; an unchanged one or one without a record is only confirmed. The
// program is connected to no network, so the writer keeps a message and says it cannot be sent.
TEST_F(DialogPagesTest, TheProfilePageWritesTheProfileIntoItsRecordAndTheWriterSendsNothing) {
  struct Case {
    const char* name;
    std::string page, clip, typed, expected;
  };
  const std::string record = "{ Facebook: 'ada', Twitter: '@ada', writes: 0 }";
  const std::string watched =
      "var r = " + record + ", stored = r.Facebook; Object.defineProperty(r, 'Facebook', { get: function () { "
      "return stored; }, set: function (v) { stored = v; r.writes++; } }); ";
  const Case cases[] = {
      {"changed", "dialog-social-profile.htm", "{ socialtype: 'Facebook', socialtext: 'ada', socialobject: r }",
       "byId('profile').value = ' ada.lovelace ';", "true|ada.lovelace|1|@ada"},
      {"unchanged", "dialog-social-profile.htm", "{ socialtype: 'Facebook', socialtext: 'ada', socialobject: r }", "",
       "true|ada|0|@ada"},
      {"no record", "dialog-social-profile.htm", "{ socialtype: 'Facebook', socialtext: 'ada' }",
       "byId('profile').value = 'someone';", "true|ada|0|@ada"},
      {"a message", "dialog-social-writer.htm", "{}", "byId('text').value = 'Thank you!';",
       "open|ada|0|@ada|The message cannot be sent: Benivo is connected to no social network in this version.|Thank you!"},
      {"no message", "dialog-social-writer.htm", "{}", "byId('text').value = '  ';",
       "open|ada|0|@ada|Please write a message.|  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = Load(c.page);
    page->ExecuteStatement(watched + "__clip = " + c.clip + "; init(); " + c.typed + " ok();");
    const bool writer = c.page == "dialog-social-writer.htm";
    EXPECT_EQ(Js(*page, std::string("__answer + '|' + r.Facebook + '|' + r.writes + '|' + r.Twitter") +
                            (writer ? " + '|' + byId('message').textContent + '|' + byId('text').value" : "")),
              c.expected);
  }
}
// A web address, the profile typed or the address's map, is handed to the desktop to open: the
// dialog's web view opens no window of its own for it. Anything else opens nothing.
TEST_F(DialogPagesTest, AProfilesOrAnAddressesWebPageOpensInTheDesktopsBrowser) {
  struct Case {
    const char* name;
    std::string page, setup, expected;
  };
  const std::string donor =
      "window.external.Modules.Donor.DonorManage = { GetDonor: function (id) { return id !== 7 ? null : { Display: "
      "'Byrne, Siobhán', Addresses: { Count: 1, Item: function () { return this.a; }, ItemByKey: function () { return "
      "this.a; }, a: { Street1: '7 Merrion Square', Street2: 'Flat 2', City: 'Dublin', Zip: 'D02 X285' } } }; } }; ";
  const Case cases[] = {
      {"a profile's page", "dialog-social-profile.htm",
       "__clip = { socialtype: 'Facebook', socialtext: 'https://facebook.com/siobhan.byrne' }; init(); openProfile();",
       "https://facebook.com/siobhan.byrne"},
      {"a profile that is a name", "dialog-social-profile.htm",
       "__clip = { socialtype: 'Twitter', socialtext: '@siobhan' }; init(); openProfile();", ""},
      {"the address's map", "dialog-map-donors.htm", donor + "__clip = { id: 7 }; init(); openMap();",
       "https://www.openstreetmap.org/search?query=7%20Merrion%20Square%2C%20Flat%202%2C%20Dublin%2C%20D02%20X285"},
      {"no donor", "dialog-map-donors.htm", donor + "__clip = { id: 8 }; init(); openMap();", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = Load(c.page);
    page->ExecuteStatement(c.setup);
    EXPECT_EQ(Js(*page, "__executed.join('|')"), c.expected);
    EXPECT_EQ(Js(*page, "__answer"), "open") << "the dialog stays open";
  }
}
}  // namespace
}  // namespace donors::testing
