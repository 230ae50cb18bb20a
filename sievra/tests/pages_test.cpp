// The module's page scripts on the script engine over the test host (the real services, schema
// and builder): the columns of a list shown under the builder schema's captions, and the builder
// pages answering the shell when they are left, as the shell asks ("OnPageNavigateAway" with
// its answer by reference), and saying so when they are reached again after their run ended.
#include <fstream>
#include <map>
#include <span>
#include <sstream>

#include "com/late.h"
#include "fixture.h"
#include "list_cases.h"
#include "script/ScriptControl.h"

namespace sievra::testing {
namespace {

std::string ScriptFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_FALSE(s.str().empty()) << file;
  return s.str();
}
std::string PageScript(const char* name) { return ScriptFile(std::filesystem::path(BV_SIEVRA_UI) / name); }

// The parts of the overview and the manage page that lists.js fills: the lists' table, the line
// shown while there are none, and the message line.
const char* kListsPage = R"(
  function part(id) {
    var p = { id: id, nodeType: 1, style: {}, children: [], text: '',
              appendChild: function (c) { this.children.push(c); } };
    Object.defineProperty(p, 'textContent', { get: function () { return this.text; },
                                              set: function (v) { this.text = v; this.children = []; } });
    return p;
  }
  var lists = part('lists'), nolists = part('nolists'), message = part('message');
  var document = { createElement: function () { return part(''); },
                   getElementById: function (id) { return { lists: lists, nolists: nolists, message: message }[id] || null; } };
)";

class PageScriptsTest : public SievraFixture {
 protected:
  void SetUp() override {
    SievraFixture::SetUp();
    OpenJet();
    script = com::MakeObject<script::ScriptControl>();
    script->SetLanguage("JavaScript");
    script->AddObject("external", app.get(), false);
    script->AddCode("var window = { external: external };");
    // The pages load the program's page helpers first, then the module's own scripts.
    script->AddCode(ScriptFile(BV_PROVIDER_JS));
    for (const char* file : {"sievra.js", "builder.js"}) script->AddCode(PageScript(file));
  }
  com::Variant Builder() { return com::Get(com::Get(ServicesVariant(), "ListManager"), "Builder"); }
  // What the builder page tells the shell about leaving it for `url`.
  bool Leaves(const std::string& url) {
    com::Variant answer;
    com::Variant args[] = {com::Variant(url), com::Variant::ByRef(answer)};
    script->Run("OnPageNavigateAway", args);
    return answer.ToBool();
  }

  com::ComPtr<script::ScriptControl> script;
};

TEST_F(PageScriptsTest, ColumnsAreShownUnderTheSchemasCaptions) {
  donorDefinitions->Add(Definition(5, 2, "Region"));
  struct Case {
    const char* type;
    const char* field;
    const char* caption;
  } cases[] = {
      {"donors", "donor_display", "Name"},
      {"donors", "DONOR_CITY", "City"},
      {"donors", "donor_totalgiven", "Total Given"},
      {"donors", "custom5_display", "custom5Display"},  // a custom field's, among the common ones
      {"donors", "donor_firstname", "donor_firstname"}, // no caption: the field's own name
      // The columns every donor list selects: their captions are the view's own, the ids hidden.
      {"donors", "donor_donorid", "Donor ID"},
      {"donors", "DONOR_CITYSTATE", "City, State"},
      {"donors", "donor_queryid", "null"},
      {"donors", "donor_entitytype", "null"},
      {"elsewhere", "donor_display", "donor_display"},  // another type's captions are not its own
  };
  for (const Case& c : cases)
    EXPECT_EQ(script->Eval(std::string("String(columnCaptions('") + c.type + "')('" + c.field + "'))").ToString(), c.caption)
        << c.type << " " << c.field;
}

