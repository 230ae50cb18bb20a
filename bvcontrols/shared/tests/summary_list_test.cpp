// The summary list's definition and views: which view opens (stored, fallen back, usable by
// right and module), what is remembered, the display name, the group view, the query with its
// macros, and the failures that name what went wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "ado/client_recordset.h"
#include "bvcontrols/SummaryList.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "host/Modules.h"
#include "host/Security.h"
#include "host/Stores.h"

namespace bvcontrols {
namespace {

using com::Variant;

// Stands in for the application's document: it keeps preferences in memory, logs each query and
// answers with record sets made from the test's row.
class FakeDocument : public com::Object {
 public:
  std::map<std::string, Variant> preferences;  // "category|name"
  std::vector<std::string> queries;
  // Field names compare without regard to case, so "donorId" is found under any spelling. When the
  // map is empty, GetDataSet falls back to a single "display" column.
  std::map<std::string, Variant, com::NoCaseLess> row;  // the current row of every view's rows
  bool paymentReceived = false;
  // A preference that was never stored reads as an Empty Variant, which is how a first start looks
  // to the list.
  Variant Preferences(const std::string& category, const std::string& name) const {
    auto it = preferences.find(category + "|" + name);
    return it == preferences.end() ? Variant() : it->second;
  }
  void SetPreferences(const std::string& category, const std::string& name, const Variant& value) {
    preferences[category + "|" + name] = value;
  }
  // Three rows, each the test's row (a real record set, so the grid binds it).
  Variant GetDataSet(const std::string& sql, const Variant&, const Variant&) {
    // Logged before the answer is built, so queries.back() is the latest query, including the one
    // a row command sends about a payment.
    queries.push_back(sql);
    std::map<std::string, Variant, com::NoCaseLess> fields = row;
    std::int32_t count = 3;
    // The question whether a payment was received gets its own answer, one row with one Boolean,
    // in place of the test's row.
    if (sql.find("PaymentReceived") != std::string::npos) {
      fields = {{"PaymentReceived", Variant(paymentReceived)}};
      count = 1;
    }
    if (fields.empty()) fields = {{"display", Variant("Ada")}};
    std::vector<ado::ClientColumn> columns;
    std::vector<Variant> cells;
    // The column's type follows from the value: numbers become integers, Booleans stay Boolean and
    // the rest is text.
    for (const auto& [name, value] : fields) columns.push_back({name, value.IsNumber() ? ado::adInteger : value.IsBool() ? ado::adBoolean : ado::adVarWChar});
    // Cells go in row by row, in the same map order as the columns above, so each value lands
    // under its own name. Five fields make 15 cells for the three rows.
    for (std::int32_t i = 0; i < count; ++i)
      for (const auto& [name, value] : fields) cells.push_back(value);
    return Variant(ado::MakeClientRecordset(std::move(columns), std::move(cells), sql));
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeDocument>("Document")
        .Method("Preferences", &FakeDocument::Preferences)
        .Method("SetPreferences", &FakeDocument::SetPreferences)
        .Method("GetDataSet", &FakeDocument::GetDataSet)
        .Done();
    return t;
  }
};

class FakeSettings : public com::Object {
 public:
  std::string blob, key;
  // Keeps both arguments as text, so a test can check which view's settings were loaded and under
  // which key.
  void Load(Variant& b, Variant& k) {
    blob = b.Deref().ToString();
    key = k.Deref().ToString();
  }
  // Every entry has its default.
  Variant GetValue(const std::string&, const Variant&, const Variant& fallback) const { return fallback; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeSettings>("Settings")
        .Method("Load", &FakeSettings::Load)
        .Method("GetValue", &FakeSettings::GetValue)
        .Done();
    return t;
  }
};

class FakeProvider : public com::Object {
 public:
  // Replaced at each GetSettings call, so it shows the settings object handed out most recently.
  com::ComPtr<FakeSettings> last;
  std::int32_t documentType = 0;
  com::ComPtr<FakeSettings> GetSettings() { return last = com::MakeObject<FakeSettings>(); }
  std::int32_t GetDocumentType() const { return documentType; }
  std::string VToSQL(const Variant&, std::int32_t) const { return "-1"; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeProvider>("Provider")
        .Method("GetSettings", &FakeProvider::GetSettings)
        .Method("GetDocumentType", &FakeProvider::GetDocumentType)
        .Method("VToSQL", &FakeProvider::VToSQL)
        .Done();
    return t;
  }
};

class FakeShell : public com::Object {
 public:
  std::vector<std::string> navigations, boxes, prompts;
  // The Windows message box answers: 7 is No, 6 is Yes. The default refuses, so a test must opt in
  // before anything is deleted.
  std::int32_t answer = 7;
  int beeps = 0;
  void Navigate(const std::string& url) { navigations.push_back(url); }
  // Must match the UI/Themes/default folder that the fixture's SetUp creates, where the list's
  // look is written.
  std::string Theme() const { return "default"; }
  void MsgBeep() { ++beeps; }
  void MsgBox(const std::string& text) { boxes.push_back(text); }
  std::int32_t MsgPrompt(const std::string& text, std::int32_t, const std::string& title) {
    // The title goes in front of the text, so one comparison checks both; the flags are not kept.
    prompts.push_back(title + ": " + text);
    return answer;
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeShell>("Shell")
        .Method("Navigate", &FakeShell::Navigate)
        .Get("Theme", &FakeShell::Theme)
        .Method("MsgBeep", &FakeShell::MsgBeep)
        .Method("MsgBox", &FakeShell::MsgBox)
        .Method("MsgPrompt", &FakeShell::MsgPrompt)
        .Done();
    return t;
  }
};

// App.Modules.Donation.Donations and .Accounting: what the row commands call.
class FakeDonations : public com::Object {
 public:
  std::vector<std::string> calls;
  bool receipt = false;
  // Mutable, like the flag below, because HasReceipt is const and still has to note that it was
  // asked.
  mutable int receiptAsked = 0;
  mutable bool askedForAnyPayment = false;  // HasReceipt's second argument: any payment of a pledge
  bool HasReceipt(std::int32_t, const Variant& anyPayment) const {
    ++receiptAsked;
    // An argument the caller left out arrives as Missing, so it is tested for that before it is
    // converted, and counts as false.
    askedForAnyPayment = !anyPayment.IsMissing() && anyPayment.ToBool();
    return receipt;
  }
  void Delete(std::int32_t id) { calls.push_back("Delete " + std::to_string(id)); }
  void RemovePledgePayment(std::int32_t gift, std::int32_t payment) {
    calls.push_back("RemovePledgePayment " + std::to_string(gift) + " " + std::to_string(payment));
  }
  // One object plays the module, its Donations and its Accounting, so calls made through either
  // property land in the same list in the order they came.
  com::ComPtr<FakeDonations> Self() { return com::ComPtr<FakeDonations>(this); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeDonations>("Donations")
        .Method("HasReceipt", &FakeDonations::HasReceipt)
        .Method("Delete", &FakeDonations::Delete)
        .Method("RemovePledgePayment", &FakeDonations::RemovePledgePayment)
        .Get("Donations", &FakeDonations::Self)
        .Get("Accounting", &FakeDonations::Self)
        .Done();
    return t;
  }
};

class FakeGroup : public com::Object {
 public:
  std::string name;
  std::int32_t id = 0;
  std::string Name() const { return name; }
  std::int32_t Id() const { return id; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeGroup>("Group").Get("Name", &FakeGroup::Name).Get("Id", &FakeGroup::Id).Done();
    return t;
  }
};

class FakeGroups : public com::Object {
 public:
  std::vector<com::ComPtr<com::IDispatch>> items;
  std::int32_t Count() const { return static_cast<std::int32_t>(items.size()); }
  // Positions start at 1, as in COM collections. A position of 0 or beyond the count throws from
  // at() and does not read outside the vector.
  com::ComPtr<com::IDispatch> Item(std::int32_t i) const { return items.at(static_cast<std::size_t>(i - 1)); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeGroups>("Groups")
        .Get("Count", &FakeGroups::Count)
        .Method("Item", &FakeGroups::Item, com::DISPID_VALUE)
        .Done();
    return t;
  }
};

class FakeGroupManage : public com::Object {
 public:
  // Builds a new collection at each call. The ids 3 and 12 are what the view menu turns into 10003
  // and 10012.
  com::ComPtr<FakeGroups> GetGroups() const {
    auto all = com::MakeObject<FakeGroups>();
    for (auto [name, id] : {std::pair{"Volunteers", 3}, std::pair{"Board", 12}}) {
      auto g = com::MakeObject<FakeGroup>();
      g->name = name;
      g->id = id;
      all->items.push_back(g);
    }
    return all;
  }
  Variant GetGroup(const Variant& id) {
    // Compared as text, so the stored string "12" and the number 12 from a menu command both find
    // the group. Any other id raises an error, which the tests use for a group that has gone.
    if (id.ToDisplayString() != "12") com::Raise(5, "GroupManage", "No such group");
    auto g = com::MakeObject<FakeGroup>();
    g->name = "Board";
    g->id = 12;
    return Variant(com::ComPtr<com::IDispatch>(g));
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeGroupManage>("GroupManage")
        .Method("GetGroup", &FakeGroupManage::GetGroup)
        .Method("GetGroups", &FakeGroupManage::GetGroups)
        .Done();
    return t;
  }
};

class FakeDonors : public com::Object {
 public:
  com::ComPtr<FakeGroupManage> groups = com::MakeObject<FakeGroupManage>();
  com::ComPtr<FakeGroupManage> GroupManage() const { return groups; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeDonors>("Donors").Get("GroupManage", &FakeDonors::GroupManage).Done();
    return t;
  }
};

// The application as the list sees it. The list gets it as a plain IDispatch and reaches the parts
// by the names in the table, while the tests use the typed pointers to set up answers and to read
// what was recorded.
class FakeApp : public com::Object {
 public:
  com::ComPtr<FakeDocument> document = com::MakeObject<FakeDocument>();
  com::ComPtr<hostdouble::Security> security = com::MakeObject<hostdouble::Security>();
  com::ComPtr<hostdouble::Session> session = com::MakeObject<hostdouble::Session>();
  com::ComPtr<hostdouble::Modules> modules = com::MakeObject<hostdouble::Modules>();
  com::ComPtr<FakeProvider> provider = com::MakeObject<FakeProvider>();
  com::ComPtr<FakeShell> shell = com::MakeObject<FakeShell>();
  com::ComPtr<FakeShell> Shell() const { return shell; }
  com::ComPtr<FakeDocument> Document() const { return document; }
  com::ComPtr<hostdouble::Security> Security() const { return security; }
  com::ComPtr<hostdouble::Session> Session() const { return session; }
  com::ComPtr<hostdouble::Modules> Modules() const { return modules; }
  com::ComPtr<FakeProvider> Provider() const { return provider; }
  std::string cacheDir;
  std::string CacheDir() const { return cacheDir; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeApp>("Application")
        .Get("Document", &FakeApp::Document)
        .Get("Security", &FakeApp::Security)
        .Get("Session", &FakeApp::Session)
        .Get("Modules", &FakeApp::Modules)
        .Get("Provider", &FakeApp::Provider)
        .Get("Shell", &FakeApp::Shell)
        .Get("CacheDir", &FakeApp::CacheDir)
        .Done();
    return t;
  }
};

// The views differ in what decides their use: "recent" needs a right, "mailing" needs a module
// whose name has trailing blanks, and "all" has a module name of blanks only. "group" takes its id
// from %groupid%, and the macro in "broken" has an unclosed parenthesis, so running it fails.
constexpr const char* kDefinition = R"(<summary>
  <view name="recent" display="Recent Gifts" categorydisplay="Gifts" categoryname="gifts" operation="donations/view">
    <settings><dataset><sql>SELECT * FROM gifts WHERE donor = %%=7*6%%</sql></dataset></settings>
  </view>
  <view name="mailing" display="Mailings" module="mailings  ">
    <settings><dataset><sql>SELECT * FROM mailings</sql></dataset></settings>
  </view>
  <view name="all" display="All Donors" module="   ">
    <settings><dataset><sql>SELECT * FROM donors</sql></dataset></settings>
  </view>
  <view name="group" display="Group">
    <settings><dataset><sql>SELECT * FROM members WHERE groupid = %groupid%</sql></dataset></settings>
  </view>
  <view name="broken" display="Broken">
    <settings><dataset><sql>SELECT %%ReturnValue = (%%</sql></dataset></settings>
  </view>
</summary>)";

class SummaryListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The theme's look and the definition have to be on disk before a test calls Open, because the
    // list reads both from there.
    std::filesystem::create_directories(dir / "UI/Themes/default");
    std::ofstream(dir / "UI/Themes/default/listview.sgl") << "rowheight = 300\n";
    std::ofstream(path) << kDefinition;
    app->cacheDir = dir.string();
    // Grants the right that "recent" asks for; without it the first view would be passed over.
    app->security->allowed = {"donations/view"};
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Makes a new list over the same application, so a second call acts like the next start:
  // preferences stored by the first list are still there.
  com::ComPtr<SummaryList> Open(const std::string& key = "donor-summary") {
    auto list = com::MakeObject<SummaryList>();
    Variant file(path), summaryKey(key);
    list->Initialize(Variant(com::ComPtr<com::IDispatch>(app)), file, summaryKey);
    return list;
  }
  // The index operator adds an Empty entry when the name is not stored yet. The returned reference
  // serves both to set a preference before opening and to read it afterwards.
  Variant& Stored(const std::string& name) { return app->document->preferences["qxdctl-summary-list|" + name]; }

