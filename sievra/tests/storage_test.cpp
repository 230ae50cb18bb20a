// Saved lists and their criteria sets: storing, numbering, reading back, the exclusive-set
// rules, the owner check, and the transaction around a save or a delete.
#include "com/late.h"
#include "list_cases.h"
#include "procedures/accessors.h"
#include "sievra/Filters.h"
#include "sievra/Settings.h"
#include "sievra/SmartList.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace sievra::testing {
namespace {

class StorageTest : public SievraFixture {
 protected:
  void SetUp() override {
    SievraFixture::SetUp();
    OpenJet();
  }
  com::Variant Manager() { return com::Get(ServicesVariant(), "ListManager"); }
  com::ComPtr<SmartList> Load(std::int32_t id) { return AsSmartList(com::Call(Manager(), "GetList", id)); }
  std::vector<std::vector<std::string>> FilterRows(std::int32_t list) {
    return Rows("SELECT setid, includes, filter, context FROM donor_saved_lists_filters WHERE parent = " + std::to_string(list) +
                    " ORDER BY setid, id",
                4);
  }
};

TEST_F(StorageTest, SetsAreNumberedFrom10000AndComeBackWithTheirCriteria) {
  auto list = StoreList(ServicesVariant(), {"sets", "donors", {{{"donor-state", "MA"}, {"donor-lastname", "A"}}},
                                            {{{"donor-group", "1"}}}, {"donor_display"}, "", {}});
  const auto rows = FilterRows(list->id);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], "10000");
  EXPECT_EQ(rows[2][0], "10001");
  EXPECT_EQ(rows[2][3], "donor-group:1");
  auto& sets = list->FilterSets();
  ASSERT_EQ(sets.items.size(), 2u);
  EXPECT_TRUE(sets.items[0]->includes);
  EXPECT_FALSE(sets.items[1]->includes);
  EXPECT_EQ(sets.items[0]->filters->Count(), 2);
  // Two new sets on a stored list follow the highest stored number.
  for (int i = 0; i < 2; ++i) {
    auto s = sets.Add(true);
    s->filters->Add("donor-state", "VT", com::Variant(), com::Missing(), com::Missing());
    s->isDirty = true;
  }
  list->Update();  // criteria changed, the list's own values did not: it is saved all the same
  const auto after = FilterRows(list->id);
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[3][0], "10002");
  EXPECT_EQ(after[4][0], "10003");
}

TEST_F(StorageTest, RemovedSetsAndCriteriaLeaveTheTableAtTheNextSave) {
  auto list = StoreList(ServicesVariant(), {"remove", "donors", {{{"donor-state", "MA"}, {"donor-state", "NH"}}, {{"donor-state", "VT"}}},
                                            {}, {"donor_display"}, "", {}});
  auto& sets = list->FilterSets();
  sets.PurgeFilter(sets.items[0]->id, sets.items[0]->filters->items[1]->id);
  sets.Remove(sets.items[1]->id);
  list->Update();
  const auto rows = FilterRows(list->id);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][3], "donor-state:MA");
}

TEST_F(StorageTest, CriteriaKeysAndDataMakeTheContextAndTemporaryIdsCountUp) {
  auto list = AsSmartList(com::Call(Manager(), "CreateList"));
  auto set = list->FilterSets().Add(true);
  struct Case {
    std::string key, data, context;
  } cases[] = {{"donor-state", "", "donor-state"}, {"donor-state", "MA", "donor-state:MA"}, {"total-given", "3:5", "total-given:3:5"}};
  std::int32_t n = 0;
  for (const auto& c : cases) {
    com::Variant f = set->filters->Add(c.key, c.data, com::Missing(), com::Missing(), com::Missing());
    EXPECT_EQ(com::Get(f, "Context").ToString(), c.context);
    EXPECT_EQ(com::Get(f, "id").ToInt32(), ++n);
  }
  struct Index {
    com::Variant index;
    bool fails;
  } indexes[] = {{com::Variant(0), true}, {com::Variant(-1), true}, {com::Variant(""), true}, {com::Variant(1), false}};
  for (const auto& i : indexes) {
    bool failed = false;
    try {
      com::Get(com::Variant(com::ComPtr<com::IDispatch>(set->filters)), "Item", i.index);
    } catch (const com::ComError& e) {
      failed = e.number() == 9;
    }
    EXPECT_EQ(failed, i.fails) << i.index.ToString();
  }
}

