// Programs, levels and their benefits, and the status and benefit lists.
#include <functional>

#include "ado/constants.h"
#include "com/enum.h"
#include "com/late.h"
#include "memberships/Levels.h"
#include "memberships_fixture.h"

namespace memberships::testing {
namespace {

using com::Variant;

class ProgramsTest : public MembershipsDb {
 protected:
  com::ComPtr<ProgramManage> programs = com::MakeObject<ProgramManage>();
  com::ComPtr<LevelManage> levels = com::MakeObject<LevelManage>();
  com::ComPtr<ListManage> lists = com::MakeObject<ListManage>();

  std::int32_t Benefit(const std::string& name, bool visible = true) {
    Variant item = lists->GetNewFieldItem("membershipbenefit", Variant(""));
    com::Put(item, "value", Variant(name));
    com::Put(item, "Visible", Variant(visible));
    com::Put(item, "Order", Variant(std::stoi(Count("donor_list_membership_benefits")) + 1));
    EXPECT_TRUE(lists->UpdateMembershipBenefit(item));
    return std::stoi(Text("SELECT MAX(Id) FROM donor_list_membership_benefits"));
  }
  // Puts the benefits `ids` of the benefit list into the level's benefits.
  void AddBenefits(const Variant& level, std::vector<std::int32_t> ids) {
    const Variant into = com::Get(level, "Benefits"), all = lists->GetMembershipBenefits(Variant(true));
    for (std::int32_t id : ids) {
      Variant key(std::to_string(id));
      com::Call(into, "Add", com::Call(all, "ItemByKey", key), com::Ref(key));
    }
  }
  // A new program "Annual" with the levels Gold (1 year, two benefits) and Silver (6 months).
  Variant NewProgram(std::int32_t mug, std::int32_t card) {
    Variant p = programs->GetNewMembershipProgram();
    com::Put(p, "Name", Variant("Annual"));
    auto* held = dynamic_cast<cLevels*>(com::Get(p, "Levels").RawDispatch());
    for (auto [name, units, duration] : {std::tuple{"Gold", 1, 4}, std::tuple{"Silver", 6, 3}}) {
      Variant level = levels->GetNewMembershipLevel();
      EXPECT_EQ(com::Get(level, "Start").ToString(), "") << "a new level has no start code yet";
      com::Put(level, "Name", Variant(name));
      com::Put(level, "Units", Variant(units));
      com::Put(level, "Duration", Variant(duration));
      com::Put(level, "Dues", Variant(std::string(name) == "Gold" ? 100.0 : 60.0));
      com::Put(level, "Order", Variant(std::string(name) == "Gold" ? 1 : 2));
      if (std::string(name) == "Gold") AddBenefits(level, {mug, card});
      held->Append(level);
    }
    return p;
  }
};

TEST_F(ProgramsTest, AProgramIsSavedWithItsLevelsAndBenefitsInOneSave) {
  const std::int32_t mug = Benefit("Mug"), card = Benefit("Card", false);
  Variant p = NewProgram(mug, card);
  ASSERT_TRUE(programs->UpdateMembershipProgram(p)) << ::testing::PrintToString(unexpected);
  const std::int32_t id = com::Get(p, "Id").ToInt32();
  EXPECT_GT(id, 0);
  // A save keeps the flags: saved again without reading it back, the new program is inserted
  // again and refused for its name, and nothing of that second save stays.
  EXPECT_TRUE(com::Get(p, "IsNew").ToBool());
  EXPECT_EQ(Count("donor_list_membership_levels", "FKProgram = " + std::to_string(id)), "2");
  EXPECT_FALSE(programs->UpdateMembershipProgram(p));
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Item 'Annual' - There was an error saving this item because a duplicate name was found."}));
  EXPECT_EQ(Count("donor_list_membership_programs"), "1");
  EXPECT_EQ(Count("donor_list_membership_levels"), "2");
  EXPECT_EQ(com::Get(p, "Id").ToInt32(), id);
  // Read back it is stored and clean: unchanged it writes nothing; changed it is updated, and
  // stays dirty.
  Variant reread = programs->GetMembershipProgram(Variant(id));
  EXPECT_FALSE(com::Get(reread, "IsNew").ToBool() || com::Get(reread, "IsDirty").ToBool());
  EXPECT_FALSE(programs->UpdateMembershipProgram(reread)) << "a clean program writes nothing";
  com::Put(reread, "Description", Variant("the yearly one"));
  EXPECT_TRUE(programs->UpdateMembershipProgram(reread));
  EXPECT_TRUE(com::Get(reread, "IsDirty").ToBool());
  EXPECT_EQ(Count("donor_list_membership_programs", "Description = 'the yearly one'"), "1") << "a second save updates";

  Variant stored = programs->GetMembershipProgram(Variant(id));
  EXPECT_EQ(com::Get(stored, "LevelsList").ToString(), "Gold, Silver");
  Variant gold = com::Get(com::Get(stored, "Levels"), "Item", Variant(std::int32_t{1}));
  EXPECT_EQ(com::Get(gold, "BenefitsList").ToString(), "Mug, Card (hidden)");
  EXPECT_EQ(com::Get(gold, "Start").ToString(), "0") << "a new level's empty start is stored as 0";
  EXPECT_EQ(com::Get(gold, "Dues").ToDouble(), 100.0);
  // The benefits the level holds are the links its save writes: replaced, not added to.
  Variant held = com::Get(gold, "Benefits");
  EXPECT_EQ(com::Get(held, "Count").ToInt32(), 2);
  com::Call(held, "RemoveByKey", Variant(std::to_string(mug)));
  com::Put(gold, "Name", Variant("Gold"));
  ASSERT_TRUE(levels->UpdateMembershipLevel(gold));
  EXPECT_EQ(Count("donor_list_membership_level_benefits"), "1");
  EXPECT_EQ(Count("donor_list_membership_level_benefits", "FKBenefit = " + std::to_string(card)), "1");
  // Loaded once and kept; marked unloaded, the next read takes the links as stored.
  EXPECT_EQ(com::Get(gold, "Benefits").RawDispatch(), held.RawDispatch());
  com::Put(gold, "BenefitsLoaded", Variant(false));
  EXPECT_NE(com::Get(gold, "Benefits").RawDispatch(), held.RawDispatch());
  EXPECT_EQ(com::Get(gold, "BenefitsList").ToString(), "Card (hidden)");

  ASSERT_TRUE(programs->DeleteMembershipProgram(stored));
  EXPECT_EQ(Count("donor_list_membership_levels"), "0");
  EXPECT_EQ(Count("donor_list_membership_level_benefits"), "0");
}

// A level's save links each benefit it holds, one row a benefit in the collection's order, and
// asks nothing of the benefit list: a benefit deleted from the list since it was read is linked.
TEST_F(ProgramsTest, ALevelsBenefitsAreLinkedOneByOneInTheirOrder) {
  const std::int32_t mug = Benefit("Mug"), card = Benefit("Card");
  const std::int32_t gold = Level(Program("Annual"), "Gold", 1, 4);
  Variant level = levels->GetMembershipLevel(Variant(gold));
  AddBenefits(level, {card, mug});
  const std::string of = "FROM donor_list_membership_level_benefits WHERE FKLevel = " + std::to_string(gold);
  for (const char* pass : {"as read", "with a benefit gone from the list"}) {
    SCOPED_TRACE(pass);
    com::Put(level, "Dues", Variant(5.0));
    ASSERT_TRUE(levels->UpdateMembershipLevel(level));
    EXPECT_EQ(Count("donor_list_membership_level_benefits"), "2");
    EXPECT_EQ(Text("SELECT FKBenefit " + of + " AND Id = (SELECT MIN(Id) " + of + ")"), std::to_string(card));
    EXPECT_EQ(Text("SELECT FKBenefit " + of + " AND Id = (SELECT MAX(Id) " + of + ")"), std::to_string(mug));
    Sql("DELETE FROM donor_list_membership_benefits WHERE Id = " + std::to_string(mug));
  }
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

// The level readers: visible levels unless asked for all, one program's or every program's,
// by their order, keyed by id; no row gives an empty collection; a Null column keeps the
// property's first value.
TEST_F(ProgramsTest, LevelsAreReadByOrderVisibleOnesUnlessAskedAndKeyedById) {
  const std::int32_t annual = Program("Annual"), life = Program("Life");
  const std::int32_t gold = Level(annual, "Gold", 1, 4), silver = Level(annual, "Silver", 6, 3),
                     bronze = Level(life, "Bronze", 0, 5);
  Sql("UPDATE donor_list_membership_levels SET [Order] = 2 WHERE Id = " + std::to_string(gold));
  Sql("UPDATE donor_list_membership_levels SET [Order] = 1, [Visible] = 0 WHERE Id = " + std::to_string(silver));
  Sql("UPDATE donor_list_membership_levels SET [Order] = 3, Dues = NULL WHERE Id = " + std::to_string(bronze));
  const struct {
    const char* call;
    Variant levels;
    std::vector<std::string> names;
  } cases[] = {
      {"all visible", levels->GetMembershipLevels(Variant::Missing()), {"Gold", "Bronze"}},
      {"all", levels->GetMembershipLevels(Variant(true)), {"Silver", "Gold", "Bronze"}},
      {"a program's visible", levels->GetMembershipProgramLevels(Variant(annual), Variant::Missing()), {"Gold"}},
      {"a program's", levels->GetMembershipProgramLevels(Variant(annual), Variant(true)), {"Silver", "Gold"}},
      {"a program without levels", levels->GetMembershipProgramLevels(Variant(annual + life), Variant(true)), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    ASSERT_TRUE(c.levels.IsObject() && !c.levels.IsNothing());
    std::vector<std::string> names;
    com::ForEach(c.levels, [&](const Variant& level) {
      names.push_back(com::Get(level, "Name").ToString());
      EXPECT_FALSE(com::Get(level, "IsNew").ToBool() || com::Get(level, "IsDirty").ToBool());
    });
    EXPECT_EQ(names, c.names);
  }
  const Variant all = levels->GetMembershipLevels(Variant(true));
  EXPECT_EQ(com::Get(com::Call(all, "ItemByKey", std::to_string(gold)), "Name").ToString(), "Gold");
  EXPECT_EQ(com::Get(com::Call(all, "ItemByKey", std::to_string(bronze)), "Dues").ToDouble(), 0.0);
}

// A stored level saved without a write answers False and leaves its links; a write of the same
// name makes it dirty, so it is stored with its links again. A new level is stored as not the
// default, and an update leaves the stored default as it is.
TEST_F(ProgramsTest, OnlyAWrittenLevelIsSavedAndItsDefaultIsNeverWritten) {
  const std::int32_t mug = Benefit("Mug");
  const std::int32_t program = Program("Annual"), gold = Level(program, "Gold", 1, 4);
  ASSERT_TRUE(lists->AddMembershipLevelBenefit(Variant(gold), Variant(mug)));
  const std::string link = "SELECT Id FROM donor_list_membership_level_benefits WHERE FKLevel = " + std::to_string(gold);
  const std::string before = Text(link);
  Variant stored = levels->GetMembershipLevel(Variant(gold));
  EXPECT_FALSE(levels->UpdateMembershipLevel(stored));
  EXPECT_EQ(Text(link), before) << "a clean level keeps its links";
  Sql("UPDATE donor_list_membership_levels SET [Default] = " + True() + " WHERE Id = " + std::to_string(gold));
  com::Put(stored, "Name", com::Get(stored, "Name"));
  EXPECT_TRUE(com::Get(stored, "IsDirty").ToBool());
  ASSERT_TRUE(levels->UpdateMembershipLevel(stored));
  EXPECT_NE(Text(link), before) << "the links are written again";
  EXPECT_EQ(Count("donor_list_membership_level_benefits", "FKBenefit = " + std::to_string(mug)), "1");
  EXPECT_EQ(Count("donor_list_membership_levels", "Id = " + std::to_string(gold) + " AND [Default] <> 0"), "1");

  Variant fresh = levels->GetNewMembershipLevel();
  com::Put(fresh, "Name", Variant("Silver"));
  com::Put(fresh, "Default", Variant(true));
  ASSERT_TRUE(levels->UpdateMembershipLevel(fresh));
  EXPECT_EQ(Count("donor_list_membership_levels", "[Value] = 'Silver' AND [Default] = 0"), "1");
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

TEST_F(ProgramsTest, AFailingLevelLeavesNoProgram) {
  Variant p = NewProgram(Benefit("Mug"), Benefit("Card"));
  Sql("DROP TABLE donor_list_membership_level_benefits");
  EXPECT_FALSE(programs->UpdateMembershipProgram(p));
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(unexpected[0].rfind("Item could not be added/updated (Item name=Annual, err=", 0), 0u) << unexpected[0];
  EXPECT_EQ(unexpected[0].back(), ')') << unexpected[0];
  EXPECT_EQ(Count("donor_list_membership_programs"), "0");
  EXPECT_EQ(Count("donor_list_membership_levels"), "0");
  EXPECT_TRUE(com::Get(p, "IsNew").ToBool());
  EXPECT_EQ(com::Get(p, "Id").ToInt32(), 0);
}

// A program named like another is told in a box and not saved; a deletion that fails names the
// program or level it could not delete.
TEST_F(ProgramsTest, ADuplicateNameIsToldAndAFailedDeletionNamesItsItem) {
  const std::int32_t program = Program("Annual");
  Level(program, "Gold", 1, 4);
  Variant again = programs->GetNewMembershipProgram();
  com::Put(again, "Name", Variant("Annual"));
  EXPECT_FALSE(programs->UpdateMembershipProgram(again));
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Item 'Annual' - There was an error saving this item because a duplicate name was found."}));
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  EXPECT_EQ(Count("donor_list_membership_programs"), "1");

  Variant stored = programs->GetMembershipProgram(Variant(program));
  Variant gold = com::Get(com::Get(stored, "Levels"), "Item", Variant(std::int32_t{1}));
  Sql("DROP TABLE donor_list_membership_level_benefits");
  EXPECT_FALSE(levels->DeleteMembershipLevel(gold));
  EXPECT_FALSE(programs->DeleteMembershipProgram(stored));
  ASSERT_EQ(unexpected.size(), 2u);
  EXPECT_EQ(unexpected[0].rfind("Item could not be deleted (Item name=Gold, err=", 0), 0u) << unexpected[0];
  EXPECT_EQ(unexpected[1].rfind("Item could not be deleted (Item name=Annual, err=", 0), 0u) << unexpected[1];
}

// A program whose row another user removed cannot be read again: the deletion fails with the
// read's error and leaves its levels.
TEST_F(ProgramsTest, DeletingAProgramThatIsGoneFailsAndDeletesNothing) {
  const std::int32_t program = Program("Annual");
  Level(program, "Gold", 1, 4);
  Variant stored = programs->GetMembershipProgram(Variant(program));
  Sql("DELETE FROM donor_list_membership_programs WHERE Id = " + std::to_string(program));
  try {
    programs->DeleteMembershipProgram(stored);
    ADD_FAILURE() << "a program that is gone was deleted";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.hr(), ado::adErrNoCurrentRecord);
  }
  EXPECT_EQ(Count("donor_list_membership_levels", "FKProgram = " + std::to_string(program)), "1");
  EXPECT_TRUE(unexpected.empty());
}

// A list of programs saved at once tells the program that failed as its own save does, keeps
// nothing of the list, and refuses anything but a program list to its caller.
TEST_F(ProgramsTest, AListSavedAtOnceTellsTheProgramThatFailed) {
  const std::int32_t program = Program("Annual");
  Level(program, "Gold", 1, 4);
  Variant list = programs->GetMembershipPrograms(Variant(true), Variant(false));
  com::Put(com::Call(list, "Item", Variant(std::int32_t{1})), "Description", Variant("changed"));
  Variant again = programs->GetNewMembershipProgram();
  com::Put(again, "Name", Variant("Annual"));
  com::Call(list, "Add", again);
  programs->UpdateMembershipPrograms(list);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Item 'Annual' - There was an error saving this item because a duplicate name was found."}));
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  EXPECT_EQ(Count("donor_list_membership_programs"), "1");
  EXPECT_EQ(Count("donor_list_membership_programs", "Description = 'changed'"), "0");
  EXPECT_THROW(programs->UpdateMembershipPrograms(Variant(std::int32_t{3})), com::ComError);
  EXPECT_THROW(levels->UpdateMembershipLevels(list), com::ComError);
  // A level never stored is not deleted, silently; anything but a level goes to the caller.
  EXPECT_FALSE(levels->DeleteMembershipLevel(levels->GetNewMembershipLevel()));
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  EXPECT_THROW(levels->DeleteMembershipLevel(again), com::ComError);
}

TEST_F(ProgramsTest, ListsLeaveOutHiddenProgramsAndProgramsWithoutLevels) {
  const std::int32_t annual = Program("Annual"), empty = Program("Empty"), hidden = Program("Hidden");
  Level(annual, "Gold", 1, 4);
  Level(hidden, "Gold", 1, 4);
  Sql("UPDATE donor_list_membership_programs SET [Visible] = 0 WHERE Id = " + std::to_string(hidden));
  auto names = [](const Variant& list) {
    std::vector<std::string> out;
    for (const Variant& v : dynamic_cast<cPrograms*>(list.RawDispatch())->View()) out.push_back(com::Get(v, "Name").ToString());
    return out;
  };
  EXPECT_EQ(names(programs->GetMembershipPrograms(Variant(), Variant())), std::vector<std::string>{"Annual"});
  EXPECT_EQ(names(programs->GetMembershipPrograms(Variant(true), Variant(false))),
            (std::vector<std::string>{"Annual", "Empty", "Hidden"}));
  (void)empty;
}

// One program or one level is read as its row stands: an id without a row fails as a read past
// the end of the data, and nothing comes back.
TEST_F(ProgramsTest, AProgramOrALevelWithoutARowFailsItsRead) {
  const std::int32_t annual = Program("Annual");
  const std::int32_t gold = Level(annual, "Gold", 1, 4);
  const struct {
    const char* what;
    std::int32_t stored;
    const char* name;
    std::function<Variant(const Variant&)> read;
  } cases[] = {
      {"program", annual, "Annual", [&](const Variant& id) { return programs->GetMembershipProgram(id); }},
      {"level", gold, "Gold", [&](const Variant& id) { return levels->GetMembershipLevel(id); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(com::Get(c.read(Variant(c.stored)), "Name").ToString(), c.name);
    for (const Variant& id : {Variant(std::int32_t{999}), Variant(std::int32_t{0}), Variant(std::to_string(gold + annual))}) {
      SCOPED_TRACE(id.ToDisplayString());
      try {
        c.read(id);
        ADD_FAILURE() << "read without a row";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.hr(), ado::adErrNoCurrentRecord);
      }
    }
  }
  EXPECT_TRUE(unexpected.empty());
}

// A document that answers no record set for the row's statement gives no program and no level:
// Nothing, with nothing reported; the statement is the row's own.
TEST_F(ProgramsTest, AProgramOrALevelReadWithoutARecordSetIsNothing) {
  const std::int32_t gold = Level(Program("Annual"), "Gold", 1, 4);
  const struct {
    const char *what, *statement;
    std::function<Variant(const Variant&)> read;
  } cases[] = {
      {"program", "SELECT * FROM donor_list_membership_programs WHERE id = ",
       [&](const Variant& id) { return programs->GetMembershipProgram(id); }},
      {"level", "SELECT * FROM donor_list_membership_levels WHERE Id = ",
       [&](const Variant& id) { return levels->GetMembershipLevel(id); }},
  };
  const Variant stored = app->Stored("Document");
  auto none = testing_support::MakeFake();
  none->Value("GetDataSet", Variant::Nothing());
  app->Set("Document", Variant(none.get()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    none->calls.clear();
    const Variant read = c.read(Variant(gold));
    EXPECT_TRUE(read.IsNothing()) << read.ToDisplayString();
    EXPECT_EQ(none->calls, (std::vector<std::string>{std::string("GetDataSet(") + c.statement + std::to_string(gold) + ")"}));
  }
  app->Set("Document", stored);
  EXPECT_TRUE(unexpected.empty());
}

// A level's save leaves its IsNew and IsDirty as they were: a new one holds its new id and is
// still new (saved again, it is inserted again), a changed one stays dirty. Anything but a level
// goes to the caller, unreported.
TEST_F(ProgramsTest, ALevelsSaveKeepsItsFlags) {
  const std::int32_t program = Program("Annual");
  Variant level = levels->GetNewMembershipLevel();
  com::Put(level, "Name", Variant("Gold"));
  com::Put(level, "FKProgram", Variant(program));
  ASSERT_TRUE(levels->UpdateMembershipLevel(level));
  const std::int32_t id = com::Get(level, "Id").ToInt32();
  EXPECT_EQ(Text("SELECT MAX(Id) FROM donor_list_membership_levels"), std::to_string(id));
  EXPECT_TRUE(com::Get(level, "IsNew").ToBool());
  EXPECT_TRUE(com::Get(level, "IsDirty").ToBool()) << "its name was written";
  ASSERT_TRUE(levels->UpdateMembershipLevel(level));
  EXPECT_EQ(Count("donor_list_membership_levels", "[Value] = 'Gold'"), "2");
  EXPECT_GT(com::Get(level, "Id").ToInt32(), id);

  Variant stored = levels->GetMembershipLevel(Variant(id));
  com::Put(stored, "Dues", Variant(25.0));
  ASSERT_TRUE(levels->UpdateMembershipLevel(stored));
  EXPECT_TRUE(com::Get(stored, "IsDirty").ToBool());
  EXPECT_FALSE(com::Get(stored, "IsNew").ToBool());
  EXPECT_EQ(Count("donor_list_membership_levels", "Dues = 25"), "1");

  EXPECT_THROW(levels->UpdateMembershipLevel(programs->GetNewMembershipProgram()), com::ComError);
  EXPECT_THROW(levels->UpdateMembershipLevel(Variant(std::int32_t{3})), com::ComError);
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

// A new program is stored as not the default and with its name trimmed; levels that are all
// hidden still count as levels; a deletion takes the hidden levels too and leaves the
// memberships that name the program as they were.
TEST_F(ProgramsTest, DefaultNameHiddenLevelsAndDeletion) {
  Variant p = programs->GetNewMembershipProgram();
  com::Put(p, "Name", Variant("   "));
  com::Put(p, "Default", Variant(true));
  ASSERT_TRUE(programs->UpdateMembershipProgram(p)) << ::testing::PrintToString(unexpected);
  const std::int32_t id = com::Get(p, "Id").ToInt32();
  EXPECT_EQ(Count("donor_list_membership_programs", "Id = " + std::to_string(id) + " AND [Value] = '' AND [Default] = 0"),
            "1");
  Level(id, "Gold", 1, 4);
  Sql("UPDATE donor_list_membership_levels SET [Visible] = 0 WHERE FKProgram = " + std::to_string(id));
  EXPECT_EQ(com::Get(programs->GetMembershipPrograms(Variant(), Variant()), "Count").ToInt32(), 1);
  Sql("INSERT INTO donor_memberships (FKDonorId, FKMembershipProgram, FKMembershipLevel) SELECT 1, FKProgram, Id FROM "
      "donor_list_membership_levels WHERE FKProgram = " + std::to_string(id));
  ASSERT_TRUE(programs->DeleteMembershipProgram(programs->GetMembershipProgram(Variant(id))));
  EXPECT_EQ(Count("donor_list_membership_levels"), "0");
  EXPECT_EQ(Count("donor_memberships", "FKMembershipProgram = " + std::to_string(id)), "1");
  for (auto [order, key] : {std::pair{7, "000000000000007"}, std::pair{0, "000000000000000"}}) {
    com::Put(p, "Order", Variant(order));
    EXPECT_EQ(com::Get(p, "SortOrder").ToString(), key);
  }
}

TEST_F(ProgramsTest, StatusesAreSeededAndAGoneOneRaisesNoCurrentRecord) {
  Variant statuses = lists->GetMembershipStatuses(Variant(true));
  ASSERT_EQ(com::Get(statuses, "Count").ToInt32(), 3);
  Variant pending = lists->GetMembershipStatus(Variant(std::int32_t{2}));
  EXPECT_EQ(com::Get(pending, "value").ToString(), "Pending");
  EXPECT_EQ(com::Get(pending, "ItemType").ToInt32(), 2);
  // An id without a row is the data layer's no-current-record error, not an empty item.
  try {
    lists->GetMembershipStatus(Variant(std::int32_t{99}));
    ADD_FAILURE() << "a status without a row answered";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 3021) << e.description();
  }
  Variant lapsed = lists->GetNewFieldItem("membershipstatus", Variant(""));
  com::Put(lapsed, "value", Variant("O'Brien's lapsed"));
  com::Put(lapsed, "Default", Variant(true));
  com::Put(lapsed, "ItemType", Variant(std::int32_t{3}));
  EXPECT_TRUE(lists->UpdateMembershipStatus(lapsed));
  EXPECT_TRUE(com::Get(lapsed, "IsNew").ToBool()) << "a save keeps the item's flags";
  EXPECT_EQ(Count("donor_list_membership_statuses", "StatusType = 3 AND [Value] = 'O''Brien''s lapsed' AND [Default] = 0"),
            "1");
}

// The statuses read as a code list keep their type, so that the collection saved again (a status
// renamed) writes each status's own type back, not 0.
TEST_F(ProgramsTest, StatusesReadAsACodeListKeepTheirTypeWhenSavedAgain) {
  Variant statuses = lists->GetFieldItems("membershipstatus", Variant(""), Variant(true));
  Variant inactive = com::Call(statuses, "ItemByKey", "3");
  EXPECT_EQ(com::Get(inactive, "ObjectTable").ToString(), "donor_list_membership_statuses");
  EXPECT_EQ(com::Get(inactive, "ItemType").ToInt32(), 3);
  com::Put(inactive, "value", Variant("Lapsed"));
  lists->UpdateFieldItems(statuses);
  EXPECT_EQ(Count("donor_list_membership_statuses", "Id = 3 AND [Value] = 'Lapsed' AND StatusType = 3"), "1");
}

// A code list of the core is read from the table its list names (visible rows unless asked, in
// their order) and written back there; a table the caller names must be that one, and a key the
// core does not know fails with its error.
TEST_F(ProgramsTest, ACoreCodeListIsReadAndWrittenThroughItsOwnTable) {
  const std::string table = "donor_mailing_template_categories";
  Sql("UPDATE " + table + " SET [Visible] = 0 WHERE [Value] = 'Archived Letters'");
  const struct {
    bool includeHidden;
    std::string where;
  } cases[] = {{false, " WHERE [Visible] <> 0"}, {true, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.includeHidden);
    std::vector<std::string> expected, read;
    for (const auto& row : Rows("SELECT [Value] FROM " + table + c.where + " ORDER BY [Order]")) expected.push_back(row[0]);
    com::ForEach(lists->GetFieldItems("lettercategories", Variant(""), Variant(c.includeHidden)), [&](const Variant& item) {
      EXPECT_EQ(com::Get(item, "ObjectKey").ToString(), "lettercategories");
      EXPECT_EQ(com::Get(item, "ObjectTable").ToString(), table);
      read.push_back(com::Get(item, "value").ToString());
    });
    EXPECT_EQ(read, expected);
  }
  Variant added = lists->GetNewFieldItem("lettercategories", Variant(""));
  EXPECT_EQ(com::Get(added, "ObjectTable").ToString(), table);
  com::Put(added, "value", Variant("Grant Letters"));
  com::Put(added, "Visible", Variant(true));
  EXPECT_TRUE(lists->UpdateFieldItem(added));
  EXPECT_EQ(Count(table, "[Value] = 'Grant Letters' AND [Default] = 0"), "1");
  // Only the list's own table is read or written.
  const struct {
    const char* key;
    const char* table;
    std::int32_t error;
  } refused[] = {{"lettercategories", "donor_donors", 5}, {"nosuchlist", "", 9}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.key);
    try {
      lists->GetFieldItems(r.key, Variant(r.table), Variant(true));
      ADD_FAILURE() << "read";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), r.error) << e.description();
    }
  }
  // The membership lists read as code lists take their table from the registry too; their own
  // readers and saves do not need it.
  Sql("DELETE FROM donor_lists WHERE [key] = 'membershipstatus'");
  for (const bool asNew : {false, true}) {
    try {
      if (asNew) lists->GetNewFieldItem("membershipstatus", Variant(""));
      else lists->GetFieldItems("membershipstatus", Variant(""), Variant(true));
      ADD_FAILURE() << "a list the registry does not know was read";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 9) << e.description();
    }
  }
  Variant statuses = lists->GetMembershipStatuses(Variant(true));
  ASSERT_EQ(com::Get(statuses, "Count").ToInt32(), 3);
  Variant pending = com::Call(statuses, "ItemByKey", "2");
  com::Put(pending, "value", Variant("Waiting"));
  EXPECT_TRUE(lists->UpdateMembershipStatus(pending));
  EXPECT_EQ(Count("donor_list_membership_statuses", "Id = 2 AND [Value] = 'Waiting' AND StatusType = 2"), "1");
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

TEST_F(ProgramsTest, AListItemIsWrittenOnlyWhenNewOrChangedAndNeverItsDefault) {
  const std::int32_t mug = Benefit("Mug");
  Variant benefits = lists->GetMembershipBenefits(Variant(true));
  Variant item = com::Call(benefits, "ItemByKey", std::to_string(mug));
  EXPECT_FALSE(com::Get(item, "IsNew").ToBool() || com::Get(item, "IsDirty").ToBool());
  EXPECT_EQ(com::Get(item, "ObjectKey").ToString(), "membershipbenefit");
  EXPECT_FALSE(lists->UpdateMembershipBenefit(item)) << "nobody changed it";
  com::Put(item, "ItemType", Variant(std::int32_t{2}));
  EXPECT_FALSE(com::Get(item, "IsDirty").ToBool()) << "the type does not mark an item";
  com::Put(item, "Money", Variant(com::Currency{125000}));
  com::Put(item, "Default", Variant(true));
  EXPECT_TRUE(com::Get(item, "IsDirty").ToBool());
  EXPECT_TRUE(lists->UpdateMembershipBenefit(item));
  EXPECT_EQ(Count("donor_list_membership_benefits", "Id = " + std::to_string(mug) + " AND Cost = 12.5 AND [Default] = 0"),
            "1");
  // An empty name is stored as an empty text.
  Variant blank = lists->GetNewFieldItem("membershipbenefit", Variant(""));
  EXPECT_TRUE(lists->UpdateMembershipBenefit(blank));
  EXPECT_EQ(Count("donor_list_membership_benefits", "[Value] = ''"), "1");
  // A duplicate name is told as such and answers False.
  Variant again = lists->GetNewFieldItem("membershipbenefit", Variant(""));
  com::Put(again, "value", Variant("Mug"));
  EXPECT_FALSE(lists->UpdateMembershipBenefit(again));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Item 'Mug' - There was an error saving this item because a duplicate name was found.");
  // A deleted benefit takes its level links with it; a new item is not deleted.
  const std::int32_t program = Program("Annual"), gold = Level(program, "Gold", 1, 4);
  EXPECT_TRUE(lists->AddMembershipLevelBenefit(Variant(gold), Variant(mug)));
  EXPECT_EQ(com::Get(lists->GetMembershipLevelBenefits(Variant(gold), Variant(false)), "Count").ToInt32(), 1);
  EXPECT_TRUE(lists->DeleteMembershipBenefit(item));
  EXPECT_EQ(Count("donor_list_membership_level_benefits", "FKBenefit = " + std::to_string(mug)), "0");
  EXPECT_FALSE(lists->DeleteFieldItem(again));
}

// A benefit whose level links cannot be removed is reported under its name and stays: a benefit
// given its id later would otherwise inherit the links.
TEST_F(ProgramsTest, ABenefitWhoseLinksCannotGoStays) {
  const std::int32_t mug = Benefit("Mug");
  Variant item = com::Call(lists->GetMembershipBenefits(Variant(true)), "ItemByKey", std::to_string(mug));
  Sql("DROP TABLE donor_list_membership_level_benefits");
  EXPECT_FALSE(lists->DeleteMembershipBenefit(item));
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(unexpected[0].rfind("Item could not be deleted (Item name=Mug, err=", 0), 0u) << unexpected[0];
  EXPECT_EQ(Count("donor_list_membership_benefits", "Id = " + std::to_string(mug)), "1");
}

// A saved collection deletes first (a benefit with its level links, a status by its row), then
// writes its items: a new status may take the name of one deleted in the same save.
TEST_F(ProgramsTest, ASavedListDeletesBeforeItWrites) {
  const std::int32_t mug = Benefit("Mug");
  const std::int32_t gold = Level(Program("Annual"), "Gold", 1, 4);
  ASSERT_TRUE(lists->AddMembershipLevelBenefit(Variant(gold), Variant(mug)));
  Variant statuses = lists->GetMembershipStatuses(Variant(true));
  ASSERT_EQ(com::Get(com::Call(statuses, "Item", 3), "value").ToString(), "Inactive");
  Variant benefit = com::Call(lists->GetMembershipBenefits(Variant(true)), "ItemByKey", std::to_string(mug));
  Variant key(std::int32_t{0});  // a key of its own, below the ids
  com::Call(statuses, "Add", benefit, com::Ref(key));
  com::Call(statuses, "Remove", 4);
  com::Call(statuses, "Remove", 3);
  Variant again = lists->GetNewFieldItem("membershipstatus", Variant(""));
  com::Put(again, "value", Variant("Inactive"));
  com::Put(again, "ItemType", Variant(std::int32_t{3}));
  key = Variant(std::int32_t{0});
  com::Call(statuses, "Add", again, com::Ref(key));
  lists->UpdateFieldItems(statuses);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  EXPECT_EQ(Count("donor_list_membership_benefits"), "0");
  EXPECT_EQ(Count("donor_list_membership_level_benefits"), "0");
  EXPECT_EQ(Count("donor_list_membership_statuses", "Id = 3"), "0");
  EXPECT_EQ(Count("donor_list_membership_statuses", "[Value] = 'Inactive' AND StatusType = 3"), "1");
}

// The levels' collection answers its kind first and keeps a direction its callers set; a sort
// takes a direction and still orders by the column.
TEST_F(ProgramsTest, TheLevelsCollectionAnswersItsKindAndKeepsADirection) {
  const std::int32_t program = Program("Annual");
  Level(program, "Gold", 1, 4);
  Level(program, "Silver", 6, 3);
  Sql("UPDATE donor_list_membership_levels SET [Order] = 3 WHERE [Value] = 'Gold'");
  Sql("UPDATE donor_list_membership_levels SET [Order] = 1 WHERE [Value] = 'Silver'");
  const Variant all = levels->GetMembershipLevels(Variant(true));
  // The programs' collection has the same members.
  for (const auto& [list, kind] : {std::pair{all, "cLevels"},
                                   std::pair{programs->GetMembershipPrograms(Variant(true), Variant(false)), "cPrograms"}}) {
    std::vector<std::string> names;
    for (const com::Member& m : dynamic_cast<com::Object*>(list.RawDispatch())->Table().members())
      names.push_back(m.name);  // the enumerator by its name NewEnum
    EXPECT_EQ(names, (std::vector<std::string>{"ObjectType", "Add", "Item", "ItemByKey", "SortedItems", "Count", "Remove",
                                               "RemoveByKey", "RemoveAll", "NewEnum", "DeletedItems", "Items", "Move",
                                               "MoveByKey", "Sort", "Direction"}))
        << kind;
    EXPECT_EQ(com::Get(list, "ObjectType").ToString(), kind);
    EXPECT_EQ(com::Get(list, "Direction").ToString(), "") << kind;
    com::Put(list, "Direction", "desc");
    EXPECT_EQ(com::Get(list, "Direction").ToString(), "desc") << kind;
  }
  com::Call(all, "Sort", "SortOrder", "desc");
  std::vector<std::string> sorted;
  // The sorted array is 1-based: its slot 0 holds nothing.
  com::ForEach(com::Get(all, "SortedItems"), [&](const Variant& level) {
    if (level.IsObject()) sorted.push_back(com::Get(level, "Name").ToString());
    return true;
  });
  EXPECT_EQ(sorted, (std::vector<std::string>{"Silver", "Gold"}));
}

TEST_F(ProgramsTest, TheProgramsAndTheLevelsMembersFollowTheirInterfacesOrder) {
  const struct {
    const char* kind;
    com::ComPtr<com::IDispatch> object;
    std::vector<const char*> order;
  } cases[] = {
      {"cProgram", com::ComPtr<com::IDispatch>(com::MakeObject<cProgram>().get()),
       {"IsNew", "ObjectType", "IsDirty", "Id", "Name", "SortValue", "FKFund", "FKCampaign", "FKAppeal", "Description",
        "Order", "Default", "Visible", "LevelsLoaded", "Levels", "LevelsList", "SortOrder"}},
      {"cLevel", com::ComPtr<com::IDispatch>(com::MakeObject<cLevel>().get()),
       {"IsNew", "ObjectType", "IsDirty", "Id", "Name", "FKProgram", "Dues", "Units", "Duration", "SortValue",
        "Description", "Start", "Order", "Default", "Visible", "BenefitsLoaded", "Benefits", "BenefitsList",
        "SortOrder"}},
  };
  for (const auto& c : cases) {
    com::DISPID last = -1;
    std::string previous = "(start)";
    for (const char* name : c.order) {
      const com::DISPID id = com::DispIdOf(c.object.get(), name);
      EXPECT_GT(id, last) << c.kind << ": " << name << " should follow " << previous;
      last = id;
      previous = name;
    }
  }
}

// The level names follow the levels' order and mark the hidden ones; the levels are read once
// and again after LevelsLoaded is set False.
TEST_F(ProgramsTest, TheLevelsListFollowsTheOrderAndTheLevelsReloadOnRequest) {
  const std::int32_t program = Program("Annual");
  Variant p = programs->GetMembershipProgram(Variant(program));
  EXPECT_EQ(com::Get(p, "LevelsList").ToString(), "") << "no levels";
  EXPECT_TRUE(com::Get(p, "LevelsLoaded").ToBool());
  for (auto [name, order, visible] : {std::tuple{"Bronze", 3, 1}, std::tuple{"Gold", 1, 1}, std::tuple{"Silver", 2, 0}}) {
    const std::int32_t id = Level(program, name, 1, 4);
    Sql("UPDATE donor_list_membership_levels SET [Order] = " + std::to_string(order) +
        ", [Visible] = " + std::to_string(visible) + " WHERE Id = " + std::to_string(id));
  }
  EXPECT_EQ(com::Get(p, "LevelsList").ToString(), "") << "the levels read first are kept";
  com::Put(p, "LevelsLoaded", false);
  EXPECT_EQ(com::Get(p, "LevelsList").ToString(), "Gold, Silver (hidden), Bronze");
  EXPECT_FALSE(com::Get(p, "IsDirty").ToBool()) << "LevelsLoaded marks nothing";
}

TEST_F(ProgramsTest, ReadListsAreVisibleOnlyUnlessAskedAndNeverNothing) {
  const std::int32_t mug = Benefit("Mug"), hidden = Benefit("Secret", false);
  const std::int32_t gold = Level(Program("Annual"), "Gold", 1, 4);
  EXPECT_EQ(com::Get(lists->GetMembershipLevelBenefits(Variant(gold), Variant(false)), "Count").ToInt32(), 0);
  for (std::int32_t b : {mug, hidden}) ASSERT_TRUE(lists->AddMembershipLevelBenefit(Variant(gold), Variant(b)));
  const struct {
    bool includeHidden;
    std::vector<std::string> values;
  } cases[] = {{false, {"Mug"}}, {true, {"Mug", "Secret"}}};
  for (const auto& c : cases) {
    std::vector<std::string> values;
    com::ForEach(lists->GetMembershipLevelBenefits(Variant(gold), Variant(c.includeHidden)), [&](const Variant& item) {
      values.push_back(com::Get(item, "value").ToString());
      return true;
    });
    EXPECT_EQ(values, c.values) << c.includeHidden;
  }
  Sql("UPDATE donor_list_membership_statuses SET [Visible] = 0 WHERE Id = 2");
  Variant shown = lists->GetMembershipStatuses(Variant(false));
  EXPECT_EQ(com::Get(shown, "Count").ToInt32(), 2);
  EXPECT_EQ(com::Get(com::Call(shown, "ItemByKey", "3"), "ItemType").ToInt32(), 3);
  Sql("DELETE FROM donor_list_membership_statuses");
  Variant none = lists->GetMembershipStatuses(Variant(true));
  ASSERT_TRUE(none.IsObject() && !none.IsNothing());
  EXPECT_EQ(com::Get(none, "Count").ToInt32(), 0);
}

TEST_F(ProgramsTest, AStatusSortsByTypeAndOtherItemsPutTheDefaultFirst) {
  Variant statuses = lists->GetMembershipStatuses(Variant(false));
  Variant active = com::Call(statuses, "Item", 1);
  com::Put(active, "ItemType", Variant(std::int32_t{3}));
  EXPECT_EQ(com::Get(active, "SortValue").ToString(), "3Active");
  EXPECT_EQ(com::Get(active, "SortOrder").ToString(), "000000000000001");
  Variant benefit = lists->GetNewFieldItem("membershipbenefit", Variant(""));
  com::Put(benefit, "value", Variant("Mug"));
  EXPECT_THROW(com::Get(benefit, "SortValue"), com::ComError) << "without its collection";
  com::Put(benefit, "Order", Variant(std::int32_t{-5}));
  EXPECT_EQ(com::Get(benefit, "SortOrder").ToString(), "0000000000000-5");
}

// The default entry's prefix follows the collection's direction; only the exact status key
// sorts by type, with or without a collection.
TEST_F(ProgramsTest, TheSortKeyOfAnItemByItsKeyDefaultAndDirection) {
  const struct {
    const char* key;
    bool isDefault;
    const char* direction;  // "" : no collection
    const char* sortValue;
  } cases[] = {
      {"membershipbenefit", true, "0", "0Mug"},          {"membershipbenefit", true, "1", "1Mug"},
      {"membershipbenefit", false, "0", "1Mug"},         {"membershipbenefit", false, "1", "0Mug"},
      {"membershipstatus", true, "", "3Mug"},            {"membershipstatus", false, "1", "3Mug"},
      {"MembershipStatus", false, "0", "1Mug"},
  };
  for (const auto& c : cases) {
    Variant item(com::MakeObject<cFieldItem>().get());
    com::Put(item, "ObjectKey", Variant(c.key));
    com::Put(item, "value", Variant("Mug"));
    com::Put(item, "ItemType", Variant(std::int32_t{3}));
    com::Put(item, "Default", Variant(c.isDefault));
    if (*c.direction) {
      Variant parent(com::MakeObject<donors::mailinglists::cFieldItems>().get());
      com::Put(parent, "Direction", Variant(c.direction));
      com::PutRef(item, "Parent", parent);
    }
    EXPECT_EQ(com::Get(item, "SortValue").ToString(), c.sortValue) << c.key << " " << c.isDefault << " " << c.direction;
  }
}

// A fresh item is neither new nor changed; the type code is no change, the cost is, and a write
// that does not fit leaves the item as it was.
TEST_F(ProgramsTest, AFreshItemIsCleanAndOnlyItsStoredMembersMarkItChanged) {
  Variant item(com::MakeObject<cFieldItem>().get());
  EXPECT_FALSE(com::Get(item, "IsNew").ToBool());
  EXPECT_FALSE(com::Get(item, "IsDirty").ToBool());
  EXPECT_EQ(com::Get(item, "SortOrder").ToString(), "000000000000000");
  Variant parent(com::MakeObject<donors::mailinglists::cFieldItems>().get());
  com::Put(parent, "Direction", Variant(std::int32_t{0}));
  com::PutRef(item, "Parent", parent);
  EXPECT_EQ(com::Get(item, "SortValue").ToString(), "1");
  EXPECT_FALSE(com::Get(item, "IsDirty").ToBool()) << "the collection is no change";

  Variant loaded = com::Call(lists->GetMembershipStatuses(Variant(true)), "Item", 1);
  com::Put(loaded, "ItemType", Variant(std::int32_t{2}));
  EXPECT_FALSE(com::Get(loaded, "IsDirty").ToBool());
  EXPECT_THROW(com::Put(loaded, "Order", Variant(std::int32_t{40000})), com::ComError);
  EXPECT_FALSE(com::Get(loaded, "IsDirty").ToBool());
  com::Put(loaded, "Money", Variant(2.5));
  EXPECT_TRUE(com::Get(loaded, "IsDirty").ToBool());
  EXPECT_EQ(com::Get(loaded, "Money").ToDouble(), 2.5);
}

}  // namespace
}  // namespace memberships::testing