  // The process id keeps test programs that run at the same time out of each other's folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bvc-sum-" + std::to_string(::getpid()));
  // Members are initialised in the order they are declared, so this must stay below dir, which it
  // reads.
  std::string path = (dir / "summary.xml").string();
  com::ComPtr<FakeApp> app = com::MakeObject<FakeApp>();
};

TEST_F(SummaryListTest, TheFirstViewOpensAndIsRemembered) {
  auto list = Open();
  EXPECT_EQ(list->ViewName(), "recent");
  EXPECT_EQ(Stored("view-donor-summary").ToString(), "recent");
  // A view with a category is named by the category's display text, a dash and its own display
  // text; "All Donors", which has no category, shows its own text alone.
  EXPECT_EQ(list->DisplayName(), "Gifts - Recent Gifts");
  ASSERT_EQ(app->document->queries.size(), 1u);
  // The macro %%=7*6%% is worked out before the query is sent, and the single entry shows that
  // opening reads the data once.
  EXPECT_EQ(app->document->queries[0], "SELECT * FROM gifts WHERE donor = 42");
  EXPECT_EQ(list->RecordCount(), 3);
  // Settings are kept per summary and view: the summary's key, a dash and the view's name.
  EXPECT_EQ(app->provider->last->key, "donor-summary-recent");
  EXPECT_NE(app->provider->last->blob.find("<dataset>"), std::string::npos);
  // What a page reaches: the list's own members, not its grid.
  const Variant page{com::ComPtr<com::IDispatch>(list)};
  for (const char* name : {"Initialize", "Clear", "RecordCount", "DisplayName", "FormatViewMenu", "PrintPreview",
                           "HandleViewMenuCommand", "MacroReplace"})
    EXPECT_TRUE(com::HasMember(page, name)) << name;
  EXPECT_FALSE(com::HasMember(page, "SGGrid1"));
}

// In the first case "recent" lacks its right and "mailing" its module, so the search ends at
// "all". The third case shows that "mailings  " in the definition matches the module "mailings".
TEST_F(SummaryListTest, AViewTheUserMayNotSeeGivesWayToTheFirstUsable) {
  struct Case {
    const char* stored;
    bool mayViewGifts;
    bool mailingsLoaded;
    const char* opens;
    const char* display;
  } cases[] = {
      {"recent", false, false, "all", "All Donors"},   // the right was withdrawn; a blank module counts as none
      {"mailing", true, false, "recent", "Gifts - Recent Gifts"},  // the module is not loaded
      {"mailing", true, true, "mailing", "Mailings"},
      {"gone", true, false, "recent", "Gifts - Recent Gifts"},  // a name the file no longer has
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // A new application for each case keeps rights, modules and stored views from carrying over.
    // It must be in place before Stored is used below, which writes into the current application's
    // document.
    app = com::MakeObject<FakeApp>();
    app->cacheDir = dir.string();
    if (c.mayViewGifts) app->security->allowed = {"donations/view"};
    // The name is enough to make the module count as loaded; no object stands behind it.
    if (c.mailingsLoaded) app->modules->Register("mailings", nullptr);
    Stored("view-donor-summary") = Variant(std::string(c.stored));
    auto list = Open();
    EXPECT_EQ(list->ViewName(), c.opens);
    EXPECT_EQ(list->DisplayName(), c.display);
    // The view that really opened replaces the stored name, so the fallback is what gets
    // remembered.
    EXPECT_EQ(Stored("view-donor-summary").ToString(), c.opens);
  }
}

TEST_F(SummaryListTest, TheGroupViewShowsTheChosenGroup) {
  Stored("view-members") = Variant(std::string("group"));
  // The group view needs both entries: the view's name above and mode 1 here. With mode 0 the same
  // view shows its plain display name, as the end of the test checks.
  Stored("view-members-viewmode") = Variant(std::string("1"));
  app->modules->Register("donor", com::MakeObject<FakeDonors>());
  // The chosen group's id is kept under "userdata", apart from the view's name and mode, with the
  // summary's key inside the name.
  app->document->preferences["userdata|summary-list-view-members-groupid"] = Variant(std::string("12"));
  auto list = Open("members");
  EXPECT_EQ(list->ViewMode(), viewModeGroup);
  EXPECT_EQ(list->DisplayName(), "Board Group");
  EXPECT_EQ(app->document->queries.back(), "SELECT * FROM members WHERE groupid = 12");
  // A group that has gone: the unknown group, and the list still opens.
  app->document->preferences["userdata|summary-list-view-members-groupid"] = Variant(std::string("99"));
  EXPECT_EQ(Open("members")->DisplayName(), "<UNKNOWN GROUP>");
  // The group view in the ordinary mode is a view like the others.
  Stored("view-members-viewmode") = Variant(std::string("0"));
  EXPECT_EQ(Open("members")->DisplayName(), "Group");
}

// A macro starting with "=" yields the value of its expression; otherwise it yields what the
// script put in ReturnValue. In the sixth case 2 * 4 gives 8, and the second macro reads the same
// 8 back from the session's stored value. In the last case the 5 of the first macro is not
// repeated for the second.
TEST_F(SummaryListTest, MacrosAreReplacedByTheirValues) {
  auto list = Open();
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"A%%=1+1%%B", "A2B"},
      {"   ", ""},
      {"%%ReturnValue = 5%%", "5"},
      {"no macros here", "no macros here"},
      {"x%%=String(3)", "x3"},  // a macro without its closing marks
      {"%%var n = 2; ReturnValue = n * 4%% and %%=App.Session.Value('script-execute-returnval')%%", "8 and 8"},
      {"%%ReturnValue = 5%%|%%var unused = 1%%|", "5||"},  // a body that sets no value adds nothing
  };
  for (const auto& c : cases) EXPECT_EQ(list->MacroReplace(c.text), c.result) << c.text;
}