TEST_F(StorageTest, AnotherUsersListIsNotChangedOrDeleted) {
  auto list = StoreList(ServicesVariant(), {"theirs", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  Sql("UPDATE donor_saved_lists SET userId = 99 WHERE id = " + std::to_string(list->id));
  denied.insert("settings/customize");
  auto other = Load(list->id);
  other->name = "mine now";
  other->ownDirty = true;
  for (auto action : {+[](SmartList& l) { l.Update(); }, +[](SmartList& l) { l.Delete(); }}) {
    bool refused = false;
    try {
      action(*other);
    } catch (const com::ComError& e) {
      refused = e.description().find("belongs to another user") != std::string::npos;
    }
    EXPECT_TRUE(refused);
  }
  EXPECT_EQ(Scalar("SELECT name FROM donor_saved_lists WHERE id = " + std::to_string(list->id)).ToString(), "theirs");
  // Shared with AllowEdit, it may be changed.
  Sql("UPDATE donor_saved_lists SET shared = -1, allowEdit = -1 WHERE id = " + std::to_string(list->id));
  auto shared = Load(list->id);
  shared->name = "edited";
  shared->ownDirty = true;
  shared->Update();
  EXPECT_EQ(Scalar("SELECT name FROM donor_saved_lists WHERE id = " + std::to_string(list->id)).ToString(), "edited");
}

TEST_F(StorageTest, DeletingTheTemplateClearsItsDefaultAndTheRowsGoTogether) {
  auto list = StoreList(ServicesVariant(), {"template", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  defaults["DonorSmartListTemplate"] = std::to_string(list->id);
  EXPECT_EQ(com::Call(ServicesVariant(), "GetSmartListTemplate", "donors").ToString(), std::to_string(list->id));
  EXPECT_EQ(com::Call(ServicesVariant(), "GetSmartListTemplate", "Donors").ToString(), "");
  list->Delete();
  EXPECT_EQ(defaults["DonorSmartListTemplate"], "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_saved_lists_filters WHERE parent = " + std::to_string(list->id)).ToInt32(), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_saved_lists WHERE id = " + std::to_string(list->id)).ToInt32(), 0);
}

TEST_F(StorageTest, AFailedSaveLeavesNeitherTheRowNorItsCriteria) {
  auto list = AsSmartList(com::Call(Manager(), "CreateList"));
  list->SetContentType("donors");
  auto set = list->FilterSets().Add(true);
  set->filters->Add("donor-state", "MA", com::Variant(), com::Missing(), com::Missing());
  set->isDirty = true;
  Sql("DROP TABLE donor_saved_lists_filters");
  EXPECT_THROW(list->Update(), com::ComError);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_saved_lists").ToInt32(), 0);
}

TEST_F(StorageTest, AListLoadsOnceAndReportsAMissingRow) {
  auto list = com::MakeObject<SmartList>();
  list->Load(424242);
  EXPECT_EQ(LastReport(), "List was not found in db: 424242");
  EXPECT_EQ(list->id, 0);
  auto stored = StoreList(ServicesVariant(), {"once", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  stored->Load(stored->id);
  EXPECT_EQ(LastReport(), "List has already been loaded: " + std::to_string(stored->id));
  stored->SetContentType("donations");
  EXPECT_EQ(LastReport(), "Once the content type has been set, it cannot be changed");
  EXPECT_EQ(stored->contentType, "donors");
}

TEST_F(StorageTest, ParametersOfADonorListCarryFourDistancesAndReadTheirDefaults) {
  auto list = AsSmartList(com::Call(Manager(), "CreateList"));
  list->SetContentType("donors");
  auto& params = list->Params();
  EXPECT_EQ(params.GetValue("customdistance/distance3", com::Variant("name"), com::Missing(), com::Missing()).ToString(),
            "Distance From Location 3");
  EXPECT_EQ(params.GetValue("customperiods", com::Variant("active"), com::Variant("false"), com::Missing()).ToString(), "false");
  com::Variant v("km");
  params.PutValue("customdistance/distance1", "distance", v, com::Missing());
  EXPECT_EQ(params.GetValue("customdistance/distance1", com::Variant("distance"), com::Missing(), com::Missing()).ToString(), "km");
  com::Variant zip("02134");
  params.PutValue("distance2", "zip", zip, com::Missing());  // the first such element anywhere
  EXPECT_EQ(params.GetValue("customdistance/distance2", com::Variant("zip"), com::Missing(), com::Missing()).ToString(), "02134");
  const std::string before = params.Xml();
  params.PutValue("nowhere", "x", v, com::Missing());
  EXPECT_EQ(params.Xml(), before);
  EXPECT_EQ(LastReport(), "");
  auto gifts = AsSmartList(com::Call(Manager(), "CreateList"));
  gifts->SetContentType("donations");
  EXPECT_EQ(gifts->Params().GetValue("customdistance", com::Variant("active"), com::Variant("none"), com::Missing()).ToString(), "none");
}

}  // namespace
}  // namespace sievra::testing

namespace sievra::testing {
namespace {

TEST_F(StorageTest, SettingsComeFromTheNewestRevisionAndGiveTheSelectDocument) {
  donorDefinitions->Add(Definition(12, 2, "Region"));
  auto list = AsSmartList(com::Call(com::Get(ServicesVariant(), "ListManager"), "CreateList"));
  list->SetContentType("donors");
  list->designMode = true;
  struct Case {
    std::string stored;  // the list's own settings
    std::vector<std::string> keys;  // the select document's keys
  } cases[] = {
      {"", {"donor_display", "donor_city", "donor_state"}},
      {"<settings revision=\"2\"><columns><column field=\"donor_zip\" key=\"donor_zip\" visible=\"true\">Zip</column></columns></settings>",
       {"donor_zip"}},
      {"<settings revision=\"0\"><columns><column field=\"donor_zip\" key=\"donor_zip\" visible=\"true\">Zip</column></columns></settings>",
       {"donor_display", "donor_city", "donor_state"}},
  };
  for (const auto& c : cases) {
    list->settingsXml = c.stored;
    auto settings = list->Settings("main" + std::to_string(&c - cases));
    settings->WriteSelectXML();
    xml::Document doc;
    ASSERT_TRUE(doc.LoadXml(list->selectXml));
    std::vector<std::string> keys;
    for (auto& f : doc.SelectNodes("/select/field")->Nodes()) keys.push_back(f->Attribute("key").value_or(""));
    EXPECT_EQ(keys, c.keys) << c.stored;
  }
  // The drop-list custom field is offered as a hidden column with the registration's source.
  list->settingsXml.clear();
  auto settings = list->Settings("fields");
  xml::Node* root = xml::Node::FromDispatch(com::DispatchOf(settings->Root()));
  auto column = root->SelectSingleNode("//column[@field='custom_FKcustom12']");
  ASSERT_TRUE(column);
  EXPECT_EQ(column->Attribute("key").value_or(""), "custom12");
  EXPECT_EQ(column->Attribute("visible").value_or(""), "false");
  EXPECT_EQ(column->Attribute("src").value_or(""), "SELECT id, value FROM donor_list_custom12");
  EXPECT_EQ(column->Attribute("control").value_or(""), "4");
  // In design mode the settings are the list's: saving puts them into the list's text.
  settings->Save(com::Missing());
  EXPECT_NE(list->settingsXml.find("custom_FKcustom12"), std::string::npos);
  EXPECT_TRUE(settings->IsCustomized());
}

// A failure while the dynamic columns are made is reported with every step it passed through.
TEST_F(StorageTest, AFailingDynamicColumnIsReportedThroughEachStep) {
  donorDefinitions->Add(Definition(12, 2, "Region"));
  auto list = AsSmartList(com::Call(com::Get(ServicesVariant(), "ListManager"), "CreateList"));
  list->SetContentType("donors");
  list->designMode = true;
  list->Settings("fine");
  EXPECT_EQ(LastReport(), "");
  list->settingsXml = "<settings revision=\"9\"/>";
  list->Settings("no columns");
  EXPECT_EQ(LastReport(),
            "Error initializing settings >> Could not parse dynamic columns >> Could not load dynamic columns >> The settings "
            "have no columns element.");
  list->settingsXml.clear();
  sdkSievra->On("GetNewColumn", [](auto) -> com::Variant { throw com::ComError(com::E_FAIL, "sdk", "no column"); });
  list->Settings("failing");
  EXPECT_EQ(LastReport(),
            "Error initializing settings >> Could not parse dynamic columns >> Could not get dynamic columns >> Could not get "
            "custom columns >> Could not get custom columns >> no column");
}

// Outside design mode a saved choice is the user's: it is stored under the user settings key,
// so the settings read again (as every save does) show it.
TEST_F(StorageTest, AUsersSavedColumnChoiceIsWhatTheSettingsReadBack) {
  // The user's copy is a preference of the open document, as in the program.
  benivo::modProvider::SetDocumentProvider(com::ComPtr<com::IDispatch>(doc));
  struct Unset {
    ~Unset() { benivo::modProvider::SetDocumentProvider(nullptr); }
  } unset;
  auto list = AsSmartList(com::Call(com::Get(ServicesVariant(), "ListManager"), "CreateList"));
  list->SetContentType("donors");
  auto settings = list->Settings("browse");
  com::ForEach(settings->ColumnDefinitions(com::Variant(false)), [](const com::Variant& c) {
    if (com::Get(c, "field").ToString() == "donor_zip") com::Put(c, "Visible", true);
  });
  settings->Save(com::Missing());
  EXPECT_TRUE(settings->IsCustomized());
  settings->WriteSelectXML();
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(list->selectXml));
  std::vector<std::string> keys;
  for (auto& f : doc.SelectNodes("/select/field")->Nodes()) keys.push_back(f->Attribute("key").value_or(""));
  EXPECT_EQ(keys, (std::vector<std::string>{"donor_display", "donor_city", "donor_state", "donor_zip"}));
}

TEST_F(StorageTest, TheListViewFiresItsEventsWithTheListsType) {
  auto list = AsSmartList(com::Call(com::Get(ServicesVariant(), "ListManager"), "CreateList"));
  list->SetContentType("donations");
  com::Variant view = com::Get(com::Variant(com::ComPtr<com::IDispatch>(list)), "ListView");
  auto menu = NewBag();
  menu->On("Reset", [](auto) { return com::Variant(); });
  menu->On("Track", [](auto) { return com::Variant(std::int32_t{0}); });
  com::Call(view, "ShowActionMenu", AsVariant(menu));
  com::Call(view, "HandleActionMenu", 3, 1, 42, com::Variant(), AsVariant(NewBag()));
  com::Call(view, "HandleDefaultAction", 1, 42, com::Variant(), AsVariant(NewBag()));
  EXPECT_EQ(events, (std::vector<std::string>{"smartlist-showactionmenu", "smartlist-handleactionmenu",
                                              "smartlist-handledefaultaction"}));
  EXPECT_EQ(menu->CallsTo("Track").size(), 1u);
}

// What each event carries: the menu event the list and its menu (reset before anyone adds to it,
// shown after); the handling events the row, no list id, and no entity data for an empty object.
TEST_F(StorageTest, TheListViewsEventDataCarriesTheRowAndOnlyTheMenuEventTheList) {
  auto list = AsSmartList(com::Call(com::Get(ServicesVariant(), "ListManager"), "CreateList"));
  list->SetContentType("donations");
  list->id = 7;
  std::vector<com::Variant> fired;
  loader->On("FireEvent", [&](std::span<com::Variant> a) {
    fired.push_back(a[1].Deref());
    return com::Variant(false);  // a cancelling listener changes nothing
  });
  com::Variant view = com::Get(com::Variant(com::ComPtr<com::IDispatch>(list)), "ListView");
  auto menu = NewBag();
  menu->On("Reset", [](auto) { return com::Variant(); });
  menu->On("Track", [](auto) { return com::Variant(std::int32_t{0}); });
  auto browse = NewBag(), entity = NewBag();
  com::Call(view, "ShowActionMenu", AsVariant(menu));
  com::Call(view, "HandleActionMenu", 3, 1, 42, com::Variant(), AsVariant(browse));
  com::Call(view, "HandleDefaultAction", 2, 43, AsVariant(entity), AsVariant(browse));
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(menu->calls, (std::vector<std::string>{"Reset()", "Track()"}));  // nobody added items
  struct Expect {
    std::int32_t listId, actionId, position, entityId;
    bool hasEntity, hasMenu;
  };
  const Expect expected[] = {{7, 0, 0, 0, false, true}, {0, 3, 1, 42, false, false}, {0, 0, 2, 43, true, false}};
  for (std::size_t i = 0; i < 3; ++i) {
    const com::Variant& d = fired[i];
    const Expect& e = expected[i];
    EXPECT_EQ(com::Get(d, "ListContentType").ToString(), "donations") << i;
    EXPECT_EQ(com::Get(d, "ListId").ToInt32(), e.listId) << i;
    EXPECT_EQ(com::Get(d, "ActionId").ToInt32(), e.actionId) << i;
    EXPECT_EQ(com::Get(d, "Position").ToInt32(), e.position) << i;
    EXPECT_EQ(com::Get(d, "EntityId").ToInt32(), e.entityId) << i;
    EXPECT_EQ(com::Get(d, "EntityData").IsObject(), e.hasEntity) << i;
    EXPECT_EQ(com::Get(d, "ActionMenu").IsObject(), e.hasMenu) << i;
    EXPECT_EQ(com::Get(d, "BrowseList").IsObject(), i > 0) << i;
  }
}

}  // namespace
}  // namespace sievra::testing
