// Saved lists and their criteria sets: storing, numbering, reading back, the exclusive-set
// rules, the owner check, and the transaction around a save or a delete.
#include <fstream>

#include "com/convert.h"
#include "com/late.h"
#include "list_cases.h"
#include "procedures/accessors.h"
#include "sievra/Engine.h"
#include "sievra/Filters.h"
#include "sievra/Settings.h"
#include "sievra/SmartList.h"
#include "testing/slot_order.h"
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
  // A new list of the type in design mode, carrying `stored` as its own settings.
  com::ComPtr<SmartList> DesignList(const std::string& type, const std::string& stored = {}) {
    auto list = AsSmartList(com::Call(Manager(), "CreateList"));
    list->SetContentType(type);
    list->designMode = true;
    list->settingsXml = stored;
    return list;
  }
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
    EXPECT_TRUE(s->isDirty);  // a new set is dirty from its start
    s->filters->Add("donor-state", "VT", com::Variant(), com::Missing(), com::Missing());
  }
  // Criteria changed, the list's own values did not: the list reads dirty, but a save stores
  // nothing (no row, no refresh) until the list itself is marked.
  const std::size_t refreshes = document->CallsTo("ForceUpdate").size();
  EXPECT_TRUE(list->IsDirty());
  list->Update();
  EXPECT_EQ(FilterRows(list->id).size(), 3u);
  EXPECT_EQ(document->CallsTo("ForceUpdate").size(), refreshes);
  EXPECT_TRUE(list->IsDirty());
  list->ownDirty = true;
  list->Update();
  EXPECT_FALSE(list->IsDirty());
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
  // Purging leaves the set as it was; the caller marks it changed, as the criteria page does.
  EXPECT_FALSE(sets.items[0]->isDirty);
  sets.items[0]->isDirty = true;
  sets.Remove(sets.items[1]->id);
  list->ownDirty = true;
  list->Update();
  const auto rows = FilterRows(list->id);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][3], "donor-state:MA");
}

// Purging a set's last criterion keeps the set, inactive and out of the count; its positions
// then give nothing. Clearing every set takes their rows at the next save, so a new set numbered
// afresh from 10000 does not join the old rows of that number.
TEST_F(StorageTest, APurgedSetStaysInactiveAndClearedSetsLeaveNoRowsBehind) {
  auto list = StoreList(ServicesVariant(), {"purge", "donors", {{{"donor-state", "MA"}}, {{"donor-state", "VT"}}}, {},
                                            {"donor_display"}, "", {}});
  auto& sets = list->FilterSets();
  ASSERT_EQ(sets.activeCount, 2);
  auto first = sets.items[0];
  sets.PurgeFilter(first->id, first->filters->items[0]->id);
  EXPECT_EQ(sets.items.size(), 2u);
  EXPECT_FALSE(first->activeSet);
  EXPECT_EQ(sets.activeCount, 1);
  EXPECT_TRUE(com::Get(com::Variant(com::ComPtr<com::IDispatch>(first->filters)), "Item", 1).IsNothing());
  EXPECT_THROW(sets.PurgeFilter(4242, 1), com::ComError);

  sets.RemoveAll();
  EXPECT_TRUE(sets.items.empty());
  EXPECT_EQ(sets.activeCount, 0);
  sets.Add(true)->filters->Add("donor-state", "NH", com::Variant(), com::Missing(), com::Missing());
  list->ownDirty = true;
  list->Update();
  EXPECT_EQ(FilterRows(list->id), (std::vector<std::vector<std::string>>{{"10000", FilterRows(list->id)[0][1], "donor-state",
                                                                           "donor-state:NH"}}));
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
  } indexes[] = {{com::Variant(0), true}, {com::Variant(-1), true}, {com::Variant(""), true}, {com::Variant(0.4), true},
                 {com::Variant(1), false}};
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

// A key is solo when its field's table is marked excludeMode="solo": such a criterion stands alone
// in an exclusion set, and inclusion sets take any criterion.
TEST_F(StorageTest, ASoloCriterionStandsAloneInAnExclusionSet) {
  auto list = AsSmartList(com::Call(Manager(), "CreateList"));
  const com::Variant dom = com::Get(com::Get(ServicesVariant(), "Schema"), "Dom");
  com::Call(com::Call(dom, "selectSingleNode", "/builder/schema/tables/table[@id='donor_ext_aggregates']"), "setAttribute",
            "excludeMode", "solo");
  std::vector<std::string> boxes;
  shell->On("MsgBox", [&](std::span<com::Variant> a) {
    boxes.push_back(a[0].Deref().ToString());
    return com::Variant();
  });
  const std::string exclusive =
      "You are attempting to add criteria to a set that is exclusive.  To add this criteria please select Add New Criteria.";
  const std::string append =
      "You are attempting to append exclusive criteria to other criteria.  To add this criteria please select Add New Criteria.";
  struct Case {
    bool includes;
    std::vector<std::string> held;
    std::string added, box;
  } cases[] = {
      {false, {"donor-state"}, "total-given", append},
      {true, {"donor-state"}, "total-given", ""},
      {false, {}, "total-given", ""},
      {false, {"total-given"}, "donor-state", exclusive},
      {true, {"total-given"}, "donor-state", ""},
      {false, {"donor-state"}, "donor-lastname", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.added + (c.includes ? " in an inclusion set" : " in an exclusion set"));
    auto set = list->FilterSets().Add(c.includes);
    for (const auto& key : c.held) ASSERT_FALSE(set->filters->Add(key, "1", com::Missing(), com::Missing(), com::Missing()).IsEmpty());
    boxes.clear();
    const com::Variant added = set->filters->Add(c.added, "1", com::Missing(), com::Missing(), com::Missing());
    EXPECT_EQ(added.IsEmpty(), !c.box.empty());
    EXPECT_EQ(set->filters->Count(), static_cast<std::int32_t>(c.held.size() + (c.box.empty() ? 1 : 0)));
    EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
  }
}