TEST_F(SummaryListTest, FailuresNameWhatWentWrong) {
  Stored("view-donor-summary") = Variant(std::string("broken"));
  try {
    Open();
    // Marks the test as failed if nothing was thrown. The error is caught by hand because its
    // number, source and description are all checked.
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
    EXPECT_EQ(e.source(), "SummaryList.MacroReplace");
    // The description quotes the macro's body without its percent marks, so the faulty script can
    // be found in the definition.
    EXPECT_NE(e.description().find("Error executing macro.\r\n\r\nReturnValue = ("), std::string::npos);
  }
  // Overwrites the definition with unclosed XML. The temporary stream closes at the end of the
  // statement, so the text is on disk when Open reads it. Loading fails before a view is looked
  // up, hence the source Initialize although "broken" is still stored.
  std::ofstream(path) << "<summary><view>";
  try {
    Open();
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
    EXPECT_EQ(e.source(), "SummaryList.Initialize");
    EXPECT_NE(e.description().find("could not be loaded: "), std::string::npos);
  }
}

// A flat menu that writes down what it is given: "item text/id" (a "*" for the checked one) and
// "[caption: ...]" for a popup.
class RecordingMenu : public com::Object {
 public:
  std::vector<std::string> lines;
  void AppendItem(std::int32_t flags, const std::string& text, std::int32_t id) {
    lines.push_back((flags == 520 ? "*" : "") + text + "/" + std::to_string(id));
  }
  void AppendPopup(std::int32_t, const std::string& caption, const Variant& submenu) {
    // This cast holds only while submenus are RecordingMenu objects, which is why the fixture
    // registers that class as "QUORVANE.Flatmenu". With another class registered there it would
    // read the wrong type.
    auto* sub = static_cast<RecordingMenu*>(submenu.RawDispatch());
    std::string joined;
    for (const auto& l : sub->lines) joined += (joined.empty() ? "" : " ") + l;
    lines.push_back("[" + caption + ": " + joined + "]");
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<RecordingMenu>("Flatmenu")
        .Method("AppendItem", &RecordingMenu::AppendItem)
        .Method("AppendPopup", &RecordingMenu::AppendPopup)
        .Done();
    return t;
  }
};