TEST_F(PageScriptsTest, LeavingTheBuilderPagesEndsTheRunAfterAskingAboutChanges) {
  context->On("LoadDialog", [this](auto) {
    dialog->Set("ReturnValue", com::Variant(true));
    return com::Variant();
  });
  ASSERT_TRUE(com::Call(Builder(), "CreateList").ToBool());
  auto list = com::Get(com::Get(Builder(), "Context"), "CurrentList");
  com::Put(list, "IsDirty", true);

  // Another page of the builder keeps the run without asking.
  EXPECT_TRUE(Leaves("quorvane://sievra/list-process-builder-preview"));
  EXPECT_TRUE(Leaves("QUORVANE://Sievra/List-Process-Builder-Save"));
  EXPECT_TRUE(com::Get(Builder(), "InProcess").ToBool());
  // Any other page asks about the changes: No stays, Yes leaves and ends the run.
  prompts = {com::Variant(std::int32_t{7})};
  EXPECT_FALSE(Leaves("quorvane://donor/donor-overview"));
  EXPECT_TRUE(com::Get(Builder(), "InProcess").ToBool());
  prompts = {com::Variant(std::int32_t{6})};
  const std::size_t rewinds = history->CallsTo("ClearTo").size();
  EXPECT_TRUE(Leaves("quorvane://donor/donor-overview"));
  EXPECT_FALSE(com::Get(Builder(), "InProcess").ToBool());
  EXPECT_FALSE(com::Get(list, "DesignMode").ToBool());
  EXPECT_EQ(history->CallsTo("ClearTo").size(), rewinds) << "the history the shell is moving through was rewound";
  // Nothing in process: no question, and a new list starts.
  prompts = {com::Variant(std::int32_t{7})};
  EXPECT_TRUE(Leaves("quorvane://donor/donor-overview"));
  EXPECT_TRUE(com::Call(Builder(), "CreateList").ToBool());
  // An unchanged list is left without a question.
  com::Put(com::Get(com::Get(Builder(), "Context"), "CurrentList"), "IsDirty", false);
  EXPECT_TRUE(Leaves("quorvane://sievra/list-overview"));
  EXPECT_FALSE(com::Get(Builder(), "InProcess").ToBool());
}