// A criterion can be used when its module is loaded and, for a field comparison, the module its
// context names after its fifth colon.
TEST_F(StorageTest, ACriterionIsValidWhenTheModulesItNamesAreLoaded) {
  unloaded.insert("events");
  struct Case {
    const char* moduleId;
    const char* context;
    bool valid;
  } cases[] = {
      {"", "donor-state:MA", true},
      {"events", "donor-state:MA", false},
      {"grants", "total-given:4:fieldcompare:donor_lastgiftamount:last-gift-amount", true},
      {"events", "total-given:4:fieldcompare:donor_lastgiftamount:last-gift-amount", false},
      {"grants", "total-given:4:fieldcompare:donor_lastgiftamount:last-gift-amount:events", false},
      {"", "total-given:4:fieldcompare:donor_lastgiftamount:last-gift-amount:", true},
      {"", "total-given:4:FieldCompare:donor_lastgiftamount:last-gift-amount:events", true},
      {"", "donor-state:a:b:c:d:events", true},
  };
  for (const auto& c : cases) {
    auto f = com::MakeObject<ListFilter>();
    f->moduleId = c.moduleId;
    f->context = c.context;
    EXPECT_EQ(f->IsFilterValid(), c.valid) << c.moduleId << " " << c.context;
  }
}