// A view's position sets its menu id, so the order matters: "a" is 1000 and "group", the eighth,
// is 1007. "d" stands between "c" and "f" to split category X, and "nodisplay" has no text to
// show.
constexpr const char* kMenuDefinition = R"(<summary>
  <view name="a" display="A"><settings><dataset><sql>SELECT 'a'</sql></dataset></settings></view>
  <view name="b" display="B" categoryname="x" categorydisplay="X"><settings><dataset><sql>SELECT 'b'</sql></dataset></settings></view>
  <view name="c" display="C" categoryname="x" categorydisplay="X"><settings><dataset><sql>SELECT 'c'</sql></dataset></settings></view>
  <view name="d" display="D"><settings><dataset><sql>SELECT 'd'</sql></dataset></settings></view>
  <view name="e" display="E" operation="secret/view"><settings/></view>
  <view name="nodisplay"><settings/></view>
  <view name="f" display="F" categoryname="x" categorydisplay="X"><settings/></view>
  <view name="group" display="Group" operation="groups/view"><settings><dataset><sql>SELECT m FROM g WHERE id = %groupid%</sql></dataset></settings></view>
</summary>)";

class SummaryMenuTest : public SummaryListTest {
 protected:
  void SetUp() override {
    // The base creates the folder and writes its own definition first; the next line then replaces
    // that definition.
    SummaryListTest::SetUp();
    std::ofstream(path) << kMenuDefinition;
    // Each test registers its own flat menu (other tests of this program register theirs).
    com::ClassRegistry::Instance().RegisterClass<RecordingMenu>("QUORVANE.Flatmenu",
                                                                com::MakeGuid("5C1E7A20-7B3D-4F59-9E2A-0B6D3C8F1AFE"));
    app->modules->Register("donor", com::MakeObject<FakeDonors>());
    app->modules->Register("Donation", donations);
  }
  // Fills a new menu at each call, so the lines belong to one call only.
  std::vector<std::string> Menu(SummaryList& list) {
    auto menu = com::MakeObject<RecordingMenu>();
    Variant m{com::ComPtr<com::IDispatch>(menu)};
    list.FormatViewMenu(m);
    return menu->lines;
  }
  com::ComPtr<FakeDonations> donations = com::MakeObject<FakeDonations>();
};