// The overview and the manage page: with no SmartList the table's headings give way to a line
// that says so and how to make one; a list shown, the line goes; the last one gone, it is back.
TEST_F(PageScriptsTest, TheListsPlaceSaysWhenThereAreNoSmartListsYet) {
  script->AddCode(PageScript("lists.js"));
  script->AddCode(kListsPage);
  const std::string none = "none|block|There are no SmartLists yet. To make one, click New SmartList.|1";
  const std::string one = "|none||2";
  struct Case {
    const char* step;
    bool manage;
    const char* statement;  // run before the page fills its table
    const std::string& shown;
  } cases[] = {
      {"no list, overview", false, nullptr, none},
      {"no list, manage page", true, nullptr, none},
      {"a list of the user's, overview", false,
       "INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name], FKcategory) "
       "VALUES (7, 'donors', -1, 0, 0, 'Lovelaces', 1)",
       one},
      {"the same, manage page", true, nullptr, one},
      {"the last one deleted", true, "DELETE FROM donor_saved_lists", none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    if (c.statement) Sql(c.statement);
    script->Eval(std::string("listTable(") + (c.manage ? "true" : "false") + ")");
    EXPECT_EQ(script->Eval("[lists.style.display, nolists.style.display, nolists.textContent, lists.children.length].join('|')")
                  .ToString(),
              c.shown);
    EXPECT_EQ(script->Eval("message.textContent").ToString(), "");
  }
}

// Each list's "Criteria" opens the criteria dialog for that list, its name and id on the page's
// clipboard.
TEST_F(PageScriptsTest, AListsCriteriaActionOpensTheCriteriaDialogForThatList) {
  Sql("INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name], FKcategory) "
      "VALUES (7, 'donors', -1, 0, 0, 'Lovelaces', 1)");
  const std::string id = Scalar("SELECT MAX(id) FROM donor_saved_lists").ToDisplayString();
  std::vector<std::string> opened;
  std::map<std::string, std::string> seen;
  context->On("LoadDialog", [&](std::span<com::Variant> a) {
    opened.push_back(a[1].Deref().ToString());
    for (const auto& [k, v] : clipboard->values) seen[k] = v.ToString();
    dialog->Set("ReturnValue", com::Variant(true));
    return com::Variant();
  });
  script->AddCode(PageScript("lists.js"));
  script->AddCode(kListsPage);
  script->AddCode(R"(
    function actions() { var cells = lists.children[1].children; return cells[cells.length - 1].children[0].children; }
    function click(caption) { actions().filter(function (b) { return b.textContent === caption; })[0].onclick(); }
  )");
  script->Eval("listTable(false)");
  EXPECT_EQ(script->Eval("actions().map(function (b) { return b.textContent; }).join('|')").ToString(),
            "Open|Edit|Copy|Criteria");
  script->Eval("click('Criteria')");
  EXPECT_EQ(script->Eval("message.textContent").ToString(), "");
  EXPECT_EQ(opened, std::vector<std::string>{"dialog-smartlist-viewcriteria.htm"});
  EXPECT_EQ(seen, (std::map<std::string, std::string>{{"Value|title", "SmartList Criteria"},
                                                      {"Value|heading", ""},
                                                      {"Value|fromname", "Lovelaces"},
                                                      {"Value|fromid", id}}));
}

// The criteria dialog's page shows the list's filter sets, each with its criteria.
TEST_F(PageScriptsTest, TheCriteriaPageShowsTheListsFilterSets) {
  auto list = StoreList(ServicesVariant(), {"by state", "donors", {{{"donor-state", "MA"}}}, {{{"donor-state", "NY"}}},
                                            {"donor_display"}, "", {}});
  clipboard->Set("Value|fromid", com::Variant(list->id)).Set("Value|fromname", com::Variant("by state"));
  const std::string page = PageScript("dialog-smartlist-viewcriteria.htm");
  const std::size_t from = page.find("<script>") + 8;
  script->AddCode(page.substr(from, page.find("</script>", from) - from));
  script->AddCode(R"(
    function part(id) {
      return { id: id, style: {}, textContent: '', children: [], appendChild: function (c) { this.children.push(c); } };
    }
    var heading = part('heading'), criteria = part('criteria'), message = part('message');
    var parts = { heading: heading, criteria: criteria, message: message };
    var document = { createElement: function () { return part(''); },
                     getElementById: function (id) { return parts[id] || null; } };
    function shown(r) { return r.children.map(function (c) { return c.textContent; }).join(','); }
  )");
  script->Eval("init()");
  EXPECT_EQ(script->Eval("message.textContent").ToString(), "");
  EXPECT_EQ(script->Eval("heading.textContent").ToString(), "by state");
  EXPECT_EQ(script->Eval("criteria.children.map(shown).join('|')").ToString(),
            "Include,|,donor-state|Exclude,|,donor-state");  // the test lists describe a criterion by its key
}

TEST_F(PageScriptsTest, ABuilderPageReachedAfterItsRunEndedSaysSoAndLeadsToTheOverview) {
  // The page's parts: what it shows and its message box.
  script->AddCode(R"(
    function part(id) {
      return { id: id, style: {}, textContent: '', children: [], appendChild: function (c) { this.children.push(c); } };
    }
    var sets = part('sets'), message = part('message');
    var document = { body: { children: [sets, message] }, createElement: function () { return part(''); },
                     getElementById: function (id) { return id === 'message' ? message : null; } };
  )");
  EXPECT_FALSE(script->Eval("builderRunning()").ToBool());
  EXPECT_EQ(script->Eval("[sets.style.display, message.style.display, message.textContent, "
                         "message.children[0].textContent].join('|')")
                .ToString(),
            "none|block|No SmartList is being built.|SmartLists");
  // Its button goes to the overview (the shell's navigation taken by the page's own helper).
  script->AddCode("var went = ''; go = function (url) { went = url; };");
  script->Eval("message.children[0].onclick()");
  EXPECT_EQ(script->Eval("went").ToString(), "quorvane://sievra/list-overview");

  context->On("LoadDialog", [this](auto) {
    dialog->Set("ReturnValue", com::Variant(true));
    return com::Variant();
  });
  ASSERT_TRUE(com::Call(Builder(), "CreateList").ToBool());
  EXPECT_TRUE(script->Eval("builderRunning()").ToBool());
}

}  // namespace
}  // namespace sievra::testing

namespace sievra::testing {
namespace {

// A double click on a row opens its record with the page's records to step through: a record
// that several rows repeat is listed once, at its first place, and the row's place is that one.
TEST_F(PageScriptsTest, ARowOpensItsRecordWithEachRecordOfThePageOnce) {
  script->AddCode(R"(
    var opened = '';
    var shown = { id: 12, ContentType: 'donors', ListView: { HandleDefaultAction: function (pos, id, entity, browse) {
      var ids = [];
      for (var i = 1; i <= browse.Count; i++) ids.push(browse.Item(i));
      opened = [pos, id, browse.Key, ids.join(' ')].join('|');
    } } };
  )");
  struct Case {
    const char* ids;
    int row;
    const char* opened;
  } cases[] = {
      {"[5, 7, 9]", 1, "2|7|12|5 7 9"},
      {"[5, 7, 5, 9]", 2, "1|5|12|5 7 9"},
      {"[5, 7, 5, 9]", 3, "3|9|12|5 7 9"},
  };
  for (const Case& c : cases) {
    script->Eval(std::string("openRecord(shown, ") + c.ids + ", " + std::to_string(c.row) + ")");
    EXPECT_EQ(script->Eval("opened").ToString(), c.opened) << c.ids << " row " << c.row;
  }
}

}  // namespace
}  // namespace sievra::testing
