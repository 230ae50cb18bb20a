// Every page the module's routes and dialogs load: the file is there, its scripts run on the
// script engine over the test host (a small page of elements made on demand) and its start
// says nothing went wrong; the batch-update pages of updates this program runs are their own,
// and only those whose part of the program is not installed are the one "not available" page.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "bvcontrols/QueryBuilderDetails.h"
#include "com/late.h"
#include "list_cases.h"
#include "script/ScriptControl.h"
#include "sievra/Module.h"
#include "sievra/Services.h"

namespace sievra::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A page's elements, made when a script first asks for them; the message box is one of them.
constexpr const char* kPageStub = R"(
  function part(id) {
    return { id: id, style: {}, textContent: '', value: '', children: [], options: [], className: '',
             appendChild: function (c) { this.children.push(c); if (this.options && c.value !== undefined) this.options.push(c); return c; },
             getAttribute: function () { return null; }, focus: function () {}, select: function () {} };
  }
  var parts = {};
  var document = { body: { children: [] }, createElement: function () { return part(''); },
                   querySelectorAll: function () { return []; },
                   getElementById: function (id) { return parts[id] || (parts[id] = part(id)); } };
  var window = { external: external, location: { search: '', href: 'quorvane://sievra/page' },
                 addEventListener: function (name, fn) { if (name === 'load') fn(); } };
  // The criterion editor the criteria dialogs place (a control of its own, tested there).
  var QBD = { Initialize: function () {}, SetCategory: function () {}, ClearCategory: function () {},
              SetContext: function () {}, InputProblem: function () { return ''; } };
)";