TEST_F(SummaryMenuTest, TheViewMenuKeepsEveryViewsIdAndGroupsCategories) {
  app->security->allowed = {"groups/view"};
  auto list = Open();
  // "e" lacks its right and "nodisplay" its text; both are left out but keep their numbers, so F
  // stays 1006. F gets a second X popup because only neighbouring views of a category share one.
  // Groups are numbered 10000 plus their id.
  EXPECT_EQ(Menu(*list), (std::vector<std::string>{"*A/1000", "[X: B/1001 C/1002]", "D/1003", "[X: F/1006]",
                                                   "Group/1007", "[Donor Group: Volunteers/10003 Board/10012]"}));
  // Changed while the list is open: rights are looked up each time the menu is built.
  app->security->allowed = {};
  // Without the group view's right neither the view nor the groups are offered.
  EXPECT_EQ(Menu(*list), (std::vector<std::string>{"*A/1000", "[X: B/1001 C/1002]", "D/1003", "[X: F/1006]"}));
}

TEST_F(SummaryMenuTest, ChoosingAViewOrAGroupSwitchesAndRemembers) {
  app->security->allowed = {"groups/view"};
  auto list = Open();
  // 1002 - 1000 = 2, counted from 0, is the third view, "c".
  Variant c(1002);
  list->HandleViewMenuCommand(c);
  EXPECT_EQ(list->ViewName(), "c");
  EXPECT_EQ(list->DisplayName(), "X - C");
  EXPECT_EQ(app->document->queries.back(), "SELECT 'c'");
  EXPECT_EQ(Stored("view-donor-summary").ToString(), "c");
  EXPECT_EQ(Stored("view-donor-summary-viewmode").ToInt32(), 0);
  // 10012 - 10000 = 12, the Board group, so the list goes into group mode.
  Variant board(10012);
  list->HandleViewMenuCommand(board);
  EXPECT_EQ(list->ViewMode(), viewModeGroup);
  EXPECT_EQ(list->DisplayName(), "Board Group");
  EXPECT_EQ(app->document->queries.back(), "SELECT m FROM g WHERE id = 12");
  EXPECT_EQ(app->document->preferences["userdata|summary-list-view-donor-summary-groupid"].ToInt32(), 12);
  EXPECT_EQ(Menu(*list).back(), "[Donor Group: Volunteers/10003 *Board/10012]");
  // A group that cannot be read is still chosen and stored; the caption stays as it was.
  Variant gone(10044);
  list->HandleViewMenuCommand(gone);
  EXPECT_EQ(list->DisplayName(), "Board Group");
  EXPECT_EQ(app->document->preferences["userdata|summary-list-view-donor-summary-groupid"].ToInt32(), 44);
  // Group 44 is not among those offered, so no entry carries the check mark.
  EXPECT_EQ(Menu(*list).back(), "[Donor Group: Volunteers/10003 Board/10012]");
  // Stores an existing group again, which the reopening at the end relies on.
  list->HandleViewMenuCommand(board);
  // An id that names no view only beeps.
  Variant nothing(1099);
  // Position 99 lies beyond the eight views, so the current view stays and the shell beeps once.
  list->HandleViewMenuCommand(nothing);
  EXPECT_EQ(app->shell->beeps, 1);
  EXPECT_EQ(list->ViewName(), "group");
  // The next start opens the group again.
  EXPECT_EQ(Open()->DisplayName(), "Board Group");
}