// Only the members that change what is stored make a criterion dirty; copying a set's flag into
// its criteria writes their Includes; a criterion whose row is gone is refused by the data store.
TEST_F(StorageTest, ACriterionIsStoredWhenItsStoredValuesChange) {
  auto stored = StoreList(ServicesVariant(), {"flags", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  auto list = Load(stored->id);
  auto& set = *list->FilterSets().items.front();
  auto criterion = set.filters->items.front();
  const com::Variant f{com::ComPtr<com::IDispatch>(criterion)};
  const std::string row = "SELECT moduleId FROM donor_saved_lists_filters WHERE id = " + std::to_string(criterion->id);
  com::Put(f, "ModuleId", "events");
  com::Put(f, "ModuleDisplay", "Events");
  EXPECT_FALSE(com::Get(f, "IsDirty").ToBool());
  com::Call(f, "Update");
  EXPECT_EQ(Scalar(row).ToString(), "");
  set.UpdateIncludes(list->id, set.id);
  EXPECT_TRUE(com::Get(f, "IsDirty").ToBool());
  com::Call(f, "Update");
  EXPECT_EQ(Scalar(row).ToString(), "events");

  Sql("DELETE FROM donor_saved_lists_filters WHERE id = " + std::to_string(criterion->id));
  com::Put(f, "Context", "donor-state:NH");
  std::int32_t refusal = 0;
  try {
    com::Call(f, "Update");
  } catch (const com::ComError& e) {
    refusal = e.number();
  }
  EXPECT_EQ(refusal, 3021);  // no current record
  EXPECT_TRUE(com::Get(f, "IsDirty").ToBool());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_saved_lists_filters WHERE parent = " + std::to_string(list->id)).ToInt32(), 0);
}

// The list takes no ownership check of its own: two users who save one list write its row in
// turn, and deleting it removes it whoever owns it.
TEST_F(StorageTest, AnotherUsersListIsWrittenInTurnAndDeleted) {
  auto list = StoreList(ServicesVariant(), {"theirs", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  Sql("UPDATE donor_saved_lists SET userId = 99 WHERE id = " + std::to_string(list->id));
  denied.insert("settings/customize");
  auto other = Load(list->id);
  other->name = "mine now";
  other->ownDirty = true;
  other->Update();
  EXPECT_EQ(Scalar("SELECT name FROM donor_saved_lists WHERE id = " + std::to_string(list->id)).ToString(), "mine now");
  EXPECT_EQ(Scalar("SELECT userId FROM donor_saved_lists WHERE id = " + std::to_string(list->id)).ToInt32(), 99);
  other->Delete();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_saved_lists WHERE id = " + std::to_string(list->id)).ToInt32(), 0);
}

TEST_F(StorageTest, DeletingTheTemplateClearsItsDefaultAndTheRowsGoTogether) {
  auto list = StoreList(ServicesVariant(), {"template", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  defaults["DonorSmartListTemplate"] = std::to_string(list->id);
  EXPECT_EQ(com::Call(ServicesVariant(), "GetSmartListTemplate", "donors").ToString(), std::to_string(list->id));
  const com::Variant none = com::Call(ServicesVariant(), "GetSmartListTemplate", "Donors");
  EXPECT_TRUE(none.IsString() && none.ToString().empty()) << "no template is the empty text";
  list->Delete();
  EXPECT_EQ(defaults["DonorSmartListTemplate"], "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_saved_lists_filters WHERE parent = " + std::to_string(list->id)).ToInt32(), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_saved_lists WHERE id = " + std::to_string(list->id)).ToInt32(), 0);
}

// A template counts only under its type's own key, spelt as written, and only while its list exists.
TEST_F(StorageTest, ATemplateIsTheIdOfAnExistingListUnderItsTypesKey) {
  auto list = StoreList(ServicesVariant(), {"template", "donations", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  const std::string id = std::to_string(list->id);
  auto gone = StoreList(ServicesVariant(), {"gone", "pledges", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  const std::string goneId = std::to_string(gone->id);
  gone->Delete();
  struct Case {
    const char* type;
    const char* key;
    std::string value;
    std::string expected;
  };
  const Case cases[] = {
      {"donations", "DonationSmartListTemplate", id, id},
      {"Donations", "DonationSmartListTemplate", id, ""},
      {"donations", "DonationSmartListTemplate", "   ", ""},
      {"pledges", "PledgeSmartListTemplate", goneId, ""},
      {"events", "EventSmartListTemplate", id, ""},
  };
  for (const auto& c : cases) {
    defaults[c.key] = c.value;
    const com::Variant answer = com::Call(ServicesVariant(), "GetSmartListTemplate", c.type);
    // The services object answers text: no template is the empty text.
    EXPECT_TRUE(answer.IsString()) << c.type << " " << c.value;
    EXPECT_EQ(answer.ToString(), c.expected) << c.type << " " << c.value;
    defaults.erase(c.key);
  }
}

TEST_F(StorageTest, TheBaseItemListBracketsItsFilterAndTakesItsSort) {
  com::Variant plain = GetBaseItemList();
  EXPECT_EQ(com::Get(plain, "baseFilter").ToString(), "");
  EXPECT_EQ(com::Get(plain, "BaseSort").ToString(), "");
  com::Variant given = GetBaseItemList("a = 1", "name DESC");
  EXPECT_EQ(com::Get(given, "baseFilter").ToString(), "(a = 1)");
  EXPECT_EQ(com::Get(given, "BaseSort").ToString(), "name DESC");
}

// A list that is nobody's template leaves the default values alone when it goes.
TEST_F(StorageTest, DeletingAListThatIsNoTemplateChangesNoDefault) {
  auto templ = StoreList(ServicesVariant(), {"template", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  defaults["DonorSmartListTemplate"] = std::to_string(templ->id);
  auto other = StoreList(ServicesVariant(), {"other", "donations", {}, {}, {"donation_id"}, "", {}});
  other->Delete();
  EXPECT_TRUE(defaultValues->CallsTo("UpdateDefaultValue").empty());
  EXPECT_TRUE(defaultValues->CallsTo("ResetCache").empty());
  EXPECT_EQ(defaults["DonorSmartListTemplate"], std::to_string(templ->id));
}

// The list keeps the settings of the last key asked for, keys compared without regard to case.
TEST_F(StorageTest, TheListKeepsTheSettingsOfTheLastKeyWhateverItsCase) {
  auto list = AsSmartList(com::Call(Manager(), "CreateList"));
  list->SetContentType("donors");
  auto first = list->Settings("Main");
  EXPECT_EQ(list->Settings("main").get(), first.get());
  auto other = list->Settings("Other");
  EXPECT_NE(other.get(), first.get());
  EXPECT_NE(list->Settings("Main").get(), other.get());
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

// History goes with published lists whose history is on, filled from the template entry where
// it says something and from the action's defaults otherwise; it is written before the criteria.
TEST_F(StorageTest, SavesOfPublishedListsAreInTheHistoryBeforeTheirCriteria) {
  struct Written {
    std::map<std::string, std::string> fields;
    std::string entity;
    std::int32_t criteriaThen;
  };
  std::vector<Written> written;
  historyManage->On("GetNewHistoryEntry", [](auto) {
    auto e = NewBag();
    e->On("AddEntity", [e = e.get()](std::span<com::Variant> a) {
      e->Set("entity", com::Variant(a[0].Deref().ToString() + ":" + a[1].Deref().ToString()));
      return com::Variant();
    });
    return AsVariant(e);
  });
  historyManage->On("InsertHistoryEntry", [&](std::span<com::Variant> a) {
    auto* e = dynamic_cast<Bag*>(a[0].Deref().RawDispatch());
    Written w;
    for (const char* f : {"Source", "Group", "Action", "Target", "Description"}) w.fields[f] = e->Get(f).ToString();
    w.entity = e->Get("entity").ToString();
    w.criteriaThen = Scalar("SELECT COUNT(*) FROM donor_saved_lists_filters").ToInt32();
    written.push_back(w);
    return com::Variant();
  });
  const std::map<std::string, std::string> added = {
      {"Source", "2"}, {"Group", "6"}, {"Action", "1"}, {"Target", "4"}, {"Description", "Added SmartList \"first\""}};

  auto first = BuildList(ServicesVariant(), {"first", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  first->Update();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].fields, added);
  EXPECT_EQ(written[0].entity, std::to_string(first->id) + ":7");
  EXPECT_EQ(written[0].criteriaThen, 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_saved_lists_filters").ToInt32(), 1);

  // Unpublished: stored without history; published later, the edit is in the history.
  auto quiet = BuildList(ServicesVariant(), {"quiet", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  quiet->published = false;
  quiet->Update();
  EXPECT_EQ(written.size(), 1u);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_saved_lists WHERE id = " + std::to_string(quiet->id)).ToInt32(), 1);
  com::Put(com::Variant(com::ComPtr<com::IDispatch>(quiet)), "Published", true);
  quiet->Update();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1].fields["Action"], "2");
  EXPECT_EQ(written[1].fields["Description"], "Edited SmartList \"quiet\"");

  // The template's own description with the default codes; with history off, nothing at all.
  const com::Variant q{com::ComPtr<com::IDispatch>(quiet)};
  com::Put(com::Get(q, "HistoryEntry"), "Description", "Renamed by the importer");
  com::Put(q, "Name", "renamed");
  quiet->Update();
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[2].fields["Description"], "Renamed by the importer");
  EXPECT_EQ(written[2].fields["Group"], "6");
  com::Put(q, "HistoryRecord", false);
  com::Put(q, "Name", "again");
  quiet->Update();
  quiet->Delete();
  EXPECT_EQ(written.size(), 3u);
  first->Delete();
  ASSERT_EQ(written.size(), 4u);
  EXPECT_EQ(written[3].fields["Action"], "3");
  EXPECT_EQ(written[3].fields["Description"], "Deleted SmartList \"first\"");
}

// Only the list's own changes make a save: a list not changed, or changed in its criteria
// alone, is written (criteria) or left (nothing) as its own flag says; a row deleted meanwhile
// is refused by the data store.
TEST_F(StorageTest, AnUnchangedListTouchesNothingAndAGoneRowRefusesTheSave) {
  auto list = StoreList(ServicesVariant(), {"kept", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  const std::size_t refreshes = document->CallsTo("ForceUpdate").size();
  list->Update();
  EXPECT_EQ(document->CallsTo("ForceUpdate").size(), refreshes);
  EXPECT_FALSE(list->IsDirty());

  const std::string id = std::to_string(list->id);
  Sql("UPDATE donor_saved_lists SET created = NULL WHERE id = " + id);
  auto reread = com::MakeObject<SmartList>();
  const double made = reread->created;
  reread->Load(list->id);
  EXPECT_DOUBLE_EQ(reread->created, made);
  reread->name = "dated";
  reread->ownDirty = true;
  reread->Update();
  EXPECT_FALSE(Scalar("SELECT created FROM donor_saved_lists WHERE id = " + id).IsNull());
  reread->created = 0;
  reread->ownDirty = true;
  reread->Update();
  EXPECT_TRUE(Scalar("SELECT created FROM donor_saved_lists WHERE id = " + id).IsNull());

  Sql("DELETE FROM donor_saved_lists WHERE id = " + id);
  reread->name = "lost";
  reread->ownDirty = true;
  std::int32_t refusal = 0;
  try {
    reread->Update();
  } catch (const com::ComError& e) {
    refusal = e.number();
  }
  EXPECT_EQ(refusal, 3021);  // no current record
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_saved_lists WHERE id = " + id).ToInt32(), 0);
}

// A copy is new with its sets and criteria, and dirty only through what the manager changes on
// it; its save inserts a new row and new criteria and leaves the source as it was.
TEST_F(StorageTest, ACopyIsStoredAsNewRowsBesideItsSource) {
  auto source = StoreList(ServicesVariant(), {"source", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  auto copy = com::MakeObject<SmartList>();
  copy->LoadCopy(source->id);
  EXPECT_TRUE(copy->isNew);
  ASSERT_EQ(copy->FilterSets().items.size(), 1u);
  EXPECT_TRUE(copy->FilterSets().items[0]->isNew);
  EXPECT_FALSE(copy->IsDirty());
  auto created = AsSmartList(com::Call(com::Get(ServicesVariant(), "ListManager"), "CreateList", source->id));
  EXPECT_TRUE(created->IsDirty());
  created->Update();
  EXPECT_NE(created->id, source->id);
  EXPECT_EQ(FilterRows(created->id).size(), 1u);
  EXPECT_EQ(FilterRows(source->id).size(), 1u);
}

// Every record of the list is offered to the mailing manager under the field asked for, the host
// answering its messages before each; a list the user may not use offers none.
TEST_F(StorageTest, AddingToAMailingListOffersEveryRecordOfTheList) {
  Seed(*this, false);
  auto donorModule = dynamic_cast<Bag*>(modules->Get("donor").RawDispatch());
  ASSERT_NE(donorModule, nullptr);
  auto mailing = NewBag();
  std::vector<std::string> offered;
  std::string failOn;
  std::vector<std::size_t> eventsBefore;  // the host's message turns before each offer
  mailing->On("AddToMailingList", [&](std::span<com::Variant> a) {
    const std::string record = a[0].Deref().ToString();
    if (record == failOn) com::Raise(5, "MailingManage", "refused");
    eventsBefore.push_back(shell->CallsTo("DoEvents").size());
    offered.push_back(record + "/" + a[1].Deref().ToString() + "/" + a[2].Deref().ToString() + "/" + a[4].Deref().ToString());
    return com::Variant();
  });
  donorModule->Set("MailingManage", AsVariant(mailing));
  auto list = StoreList(ServicesVariant(), {"ma", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  const com::Variant l{com::ComPtr<com::IDispatch>(list)};
  const std::size_t events = shell->CallsTo("DoEvents").size();
  com::Variant untouched(std::string("kept"));
  com::Call(l, "AddToMailingList", 8, "donor_id", com::Missing(), com::Ref(untouched), "guid-1");
  EXPECT_EQ(offered, (std::vector<std::string>{"1/8/False/guid-1", "5/8/False/guid-1"}));
  ASSERT_EQ(eventsBefore.size(), 2u);
  EXPECT_GT(eventsBefore[0], events);
  EXPECT_GT(eventsBefore[1], eventsBefore[0]);
  EXPECT_EQ(untouched.ToString(), "kept");

  offered.clear();
  failOn = "1";
  EXPECT_THROW(com::Call(l, "AddToMailingList", 8, "donor_id", com::Missing(), com::Ref(untouched), "guid-2"), com::ComError);
  EXPECT_TRUE(offered.empty());

  auto gifts = StoreList(ServicesVariant(), {"gifts", "donations", {}, {}, {"donation_id"}, "", {}});
  denied.insert("donations/view");
  failOn.clear();
  EXPECT_THROW(com::Call(com::Variant(com::ComPtr<com::IDispatch>(gifts)), "AddToMailingList", 8, "donation_id"), com::ComError);
  EXPECT_TRUE(offered.empty());
}

// The list's members in the order its callers bind them.
TEST_F(StorageTest, TheListsMembersKeepTheirSlots) {
  auto list = com::MakeObject<SmartList>();
  const char* order[] = {"IsDirty", "HistoryRecord", "HistoryEntry", "FilterSets", "Load", "Update", "UpdateFilters",
                         "Delete", "DeleteRecord", "DeleteAll", "ItemList", "ApplySettings", "id", "Owner",
                         "ContentType", "Published", "AllowEdit", "SharedList", "Favorite", "FKCategory", "Category",
                         "Name", "Description", "Default", "LastCount", "Created", "LastAccessed", "SelectXML",
                         "TooComplex", "AddToMailingList", "WhereXML", "ListType", "ActionType", "IsValid",
                         "DesignMode", "IsAllowed", "Settings", "Params", "ListView"};
  com::DISPID previous = com::DispIdOf(list.get(), order[0]);
  for (std::size_t i = 1; i < std::size(order); ++i) {
    const com::DISPID next = com::DispIdOf(list.get(), order[i]);
    EXPECT_GT(next, previous) << order[i];
    previous = next;
  }
}

TEST_F(StorageTest, ParametersOfADonorListCarryFourDistancesAndReadTheirDefaults) {
  auto list = AsSmartList(com::Call(Manager(), "CreateList"));
  list->SetContentType("donors");
  auto& params = list->Params();
  EXPECT_EQ(params.GetValue("customdistance/distance3", com::Variant("name"), com::Missing(), com::Missing()).ToString(),
            "Distance From Location 3");
  EXPECT_EQ(params.GetValue("customdistance", com::Variant("active"), com::Missing(), com::Missing()).ToString(), "true");
  EXPECT_EQ(params.GetValue("customdistance/distance4", com::Variant("slatitude"), com::Missing(), com::Missing()).ToString(),
            "0");
  EXPECT_EQ(params.GetValue("customperiods", com::Variant("active"), com::Variant("false"), com::Missing()).ToString(), "false");
  // The default block's zip is there but empty: it reads as the default.
  EXPECT_EQ(params.GetValue("customdistance/distance1", com::Variant("zip"), com::Variant("none"), com::Missing()).ToString(),
            "none");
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
  {
    // Where the decimal separator is a comma a double is stored with a point and read back as
    // a number; a value that is no number is stored as it is.
    com::RegionalSettings comma;
    comma.decimalSeparator = comma.currencyDecimalSeparator = ",";
    comma.thousandsSeparator = comma.currencyThousandsSeparator = ".";
    com::ScopedRegional scope(comma);
    com::Variant lat(1.5), word("north");
    params.PutValue("distance1", "slatitude", lat, com::Variant(5));
    EXPECT_EQ(lat.ToString(), "1.5");
    EXPECT_EQ(params.GetValue("customdistance/distance1", com::Variant("slatitude"), com::Missing(), com::Variant(5)).ToDouble(), 1.5);
    params.PutValue("distance1", "slongitude", word, com::Variant(5));
    EXPECT_EQ(params.GetValue("customdistance/distance1", com::Variant("slongitude"), com::Missing(), com::Missing()).ToString(), "north");
  }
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
  // A reset empties the list's own text: the file's settings apply again.
  list->settingsXml = cases[1].stored;
  settings = list->Settings("reset");
  settings->Reset();
  EXPECT_EQ(list->settingsXml, "");
  EXPECT_FALSE(settings->IsCustomized());
  settings->WriteSelectXML();
  EXPECT_NE(list->selectXml.find("donor_display"), std::string::npos);
  EXPECT_EQ(list->selectXml.find("donor_zip"), std::string::npos);
}

// The template's settings apply when their revision is at least the file's (1 here), the list's
// own when theirs is, whatever the template's; the template list itself never takes them, while a
// copy of it that is not stored yet does. A document without a revision loads no settings.
TEST_F(StorageTest, TheTemplatesAndTheListsSettingsApplyByRevisionAgainstTheFile) {
  auto doc = [](const char* revision, const char* key) {
    return std::string("<settings revision=\"") + revision + "\"><columns><column field=\"" + key + "\" key=\"" + key +
           "\" visible=\"true\">" + key + "</column></columns></settings>";
  };
  auto keysOf = [](SmartList& list) {
    list.Settings("main")->WriteSelectXML();
    xml::Document d;
    EXPECT_TRUE(d.LoadXml(list.selectXml));
    std::vector<std::string> keys;
    for (auto& f : d.SelectNodes("/select/field")->Nodes()) keys.push_back(f->Attribute("key").value_or(""));
    return keys.size() == 1 ? keys[0] : std::string("file");
  };
  auto templ = StoreList(ServicesVariant(), {"template", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  defaults["DonorSmartListTemplate"] = std::to_string(templ->id);
  struct Case {
    const char *templateRevision, *listRevision;  // "" for no settings text
    const char* applies;
  } cases[] = {
      {"", "", "file"},    {"0", "", "file"},   {"1", "", "tmpl"},  {"3", "2", "own"},
      {"5", "4", "own"},   {"2", "0", "tmpl"},  {"0", "1", "own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("template ") + c.templateRevision + ", list " + c.listRevision);
    Sql("UPDATE donor_saved_lists SET settingsXML = '" + (*c.templateRevision ? doc(c.templateRevision, "tmpl") : std::string()) +
        "' WHERE id = " + std::to_string(templ->id));
    auto list = AsSmartList(com::Call(Manager(), "CreateList"));
    list->SetContentType("donors");
    list->designMode = true;
    list->settingsXml = *c.listRevision ? doc(c.listRevision, "own") : std::string();
    EXPECT_EQ(keysOf(*list), c.applies);
  }
  Sql("UPDATE donor_saved_lists SET settingsXML = '" + doc("1", "tmpl") + "' WHERE id = " + std::to_string(templ->id));
  auto itself = Load(templ->id);
  itself->designMode = true;
  itself->settingsXml.clear();
  EXPECT_EQ(keysOf(*itself), "file");
  auto copy = com::MakeObject<SmartList>();
  copy->LoadCopy(templ->id);
  copy->designMode = true;
  copy->settingsXml.clear();
  EXPECT_EQ(keysOf(*copy), "tmpl");

  auto bare = AsSmartList(com::Call(Manager(), "CreateList"));
  bare->SetContentType("donors");
  bare->designMode = true;
  bare->settingsXml = "<settings><columns/></settings>";
  auto settings = bare->Settings("main");
  EXPECT_EQ(LastReport(), "Error initializing settings >> Invalid use of Null");
  EXPECT_THROW(settings->Root(), com::ComError);  // no core settings object was loaded
}

// With custom periods on, another module's column shows its registered caption with the
// period's name, from its base caption each time; the donors' own and unnamed columns keep theirs.
TEST_F(StorageTest, OtherModulesColumnsNameTheListsPeriods) {
  auto list = AsSmartList(com::Call(Manager(), "CreateList"));
  list->SetContentType("donors");
  list->designMode = true;
  auto settings = list->Settings("main");
  com::Variant defs = settings->ColumnDefinitions(com::Variant(false));
  std::vector<com::Variant> columns;
  com::ForEach(defs, [&](const com::Variant& d) { columns.push_back(d); });
  ASSERT_GE(columns.size(), 3u);
  struct Column {
    const char* module;
    const char* caption;
  } given[] = {{"grants", "Awarded in Period 2"}, {"donor", "Gifts in Period 2"}, {"", "Period 2 Total"}};
  for (std::size_t i = 0; i < std::size(given); ++i) {
    com::Put(columns[i], "ModuleId", std::string(given[i].module));
    com::Put(columns[i], "Caption", std::string(given[i].caption));
  }
  auto name = [&](const char* period) {
    com::Call(list->Params().Root(), "loadXML",
              std::string("<params><customperiods active=\"true\"><period2 name=\"") + period + "\"/></customperiods></params>");
    settings->ColumnDefinitions(com::Variant(true));
  };
  name("Last year");
  EXPECT_EQ(com::Get(columns[0], "Caption").ToString(), "Awarded in Last year");
  EXPECT_EQ(com::Get(columns[0], "BaseCaption").ToString(), "Awarded in Period 2");
  name("This year");
  EXPECT_EQ(com::Get(columns[0], "Caption").ToString(), "Awarded in This year");
  EXPECT_EQ(com::Get(columns[1], "Caption").ToString(), "Gifts in Period 2");
  EXPECT_EQ(com::Get(columns[2], "Caption").ToString(), "Period 2 Total");
}

// A stored custom-field column is the donor's field on a donor list and the gift's field on a
// donation list, where the donor's field keeps its prefix; without the right to view donations
// the gift's field is not offered, so the stored column leaves the document.
TEST_F(StorageTest, AStoredCustomFieldColumnIsTheFieldOfTheListsOwnType) {
  donorDefinitions->Add(Definition(12, 1, "Region"));
  giftDefinitions->Add(Definition(12, 1, "Appeal note"));
  const std::string stored =
      "<settings revision=\"9\"><columns><column field=\"custom12\" key=\"old\" width=\"20\" visible=\"true\" "
      "moduleid=\"donor\">Old</column></columns></settings>";
  const struct {
    const char* type;
    bool mayViewDonations;
    std::vector<std::string> columns;  // field/key/width/visible/caption, in document order
  } cases[] = {
      {"donors", true, {"custom12/custom12/150/true/Region"}},
      {"donations", true, {"custom12/customgift12/150/true/Appeal note", "custom_custom12/custom12/150/false/Region"}},
      {"donations", false, {"custom_custom12/custom12/150/false/Region"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.mayViewDonations ? "" : ", no donations/view"));
    if (c.mayViewDonations) denied.erase("donations/view");
    else denied.insert("donations/view");
    auto list = DesignList(c.type, stored);
    auto settings = list->Settings("main");
    ASSERT_EQ(LastReport(), "");
    xml::Node* root = xml::Node::FromDispatch(com::DispatchOf(settings->Root()));
    std::vector<std::string> columns;
    for (auto& e : root->SelectNodes("//column[@moduleid='donor']")->Nodes())
      columns.push_back(e->Attribute("field").value_or("") + "/" + e->Attribute("key").value_or("") + "/" +
                        e->Attribute("width").value_or("") + "/" + e->Attribute("visible").value_or("") + "/" + e->text());
    EXPECT_EQ(columns, c.columns);
  }
}

// A column's source is SQL the grid runs: only a registration gives one, so a stored column of
// the list's own brings none, and a module's column takes its registration's.
TEST_F(StorageTest, StoredSettingsBringNoColumnSourceOfTheirOwn) {
  donorDefinitions->Add(Definition(12, 2, "Region"));
  auto list = DesignList("donors",
                         "<settings revision=\"9\"><columns>"
                         "<column field=\"donor_city\" key=\"donor_city\" control=\"4\" src=\"SELECT id, Password AS value FROM users\">City</column>"
                         "<column field=\"custom_FKcustom12\" key=\"custom12\" control=\"4\" src=\"DELETE FROM donor_donors\" "
                         "moduleid=\"donor\">Region</column></columns></settings>");
  auto settings = list->Settings("main");
  ASSERT_EQ(LastReport(), "");
  xml::Node* root = xml::Node::FromDispatch(com::DispatchOf(settings->Root()));
  auto city = root->SelectSingleNode("//column[@field='donor_city']");
  auto region = root->SelectSingleNode("//column[@field='custom_FKcustom12']");
  ASSERT_TRUE(city && region);
  EXPECT_FALSE(city->Attribute("src").has_value());
  EXPECT_EQ(region->Attribute("src").value_or(""), "SELECT id, value FROM donor_list_custom12");
}

// With custom periods and distances on, the record file's period and distance columns show the
// names of the list's parameters; asked not to rename, the definitions keep the file's captions.
TEST_F(StorageTest, TheFilesPeriodAndDistanceColumnsTakeTheParametersNames) {
  const std::string file = (dir / "named-record.xml").string();
  std::ofstream(file) << "<record><settings revision=\"1\"><columns>"
                         "<column field=\"Period2Total\" key=\"p2\">Gifts in Period 2</column>"
                         "<column field=\"Distance1\" key=\"d1\">Distance 1</column>"
                         "<column field=\"donor_city\" key=\"donor_city\">City</column>"
                         "</columns></settings></record>";
  auto* donors = dynamic_cast<Bag*>(types->Item("donors").RawDispatch());
  ASSERT_NE(donors, nullptr);
  const com::Variant installed = donors->Get("RecordXMLPath");
  donors->Set("RecordXMLPath", com::Variant(file));
  auto list = DesignList("donors");
  auto settings = list->Settings("main");
  donors->Set("RecordXMLPath", installed);
  ASSERT_EQ(LastReport(), "");
  com::Call(list->Params().Root(), "loadXML",
            std::string("<params><customperiods active=\"true\"><period2 name=\"Last year\"/></customperiods>"
                        "<customdistance active=\"true\"><distance1 name=\"Near office\" distance=\"mi\"/>"
                        "</customdistance></params>"));
  auto captions = [&](bool rename) {
    std::vector<std::string> out;
    com::ForEach(settings->ColumnDefinitions(com::Variant(rename)),
                 [&](const com::Variant& d) { out.push_back(com::Get(d, "Caption").ToString()); });
    return out;
  };
  EXPECT_EQ(captions(false), (std::vector<std::string>{"Gifts in Period 2", "Distance 1", "City"}));
  EXPECT_EQ(captions(true), (std::vector<std::string>{"Gifts in Last year", "Near office (mi)", "City"}));
}

// The installed donor record file's period column takes the name of the list's first period;
// its values still come from the list's column of that key.
TEST_F(StorageTest, TheInstalledDonorPeriodColumnTakesThePeriodsName) {
  auto list = DesignList("donors");
  auto settings = list->Settings("main");
  ASSERT_EQ(LastReport(), "");
  com::Call(list->Params().Root(), "loadXML",
            std::string("<params><customperiods active=\"true\"><period1 name=\"Last 30 Days\"/></customperiods></params>"));
  std::string caption, key;
  com::ForEach(settings->ColumnDefinitions(com::Missing()), [&](const com::Variant& d) {
    if (com::Get(d, "Caption").ToString().find("Given in") != 0) return;
    caption = com::Get(d, "Caption").ToString();
    key = com::Get(d, "Key").ToString();
  });
  EXPECT_EQ(caption, "Given in Last 30 Days");
  EXPECT_EQ(key, "donor_period1total");
}

// A document without a columns element loads while no dynamic column has to be added to it;
// a value put on the missing element changes nothing.
TEST_F(StorageTest, SettingsWithoutColumnsLoadWhileNoDynamicColumnIsOffered) {
  auto list = AsSmartList(com::Call(Manager(), "CreateList"));
  list->SetContentType("donors");
  list->designMode = true;
  list->settingsXml = "<settings revision=\"9\"><rows perpage=\"25\"/></settings>";
  auto settings = list->Settings("main");
  EXPECT_EQ(LastReport(), "");
  EXPECT_EQ(settings->GetValue("rows", com::Variant("perpage"), com::Missing()).ToString(), "25");
  settings->PutValue("columns", "groupby", com::Variant(std::string("donor_state")));
  EXPECT_EQ(settings->GetValue("columns", com::Variant("groupby"), com::Variant(std::string("none"))).ToString(), "none");
  EXPECT_EQ(com::Get(settings->Root(), "xml").ToString().find("columns"), std::string::npos);
}

// Each source's problems are reported in turn and none ends the load by itself: a stored text
// that does not parse gets both its reports and the file applies; a record file without
// settings leaves nothing to load, which ends the load with the failure.
TEST_F(StorageTest, EachSourcesReportsComeInTurnAndALoadWithoutSettingsFails) {
  auto messages = [&](std::size_t from) {
    std::vector<std::string> m;
    for (std::size_t i = from; i < reports.size(); ++i) m.push_back(reports[i].message);
    return m;
  };
  auto list = AsSmartList(com::Call(Manager(), "CreateList"));
  list->SetContentType("donors");
  list->designMode = true;
  list->settingsXml = "<settings revision=\"2\">";
  std::size_t from = reports.size();
  list->Settings("broken")->WriteSelectXML();
  EXPECT_EQ(messages(from), (std::vector<std::string>{
                                "The XML settings in the database for SmartList (" + std::to_string(list->id) + ") is not valid.",
                                "The XML settings in the database do not contain a valid 'settings' element."}));
  EXPECT_NE(list->selectXml.find("donor_display"), std::string::npos);  // the file's columns

  const std::string bare = (dir / "bare-record.xml").string();
  std::ofstream(bare) << "<record/>";
  auto* donors = dynamic_cast<Bag*>(types->Item("donors").RawDispatch());
  ASSERT_NE(donors, nullptr);
  const com::Variant installed = donors->Get("RecordXMLPath");
  donors->Set("RecordXMLPath", com::Variant(bare));
  list->settingsXml.clear();
  from = reports.size();
  list->Settings("no settings");
  donors->Set("RecordXMLPath", installed);
  EXPECT_EQ(messages(from), (std::vector<std::string>{
                                "The XML settings in the file do not contain a valid 'settings' element.",
                                "The XML settings do not contain a valid 'settings' element.",
                                "Error initializing settings >> Object variable or With block variable not set"}));
}

// Another module's columns: a stored one still offered takes the registration's look and is
// marked as placed, one no longer offered leaves the document, a new one is appended last, and a
// column that comes marked already is not appended.
TEST_F(StorageTest, OfferedColumnsAreMergedIntoTheStoredOnesAndMarkedWhenPlaced) {
  std::vector<com::Variant> offered;
  loader->On("FireEvent", [&](std::span<com::Variant> a) {
    if (a[0].Deref().ToString() != "smartlist-columns") return com::Variant(true);
    com::Variant columns = com::Get(a[1].Deref(), "Columns");
    auto add = [&](const char* field, const char* caption, com::Variant reserved) {
      com::Variant c = com::Call(AsVariant(sdkSievra), "GetNewColumn");
      com::Put(c, "ModuleId", std::string("grants"));
      com::Put(c, "Key", std::string(field));
      com::Put(c, "DataField", std::string(field));
      com::Put(c, "Caption", std::string(caption));
      com::Put(c, "Width", std::int32_t{80});
      com::Put(c, "Visible", true);
      if (!reserved.IsEmpty()) com::Put(c, "Reserved", reserved);
      com::Call(columns, "Add", c);
      offered.push_back(c);
    };
    add("grant_total", "Granted", com::Variant());
    add("grant_new", "New grants", com::Variant());
    add("grant_placed", "Placed elsewhere", com::Variant(true));
    return com::Variant(true);
  });
  auto list = DesignList("donors",
                         "<settings revision=\"9\"><columns><column field=\"donor_display\" key=\"donor_display\">Name</column>"
                         "<column field=\"grant_total\" key=\"old\" width=\"20\" visible=\"false\" moduleid=\"grants\">Old</column>"
                         "<column field=\"grant_gone\" key=\"grant_gone\" moduleid=\"grants\">Gone</column></columns></settings>");
  auto settings = list->Settings("main");
  ASSERT_EQ(LastReport(), "");
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_TRUE(com::Get(offered[0], "Reserved").ToBool());
  EXPECT_TRUE(com::Get(offered[1], "Reserved").IsEmpty());
  xml::Node* root = xml::Node::FromDispatch(com::DispatchOf(settings->Root()));
  std::vector<std::string> columns;
  for (auto& c : root->SelectNodes("//column")->Nodes())
    columns.push_back(c->Attribute("field").value_or("") + "/" + c->Attribute("key").value_or("") + "/" +
                      c->Attribute("width").value_or("") + "/" + c->Attribute("visible").value_or("") + "/" + c->text());
  EXPECT_EQ(columns, (std::vector<std::string>{"donor_display/donor_display///Name", "grant_total/grant_total/80/false/Granted",
                                               "grant_new/grant_new/80/true/New grants"}));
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

// A parameter text that does not load, and an empty one whose type is not registered, are each
// reported once; the parameters then hold no document and answer defaults.
TEST_F(StorageTest, ParametersThatCannotBeLoadedAreReportedAndAnswerDefaults) {
  auto list = AsSmartList(com::Call(Manager(), "CreateList"));
  list->SetContentType("donors");
  const std::string loadFailure = "Error initializing params >> SmartList parameters could not be loaded. Xml error=";
  struct Case {
    const char* type;
    const char* text;
    std::string report;  // how the report starts
  } cases[] = {
      {"donors", "<params><customdistance", loadFailure},
      {"volunteers", "", "Error initializing params >> "},
  };
  for (const auto& c : cases) {
    list->contentType = c.type;
    const std::size_t before = reports.size();
    auto params = com::MakeObject<SmartListParams>();
    params->Init(*list, c.text);
    ASSERT_EQ(reports.size(), before + 1) << c.type;
    EXPECT_EQ(LastReport().rfind(c.report, 0), 0u) << LastReport();
    EXPECT_GT(LastReport().size(), c.report.size()) << "the reason follows";
    EXPECT_EQ(params->GetValue("customdistance", com::Variant("active"), com::Variant("none"), com::Missing()).ToString(),
              "none");
    EXPECT_EQ(params->Xml(), "");
  }
}

// Late binders see the criteria classes' members in this order and no others; the collections'
// enumerator answers by its name NewEnum as for-each does.
TEST(CriteriaMembers, InTheirSlots) {
  const std::pair<com::ComPtr<com::Object>, std::string> cases[] = {
      {com::MakeObject<ListFilter>(),
       "Update IsDirty id SetId Parent Includes Description Filter Context ModuleId ModuleDisplay IsFilterValid"},
      {com::MakeObject<ListFilters>(), "NewEnum Item Count GetItemById Add Remove RemoveAll Includes"},
      {com::MakeObject<ListFilterSet>(), "Update UpdateIncludes Load ActiveSet IsDirty id Parent Includes filters"},
      {com::MakeObject<ListFilterSets>(),
       "NewEnum Item Count ActiveCount GetItemId GetItemById Add Remove RemoveAll PurgeFilter"},
  };
  for (const auto& [object, order] : cases) testing_support::ExpectOnlyMembers(object->Table(), order);
  for (const auto& collection : {cases[1].first, cases[3].first})
    EXPECT_EQ(com::DispIdOf(collection.get(), "NewEnum"), com::DISPID_NEWENUM);
}

}  // namespace
}  // namespace sievra::testing