class RoutePagesTest : public SievraFixture {
 protected:
  void SetUp() override {
    SievraFixture::SetUp();
    OpenJet();
    Seed(*this, false);
    donorList = StoreList(ServicesVariant(), {"ma", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"},
                                              Sort("donor_display", "ASC"), {}})->id;
  }
  // Runs the page's scripts and its start, then `then` (what the user does on it); answers the
  // message it shows ("" when none) or the script error.
  std::string Load(const std::string& file, const std::string& then = "") {
    const fs::path ui = BV_SIEVRA_UI;
    const std::string html = ReadFile(ui / file);
    // A page of another module (named by its whole path) loads its scripts from its own folder.
    const fs::path folder = (ui / file).parent_path();
    auto script = com::MakeObject<script::ScriptControl>();
    script->SetLanguage("JavaScript");
    script->AddObject("external", app.get(), false);
    if (editor) script->AddObject("editor", editor.get(), false);
    try {
      script->AddCode(kPageStub);
      static const std::regex tag(R"re(<script(?: src="([^"]+)")?>([\s\S]*?)</script>)re");
      for (std::sregex_iterator it(html.begin(), html.end(), tag), end; it != end; ++it) {
        std::string src = (*it)[1];
        if (src.rfind("../sievra/", 0) == 0) src = src.substr(10);
        // The program's page helpers come from the core's folder beside this module's.
        // The donors module's shared scripts, as the program installs them.
        const fs::path file = src == "../provider/provider.js"  ? fs::path(BV_PROVIDER_JS)
                              : src.rfind("../donor/", 0) == 0 ? fs::path(BV_APP_DIR) / "Cache/1033/donor" / src.substr(9)
                                                               : folder / src;
        script->AddCode(src.empty() ? (*it)[2].str() : ReadFile(file));
      }
      std::smatch onload;
      if (std::regex_search(html, onload, std::regex(R"re(onload="([^"]*)")re"))) script->Eval(onload[1].str());
      if (!then.empty()) script->Eval(then);
      return script->Eval("parts.message ? parts.message.textContent : ''").ToString();
    } catch (const com::ComError& e) {
      return "script error: " + e.description();
    }
  }
  std::int32_t donorList = 0;
  com::ComPtr<com::IDispatch> editor;  // a control the test hands the page as "editor"
};

TEST_F(RoutePagesTest, EveryRoutedPageAndDialogIsThereAndStartsCleanly) {
  // The pages the routes load, as the module asks the host for them.
  std::set<std::string> files;
  context->On("LoadTitlebar", [&](std::span<com::Variant> a) { files.insert(a[1].Deref().ToString()); return com::Variant(); });
  context->On("LoadPanel", [&](std::span<com::Variant> a) { files.insert(a[1].Deref().ToString()); return com::Variant(); });
  context->On("LoadNavbar", [&](std::span<com::Variant> a) { files.insert(a[1].Deref().ToString()); return com::Variant(); });
  auto module = com::MakeObject<Module>();
  std::string name;
  module->Load(name);
  std::vector<std::string> routes = {"/list-overview", "/list-manage", "/list-process-builder-add-criteria",
                                     "/list-process-builder-preview", "/list-process-builder-save", "/list-browse-list",
                                     "/pick-donor-list", "/manage-database-export", "/manage-database-massdelete",
                                     "/manage-smartlist-categories", "/manage-batchupdates-add-mailing"};
  for (const char* page : kBatchUpdatePages) routes.push_back(std::string("/") + page);
  for (const auto& r : routes) {
    bool save = true;
    module->Navigate(r, save);
  }
  EXPECT_EQ(files.size(), 10u + 39u + 5u) << "pages, title bars and navigation bars";
  // The dialogs the module's services and the donors module's dialog verbs open.
  for (const char* dialog : {"dialog-smartlist-copyname.htm", "dialog-reportopen.htm", "dialog-smartlist-viewcriteria.htm",
                             "list-dialog-content-type.htm", "list-dialog-criteria.htm", "list-dialog-filters.htm",
                             "list-dialog-filters2.htm", "list-dialog-save.htm", "dialog-customize-listfavorites.htm",
                             "list-dialog-delete-personal.htm", "list-dialog-delete-personal2.htm",
                             "list-dialog-rename-personal.htm", "list-dialog-rename-personal2.htm"})
    files.insert(dialog);

  const std::string marker = R"(<meta name="page-kind" content="not-available">)";
  // The builder's pages show the list of a run.
  context->On("LoadDialog", [this](auto) {
    dialog->Set("ReturnValue", com::Variant(true));
    return com::Variant();
  });
  const com::Variant builder = com::Get(com::Get(ServicesVariant(), "ListManager"), "Builder");
  ASSERT_TRUE(com::Call(builder, "CreateList").ToBool());
  com::Put(com::Get(com::Get(builder, "Context"), "CurrentList"), "ContentType", "donors");
  // The inputs the dialogs' openers put on the clipboard.
  const com::Variant list = com::Call(com::Get(ServicesVariant(), "ListManager"), "GetList", donorList);
  clipboard->Set("Value|list", list).Set("Value|fromid", com::Variant(donorList)).Set("Value|fromname", com::Variant("ma"));
  clipboard->Set("Value|filtersetid", com::Get(com::Call(com::Get(list, "FilterSets"), "Item", std::int32_t{1}), "id"));
  session->Set("Value|batch-updates-smartlist", com::Variant(std::to_string(donorList)));
  session->Set("Value|batch-updates-choice", com::Variant("change-status"));
  clipboard->Set("Value|ListId", com::Variant(std::to_string(donorList)));
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    if (file.rfind("../donor/", 0) == 0) {  // the donors module's setup title bar
      EXPECT_TRUE(fs::exists(fs::path(BV_APP_DIR) / "Cache/1033/donor" / file.substr(9)));
      continue;
    }
    ASSERT_TRUE(fs::exists(fs::path(BV_SIEVRA_UI) / file));
    const std::string html = ReadFile(fs::path(BV_SIEVRA_UI) / file);
    EXPECT_EQ(html.find(marker), std::string::npos);
    // Every route has a page of its own in the program too: none is the "not available" page.
    EXPECT_EQ(ReadFile(fs::path(BV_APP_DIR) / "Cache/1033/sievra" / file).find(marker), std::string::npos);
    EXPECT_EQ(html.find("data-until"), std::string::npos);
    if (file == "list-browse-list.htm") continue;  // opened with a list's id in its address, walked on the desktop
    EXPECT_EQ(Load(file), "");
  }
  // The donors module's dialog verbs find the personal-list pages in its own folder.
  for (const char* dialog : {"list-dialog-delete-personal.htm", "list-dialog-delete-personal2.htm",
                             "list-dialog-rename-personal.htm", "list-dialog-rename-personal2.htm"})
    EXPECT_TRUE(fs::exists(fs::path(BV_APP_DIR) / "Cache/1033/donor" / dialog)) << dialog;
}

// Next with no update chosen says so in the line that asks for the choice, not in a box above
// the list (which would move the list under the pointer); a choice then puts the line back.
TEST_F(RoutePagesTest, TheUpdatesNextWithNothingChosenSaysSoInTheChoicesLine) {
  const std::string line = " parts.message = { textContent: byId('chosen').textContent + '|' + byId('chosen').className };";
  EXPECT_EQ(Load("manage-batchupdates.htm", "navNextChoice();" + line), "Choose an update.|count refused");
  session->Set("Value|batch-updates-choice", com::Variant("change-status"));
  EXPECT_EQ(Load("manage-batchupdates.htm", "navNextChoice = function () {}; showChosenList();" + line),
            "Next chooses the SmartList of donors to update.|count");
}

// The notes, tasks and mailing pages refuse what is missing or wrong in words, before they ask
// or run anything: the fields the user filled are the page's named values.
TEST_F(RoutePagesTest, TheActionAndMailingUpdatesRefuseBadValuesInWords) {
  session->Set("Value|batch-updates-smartlist", com::Variant(std::to_string(donorList)));
  const struct {
    const char* page;
    const char* fields;  // name: value, as the page's fields hold them
    const char* message;
  } cases[] = {
      {"manage-batchupdates-add-note.htm", "{ title: '  ', body: 'Called' }", "Enter the Title."},
      {"manage-batchupdates-add-task.htm", "{ title: 'Call', due: '2/30/2025', user: '' }",
       "Enter the Due Date as a date (month/day/year), such as 3/15/2024."},
      {"manage-batchupdates-add-task.htm", "{ title: 'Call', due: '3/1/2025', user: '' }", "Choose the User."},
      {"manage-batchupdates-complete-task.htm", "{ title: '' }", "Choose the Task."},
      {"manage-batchupdates-add-mailing.htm", "{}", "Choose what the mailing makes: letters or e-mail, labels or envelopes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // The fields as the page's document gives them; the mailing page's choice is none.
    const std::string then =
        std::string("var given = ") + c.fields + "; document.querySelectorAll = function () { return Object.keys(given).map("
        "function (k) { return { value: given[k], getAttribute: function () { return k; } }; }); };"
        " document.querySelector = function () { return null; };"
        " mailingManager = function () { return {}; }; initMailing && pageMode === 'mailing' && initMailing(); navNext();";
    EXPECT_EQ(Load(c.page, then), c.message);
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM actions_actions").ToInt32(), 0);
}

// The donors module's dialog that adds a SmartList's donors to a mailing list runs this module's
// batch update: no list chosen is refused in words; a list chosen adds the donors, and the
// dialog says how many.
TEST_F(RoutePagesTest, TheDialogAddingASmartListsDonorsToAMailingListAddsThemOnce) {
  auto listManage = NewBag();
  listManage->On("WriteDonorsMailingListsAggregates", [](auto) { return com::Variant(); });
  auto donorModule = NewBag(modules->Get("donor").ToDispatch());
  donorModule->Set("ListManage", AsVariant(listManage));
  modules->Set("donor", AsVariant(donorModule));
  Sql("INSERT INTO donor_list_mailinglists ([value], contentType) VALUES ('News', -1)");
  const std::string news = Scalar("SELECT Max(id) FROM donor_list_mailinglists WHERE [value] = 'News'").ToDisplayString();
  clipboard->Set("Value|ListId", com::Variant(std::to_string(donorList)));
  const std::string page = std::string(BV_APP_DIR) + "/Cache/1033/donor/dialog-add-donorto-mailinglist.htm";
  const std::string members = "SELECT COUNT(*) FROM donor_mailing_lists WHERE FKListId = " + news;
  EXPECT_EQ(Load(page, "document.getElementById('list').value = ''; ok();"), "Choose the Mailing List.");
  EXPECT_EQ(Scalar(members).ToInt32(), 0);
  EXPECT_EQ(Load(page, "document.getElementById('list').value = '" + news + "'; ok();"
                       " parts.message = { textContent: document.getElementById('about').textContent };"),
            "2 donors were added.");
  EXPECT_EQ(Scalar(members).ToInt32(), 2);
  // A second time none is added twice.
  EXPECT_EQ(Load(page, "document.getElementById('list').value = '" + news + "'; ok();"
                       " parts.message = { textContent: document.getElementById('about').textContent };"),
            "No donor was added: every donor of the SmartList is on the mailing list already.");
  EXPECT_EQ(Scalar(members).ToInt32(), 2);
}

TEST_F(RoutePagesTest, ASmartListNameThatIsBlankOrTooLongIsRefusedAndTheListKeepsItsName) {
  clipboard->Set("Value|list", com::Call(com::Get(ServicesVariant(), "ListManager"), "GetList", donorList));
  const std::string list = std::to_string(donorList), tooLong(256, 'x');
  const struct {
    const char* page;
    std::string act;
    const char* message;
  } cases[] = {
      {"list-dialog-save.htm", "document.getElementById('listname').value = '   '; ok();", "Enter the name of the SmartList."},
      {"list-dialog-save.htm", "document.getElementById('listname').value = '" + tooLong + "'; ok();",
       "The name of a SmartList may be at most 255 characters long."},
      {"list-dialog-rename-personal.htm", "document.getElementById('list').value = '" + list + "'; document.getElementById('newname').value = ' '; ok();",
       "Enter the new name of the SmartList."},
      {"list-dialog-rename-personal.htm", "document.getElementById('list').value = '" + list + "'; document.getElementById('newname').value = '" + tooLong + "'; ok();",
       "The name of a SmartList may be at most 255 characters long."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.act.substr(0, 60));
    EXPECT_EQ(Load(c.page, c.act), c.message);
    const com::Variant stored = com::Call(com::Get(ServicesVariant(), "ListManager"), "GetList", donorList);
    EXPECT_EQ(com::Get(stored, "Name").ToString(), "ma");
  }
  // A good name is taken, trimmed, and the dialog answers True.
  EXPECT_EQ(Load("list-dialog-save.htm",
                 "var answered; closeDialog = function (a) { answered = a; };"
                 " document.getElementById('listname').value = '  Donors in MA  '; ok();"
                 " parts.message = { textContent: answered === true ? '' : 'no answer' };"),
            "");
  EXPECT_EQ(com::Get(com::Call(com::Get(ServicesVariant(), "ListManager"), "GetList", donorList), "Name").ToString(),
            "Donors in MA");
}

// The criteria dialog over the real criterion editor: a text match with an empty text is
// complete, so OK adds it as a criterion without a value; a criterion the editor finds
// incomplete is still refused in its words.
TEST_F(RoutePagesTest, TheCriteriaDialogAddsATextMatchWithAnEmptyText) {
  const com::Variant list = com::Call(com::Get(ServicesVariant(), "ListManager"), "GetList", donorList);
  clipboard->Set("Value|list", list);
  const com::Variant set = com::Call(com::Get(list, "FilterSets"), "Item", std::int32_t{1});
  clipboard->Set("Value|filtersetid", com::Get(set, "id"));
  const struct {
    const char* category;
    const char* message;  // what the dialog says ("" when it closes with True)
    std::int32_t added;
  } cases[] = {
      {"donor-city", "", 1},
      {"total-given", "Enter the amount for Total Given.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    auto control = com::MakeObject<bvcontrols::QueryBuilderDetails>();
    control->Initialize(AsVariant(app), com::Variant("donors"));
    editor = control;
    const std::int32_t before = com::Get(com::Get(set, "filters"), "Count").ToInt32();
    const std::string shown = Load("list-dialog-filters.htm",
                                   std::string("QBD = editor; byId('category').value = '") + c.category + "'; pick();"
                                   " var answered; closeDialog = function (a) { answered = a; }; ok();"
                                   " if (answered === true) parts.message = { textContent: '' };");
    EXPECT_EQ(shown, c.message);
    const com::Variant filters = com::Get(set, "filters");
    ASSERT_EQ(com::Get(filters, "Count").ToInt32(), before + c.added);
    if (!c.added) continue;
    const com::Variant added = com::Call(filters, "Item", com::Get(filters, "Count"));
    EXPECT_EQ(com::Get(added, "Filter").ToString(), c.category);
    EXPECT_EQ(com::Get(added, "Context").ToString(), c.category);
  }
}

}  // namespace
}  // namespace sievra::testing