TEST_F(SummaryMenuTest, TheSwitchAsksNoRightsTheMenuOffersOnlyUsableViews) {
  auto list = Open();  // no rights: neither "secret/view" nor "groups/view"
  // Ids 1007 and 10012 both lead to the view "group"; only the mode tells them apart, and with it
  // the caption.
  struct Case {
    std::int32_t id;
    const char* view;
    std::int32_t mode;
    const char* display;
  } cases[] = {
      {1004, "e", viewModeSql, "E"},
      {1007, "group", viewModeSql, "Group"},
      {10012, "group", viewModeGroup, "Board Group"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Variant command(c.id);
    list->HandleViewMenuCommand(command);
    EXPECT_EQ(list->ViewName(), c.view);
    EXPECT_EQ(list->ViewMode(), c.mode);
    EXPECT_EQ(list->DisplayName(), c.display);
    EXPECT_EQ(Stored("view-donor-summary").ToString(), c.view);
  }
  EXPECT_EQ(app->shell->beeps, 0);
  EXPECT_EQ(app->document->preferences["userdata|summary-list-view-donor-summary-groupid"].ToInt32(), 12);
}

TEST_F(SummaryMenuTest, RowCommandsOpenTheRecord) {
  // The three ids differ on purpose, so each address shows which field it was built from: id 31,
  // giftid 7 or donorId 5.
  app->document->row = {{"summarytype", Variant(2)}, {"id", Variant(31)},   {"giftid", Variant(7)},
                        {"donorId", Variant(5)},     {"pledge", Variant(false)}};
  auto list = Open();
  // Command 210 passes both the row's id and its giftid. Command 211 edits gift 7, because the row
  // is not a pledge payment, and 213 opens donor 5.
  struct Case {
    std::int32_t index;
    const char* url;
  } cases[] = {
      {10, "quorvane://donor/details-donor?id=31"},    {11, "quorvane://donor/fulledit-donor?id=31"},
      {210, "quorvane://donation/details-donation?id=31&giftid=7"},
      {211, "quorvane://donation/fulledit-donation?id=7"},
      {213, "quorvane://donor/details-donor?id=5"},    {410, "quorvane://donation/details-pledge?id=31"},
      {411, "quorvane://donation/fulledit-pledge?id=31"},
  };
  for (const auto& c : cases) {
    list->RunRowCommand(c.index);
    EXPECT_EQ(app->shell->navigations.back(), c.url) << c.index;
  }
  const std::size_t navigations = app->shell->navigations.size();
  // 0 is what a dismissed menu gives and 999 names no command; neither may open anything, so the
  // count must not move.
  list->RunRowCommand(0);
  list->RunRowCommand(999);
  EXPECT_EQ(app->shell->navigations.size(), navigations);
}

TEST_F(SummaryMenuTest, DeletingAGiftAsksFirstAndAPaymentNotReceivedIsExplained) {
  app->document->row = {{"summarytype", Variant(2)}, {"id", Variant(31)}, {"giftid", Variant(7)}, {"pledge", Variant(false)}};
  auto list = Open();
  list->RunRowCommand(215);  // answered No
  ASSERT_EQ(app->shell->prompts.size(), 1u);
  EXPECT_EQ(app->shell->prompts[0],
            "Delete this Donation: Deleting this donation will void all transactions associated with it.\r\n\r\n"
            "Are you sure you want to delete this donation?");
  EXPECT_TRUE(donations->calls.empty());
  app->shell->answer = 6;
  donations->receipt = true;
  list->RunRowCommand(215);
  EXPECT_NE(app->shell->prompts.back().find("Note:  This donation already has a receipt number or date. "), std::string::npos);
  // The gift's id 7 is deleted, not the row's id 31, and only once, since the first prompt was
  // answered No.
  EXPECT_EQ(donations->calls, std::vector<std::string>{"Delete 7"});

  // A pledge payment: not received, only the explanation; received, voided through the ledger.
  app->document->row["pledge"] = Variant(true);
  // The rows were copied into a record set when the list opened, so the changed pledge flag is
  // seen only after opening again.
  list = Open();
  const int asked = donations->receiptAsked;
  list->RunRowCommand(215);
  ASSERT_EQ(app->shell->boxes.size(), 1u);
  // Still just the "Delete 7" from before: the unreceived payment led to a message box and no
  // deletion.
  EXPECT_EQ(donations->calls.size(), 1u);
  EXPECT_EQ(donations->receiptAsked, asked);  // nothing to delete, so no receipt is asked about
  app->document->paymentReceived = true;
  list->RunRowCommand(215);
  // The gift comes first, then the payment, which here is the row's own id.
  EXPECT_EQ(donations->calls.back(), "RemovePledgePayment 7 31");
  EXPECT_NE(app->document->queries.back().find("IIf(IsDate(actualDate),-1,0) As PaymentReceived"), std::string::npos);
  // Editing a received payment opens the payment, an unreceived one the pledge.
  list->RunRowCommand(211);
  EXPECT_EQ(app->shell->navigations.back(), "quorvane://donation/fulledit-payment?id=31");
  // Works without opening the list again, because each command asks anew whether the payment was
  // received.
  app->document->paymentReceived = false;
  list->RunRowCommand(211);
  EXPECT_EQ(app->shell->navigations.back(), "quorvane://donation/fulledit-pledge?id=7");
}

TEST_F(SummaryMenuTest, DeletingAPledgeAsksWithItsReceiptNoteAndDeletesOnYes) {
  // Again id and giftid differ: a pledge is deleted by its own id, 12.
  app->document->row = {{"summarytype", Variant(4)}, {"id", Variant(12)}, {"giftid", Variant(7)}};
  auto list = Open();
  const std::string plain =
      "Delete this Pledge: Deleting this pledge will void all transactions associated with each of \r\n"
      "its payments.\r\n\r\n";
  // Expected between the warning and the question, and only when a receipt exists.
  const std::string note =
      "Note:  This pledge already has at least one payment with a receipt number or date. \r\n"
      "You may be voiding a previously issued receipt by deleting this pledge.\r\n\r\n";
  const std::string question = "Are you sure you want to delete this pledge?";
  struct Case {
    bool receipt;
    std::int32_t answer;
    std::string prompt;
    std::vector<std::string> calls;
  } cases[] = {
      {false, 7, plain + question, {}},
      {true, 7, plain + note + question, {}},
      {true, 6, plain + note + question, {"Delete 12"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    donations->receipt = c.receipt;
    // Emptied for each case, so the list compared below holds that case's deletions only.
    donations->calls.clear();
    app->shell->answer = c.answer;
    list->RunRowCommand(415);
    EXPECT_EQ(app->shell->prompts.back(), c.prompt);
    // A pledge must be checked for a receipt on any of its payments, so the second argument has to
    // be passed as true. The question is put whatever the user answers afterwards.
    EXPECT_TRUE(donations->askedForAnyPayment);
    EXPECT_EQ(donations->calls, c.calls);
  }
}

}  // namespace
}  // namespace bvcontrols
