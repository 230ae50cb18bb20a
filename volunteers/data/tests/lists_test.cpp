// The lookup lists' manager on this build's back end: its statements in the dialect (golden SQL)
// run against known rows, saves that read their key back, deletes that reset what points at
// them, the manager lists' names and descriptions, the skills and categories, the in-use checks.
#include <gtest/gtest.h>

#include "com/late.h"
#include "volunteers/Collections.h"
#include "volunteers/ListManage.h"
#include "volunteers/Lookups.h"
#include "volunteers_fixture.h"

namespace volunteers {
namespace {

using com::Variant;

// Builds entries through the lists' manager, as a caller would. The manager and the database
// helpers come from the base fixture.
class ListsTest : public testing::VolunteersDb {
 protected:
  // T has to be the class that belongs to the key, as cProject does to "Project"; with any other
  // the cast gives null.
  template <class T>
  com::ComPtr<T> New(const char* key) {
    const Variant v = lists->GetNewItem(Variant(key));
    return com::ComPtr<T>(dynamic_cast<T*>(v.RawDispatch()));
  }
  // The entry is new and unsaved; UpdateProject or a list's save writes it.
  com::ComPtr<cProject> Project(const std::string& name, std::int32_t order, bool visible) {
    auto p = New<cProject>("Project");
    p->Put("Name", Variant(name));
    p->Put("Order", Variant(order));
    p->Put("Visible", Variant(visible));
    return p;
  }
  // Keeps the list's own order, so comparing the names also checks the sorting. Manager entries
  // have no name of their own and are read by "Display" instead.
  std::vector<std::string> Names(const Variant& list, const char* field = "Name") {
    std::vector<std::string> names;
    for (const Variant& v : dynamic_cast<RecordList*>(list.RawDispatch())->View()) names.push_back(com::Get(v, field).ToString());
    return names;
  }
};

// Compares each statement as text and then runs it, so one that matches its expected text but that
// the engine refuses still fails.
TEST_F(ListsTest, StatementsInTheDialectAndTheRowsTheyRead) {
  const std::string t = True();
  struct Case {
    // A category of -1 means all categories and drops the condition, while a manager key of 0
    // becomes "FKDonorId = NULL", which finds no row. The in-use count takes at most one holder
    // from each table; a donor and a job with the same number merge into one row in the UNION, but
    // the count still is not zero.
    std::string sql, expected;
  } cases[] = {
      {ListManage::ProjectsSql(false), "SELECT * FROM volunteer_list_projects WHERE visible = " + t + " ORDER BY [order] ASC"},
      {ListManage::ProjectsSql(true), "SELECT * FROM volunteer_list_projects ORDER BY [order] ASC"},
      {ListManage::ManagersSql("jobmanager", false),
       "SELECT vl.*, dd.Id as DonorId, dd.Display FROM volunteer_list_jobmanagers vl INNER JOIN donor_donors dd ON "
       "vl.FKDonorId = dd.Id  WHERE visible = " + t + " ORDER BY [order] ASC"},
      {ListManage::ManagerSql("volunteermanager", Variant(0)),
       "SELECT vl.*, dd.Id as DonorId, dd.Display FROM volunteer_list_volunteermanagers vl INNER JOIN donor_donors dd ON "
       "vl.FKDonorId = dd.Id  WHERE FKDonorId = NULL"},
      {ListManage::SkillsSql(5, false),
       "SELECT * FROM volunteer_list_skills WHERE FKCategoryId = 5 AND visible = " + t + " ORDER BY [order] ASC"},
      {ListManage::SkillsSql(-1, false), "SELECT * FROM volunteer_list_skills WHERE visible = " + t + " ORDER BY [order] ASC"},
      {ListManage::CategoriesSql(true), "SELECT * FROM volunteer_list_skillscategories ORDER BY [order] ASC"},
      {ListManage::InUseSql(false, Variant(3)),
       "SELECT COUNT(*) FROM (SELECT TOP 1 FKDonorId As Id FROM volunteer_volunteer_skills WHERE FKSkillId = 3 UNION "
       "SELECT TOP 1 FKJobId As Id FROM volunteer_job_skills WHERE FKSkillId = 3) T1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sql, c.expected);
    EXPECT_NO_THROW(Rows(c.sql)) << c.sql;  // each runs on the engine
  }
  // The orders 1, 10 and 2 show that sorting is by number: as text, 10 would come before 2 and
  // "Second" before "First".
  for (auto [name, order, visible] : {std::tuple{"Hidden", 1, false}, {"Second", 10, true}, {"First", 2, true}})
    ASSERT_TRUE(lists->UpdateProject(Variant(Project(name, order, visible).get()))) << ::testing::PrintToString(unexpected);
  // Leaving the argument out hides what is not visible. Only an explicit true brings "Hidden" in,
  // at the front because its order is 1.
  EXPECT_EQ(Names(lists->GetProjects(com::Missing())), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(Names(lists->GetProjects(Variant(true))), (std::vector<std::string>{"Hidden", "First", "Second"}));
}

TEST_F(ListsTest, NewItemsAndTheirKeys) {
  // The key's case does not matter, and the entry keeps it in lower case as the name of its list.
  const Variant manager = lists->GetNewItem(Variant("JobManager"));
  EXPECT_EQ(com::Get(manager, "ObjectType").ToString(), "jobmanager");
  auto* m = dynamic_cast<cManager*>(manager.RawDispatch());
  EXPECT_TRUE(m->IsNew());
  // Freshly made, an entry is new but not changed: new alone says that it has no row yet.
  EXPECT_FALSE(m->IsDirty());
  // An unknown key is no exception for the caller: it answers Nothing and reports the keys that
  // would do.
  EXPECT_TRUE(lists->GetNewItem(Variant("event")).IsNothing());
  EXPECT_EQ(unexpected.back(),
            "A valid item key must be provided.  Valid keys are: project,jobmanager,volunteermanager,skillcategory,skill");
}

TEST_F(ListsTest, AProjectSavedTwiceIsOneRowAndItsTextsAreLiterals) {
  // The blanks around the name are trimmed on saving, and its apostrophe must reach the table as
  // part of the text and not end the literal.
  auto p = Project("  O'Brien works ", 3, false);
  ASSERT_TRUE(lists->UpdateProject(Variant(p.get())));
  EXPECT_FALSE(p->IsNew()) << "the insert leaves the entry stored";
  EXPECT_GT(p->Int("Id"), 0) << "with the key the database gave it";
  EXPECT_TRUE(p->IsDirty()) << "a saved entry stays changed";
  // Another user renames the row: the entry's next save writes it again.
  Sql("UPDATE volunteer_list_projects SET Name = 'Theirs'");
  // The entry still counts as changed, so this save goes out as an update and puts its own name
  // back over the other user's.
  EXPECT_TRUE(lists->UpdateProject(Variant(p.get())));
  EXPECT_EQ(Text("SELECT Name FROM volunteer_list_projects"), "O'Brien works");
  // An empty description is stored as an empty text. An empty name, tried at the end of the test,
  // is stored as NULL.
  p->Put("Description", Variant(""));
  EXPECT_TRUE(lists->UpdateProject(Variant(p.get())));
  EXPECT_EQ(Count("volunteer_list_projects"), "1");
  // A loaded entry nobody changed gets no statement.
  Sql("UPDATE volunteer_list_projects SET Name = 'Theirs'");
  // A separate object straight from the row, because the first one stays changed after its saves
  // and would write again.
  const Variant loaded = lists->GetProject(Variant(p->Int("Id")));
  // False here means that nothing was written and not that something failed.
  EXPECT_FALSE(lists->UpdateProject(loaded)) << "unchanged: nothing to write";
  EXPECT_EQ(Text("SELECT Name FROM volunteer_list_projects"), "Theirs");
  // Puts the name back by hand, so that the next check sees the row as the entry's own saves left
  // it.
  Sql("UPDATE volunteer_list_projects SET Name = 'O''Brien works'");
  EXPECT_EQ(Rows("SELECT Name, Description, Visible FROM volunteer_list_projects"),
            (std::vector<std::vector<std::string>>{{"O'Brien works", "", "0"}}));
  auto unnamed = Project("", 0, true);
  lists->UpdateProject(Variant(unnamed.get()));
  EXPECT_EQ(Text("SELECT COUNT(*) FROM volunteer_list_projects WHERE Name IS NULL"), "1");
}

TEST_F(ListsTest, DeletingAnEntryResetsWhatPointsAtIt) {
  auto p = Project("Park", 1, true);
  lists->UpdateProject(Variant(p.get()));
  const std::int32_t job = Job("Clean the park", 2);
  // The jobs get a project and a manager. The manager's number 12 is used again for the volunteer
  // below, to tell the two kinds of manager apart.
  Sql("UPDATE volunteer_jobs SET FKProjectId = " + std::to_string(p->Int("Id")) + ", FKManagerId = 12");
  Sql("INSERT INTO volunteer_volunteer_info (FKDonorId, FKManagerId) VALUES (40, 12)");
  EXPECT_FALSE(lists->DeleteProject(Variant(Project("new", 0, true).get()))) << "a new entry has no row";
  EXPECT_TRUE(lists->DeleteProject(Variant(p.get())));
  // The reference is reset to 0, which stands for no project, and the job itself stays.
  EXPECT_EQ(Text("SELECT FKProjectId FROM volunteer_jobs WHERE Id = " + std::to_string(job)), "0");
  // A manager entry of either list, whatever the case of its ObjectType, by a fresh record.
  Sql("INSERT INTO volunteer_list_volunteermanagers (FKDonorId, Visible, [Order]) VALUES (12, 0, 0)");
  // Made directly and not through GetNewItem, so it does not count as new. That is what lets the
  // deletion go ahead with nothing but a list name and a donor key.
  auto fresh = com::MakeObject<cManager>();
  fresh->Put("ObjectType", Variant("VolunteerManager"));
  fresh->Put("FKDonorId", Variant(12));
  EXPECT_TRUE(lists->DeleteManager(Variant(fresh.get())));
  EXPECT_EQ(Count("volunteer_list_volunteermanagers"), "0");
  EXPECT_EQ(Text("SELECT FKManagerId FROM volunteer_volunteer_info"), "0") << "the volunteers lose their manager";
  // Both tables held 12, but the entry was in the volunteers' list, so only the volunteers'
  // reference is reset.
  EXPECT_EQ(Text("SELECT FKManagerId FROM volunteer_jobs"), "12") << "jobs are not touched";
  // The list name decides which table the statement goes to, so a text that is neither list's name
  // has to be refused and not built into the SQL.
  fresh->Put("ObjectType", Variant("volunteer_list_projects; DROP TABLE volunteer_jobs; --"));
  EXPECT_FALSE(lists->DeleteManager(Variant(fresh.get())));
  EXPECT_EQ(unexpected.back(),
            "Manager could not be deleted (Manager=, err=The manager list must be jobmanager or volunteermanager)");
  EXPECT_EQ(Count("volunteer_jobs"), "1");
}

TEST_F(ListsTest, ManagersKeepTheirDescriptionAndNeedTheirDonor) {
  const std::int32_t donor = InsertDonor("Grace Hopper");
  auto m = New<cManager>("jobmanager");
  m->Put("FKDonorId", Variant(donor));
  m->Put("Description", Variant("Weekends"));
  m->Put("Visible", Variant(true));
  ASSERT_TRUE(lists->UpdateManager(Variant(m.get())));
  // Looked up by the donor's key, as manager entries are. "Display" is the donor's name, joined in
  // by the statement.
  const Variant loaded = lists->GetJobManager(Variant(donor));
  EXPECT_EQ(com::Get(loaded, "Display").ToString(), "Grace Hopper");
  EXPECT_EQ(com::Get(loaded, "Description").ToString(), "Weekends");
  auto* entry = dynamic_cast<cManager*>(loaded.RawDispatch());
  // Only the order is changed, so the description still being there afterwards shows that the save
  // writes back what was loaded.
  entry->Put("Order", Variant(std::int32_t{4}));
  ASSERT_TRUE(lists->UpdateManager(loaded));
  EXPECT_EQ(Text("SELECT Description FROM volunteer_list_jobmanagers"), "Weekends") << "a save does not blank it";
  auto gone = New<cManager>("volunteermanager");
  // No donor has this key: the save answers False and adds no row.
  gone->Put("FKDonorId", Variant(9999));
  EXPECT_FALSE(lists->UpdateManager(Variant(gone.get())));
  EXPECT_EQ(Count("volunteer_list_volunteermanagers"), "0");
  // A donor another user holds: the user is told, and the entry is written all the same.
  const std::int32_t held = InsertDonor("Ada Lovelace");
  HoldElsewhere("donor", held);
  auto busy = New<cManager>("volunteermanager");
  busy->Put("FKDonorId", Variant(held));
  EXPECT_TRUE(lists->UpdateManager(Variant(busy.get())));
  EXPECT_EQ(userErrors.back().rfind("This record is currently locked by user", 0), 0u) << ::testing::PrintToString(userErrors);
  EXPECT_EQ(Count("volunteer_list_volunteermanagers", "FKDonorId = " + std::to_string(held)), "1");
  EXPECT_TRUE(lists->GetJobManager(Variant(0)).IsNothing());
  // The held donor went into the volunteer managers' table, so this list still has its one entry.
  EXPECT_EQ(Names(lists->GetJobManagers(Variant(true)), "Display"), (std::vector<std::string>{"Grace Hopper"}));
}

// A manager entry whose list name is neither list: a new one's save is not trapped and reaches
// the caller unreported; a stored one's save is reported and answers False. Nothing is written.
TEST_F(ListsTest, AManagerOfNoListIsRefusedAsItsSaveFails) {
  const std::int32_t donor = InsertDonor("Grace Hopper");
  const Variant bad("jobmanagers (FKDonorId) VALUES (1); DROP TABLE volunteer_jobs; --");
  auto fresh = New<cManager>("jobmanager");
  fresh->Put("FKDonorId", Variant(donor));
  fresh->Store("ObjectType", bad);
  // Only the growth of the log matters here; it must be the same after the exceptions as before
  // them.
  const std::size_t reported = unexpected.size();
  EXPECT_THROW(lists->UpdateManager(Variant(fresh.get())), com::ComError);
  EXPECT_EQ(unexpected.size(), reported) << ::testing::PrintToString(unexpected);
  // The same entry again inside a list: saving it this way must let the exception through as well.
  auto managers = com::MakeObject<cManagers>();
  Variant key(0);
  managers->Add(Variant(fresh.get()), key);
  EXPECT_THROW(lists->UpdateManagers(Variant(managers.get())), com::ComError);
  EXPECT_EQ(unexpected.size(), reported) << ::testing::PrintToString(unexpected);
  // Not made by GetNewItem, so it counts as stored. That alone turns the exception into a report
  // and an answer of False.
  auto stored = com::MakeObject<cManager>();
  stored->Put("FKDonorId", Variant(donor));
  stored->Store("ObjectType", bad);
  EXPECT_FALSE(lists->UpdateManager(Variant(stored.get())));
  EXPECT_EQ(unexpected.back(),
            "Manager could not be added/updated (Manager=, err=The manager list must be jobmanager or volunteermanager)");
  EXPECT_EQ(Count("volunteer_list_jobmanagers"), "0");
  // The table is empty in this test, so "0" says no more than that it still exists; counting a
  // dropped table would fail.
  EXPECT_EQ(Count("volunteer_jobs"), "0");
}

// What is refused is the statement a name of no list would build: an entry that writes nothing
// (never stored and deleted, stored and unchanged, or new with its donor gone) answers False
// unreported, alone and in a list's save, as it does for either list.
TEST_F(ListsTest, AManagerOfNoListThatWritesNothingIsNotRefused) {
  const std::int32_t donor = InsertDonor("Grace Hopper");
  struct Case {
    const char* what;
    bool isNew;
    std::int32_t donor;
    bool deleting;
  } cases[] = {
      {"a new entry deleted", true, donor, true},
      {"a stored entry nobody changed", false, donor, false},
      {"a new entry whose donor is gone", true, 9999, false},
  };
  for (const Case& c : cases) {
    auto m = com::MakeObject<cManager>();
    m->Put("FKDonorId", Variant(c.donor));
    m->Store("ObjectType", Variant("jobmanagers (FKDonorId) VALUES (1); DROP TABLE volunteer_jobs; --"));
    // Set after the fields, because putting a field marks the entry changed, and these cases
    // depend on it being unchanged.
    m->SetIsNew(Variant(c.isNew));
    m->SetIsDirty(Variant(false));
    const std::size_t reported = unexpected.size();
    // Starts at the opposite of what is expected, so a call that never answered could not pass.
    bool answer = true;
    EXPECT_NO_THROW(answer = c.deleting ? lists->DeleteManager(Variant(m.get())) : lists->UpdateManager(Variant(m.get())))
        << c.what;
    EXPECT_FALSE(answer) << c.what;
    auto managers = com::MakeObject<cManagers>();
    Variant key(0);
    managers->Add(Variant(m.get()), key);
    // With true the entry is remembered as deleted, so the list's save goes through the delete
    // path for it and not the update path.
    if (c.deleting) managers->RemoveByKey(key, Variant(true));
    EXPECT_NO_THROW(lists->UpdateManagers(Variant(managers.get()))) << c.what;
    EXPECT_EQ(unexpected.size(), reported) << c.what << ::testing::PrintToString(unexpected);
  }
  EXPECT_EQ(Count("volunteer_list_jobmanagers"), "0");
}

TEST_F(ListsTest, AListSaveIsAllOrNothing) {
  auto keep = Project("Keep", 1, true), drop = Project("Drop", 2, true);
  lists->UpdateProject(Variant(keep.get()));
  lists->UpdateProject(Variant(drop.get()));
  const Variant loaded = lists->GetProjects(Variant(true));
  auto* list = dynamic_cast<cProjects*>(loaded.RawDispatch());
  // The row stays until the list is saved; the list only remembers that this entry is to be
  // deleted.
  list->RemoveByKey(Variant(drop->Int("Id")), Variant(true));
  Variant key(0);
  list->Add(Variant(Project("Added", 3, true).get()), key);
  // A second "Keep" breaks a unique name: the delete and the insert before it are rolled back.
  Sql("CREATE UNIQUE INDEX ux_projects_name ON volunteer_list_projects (Name)");
  // The key variable is set back to 0 so that this entry too is added as one without a key.
  list->Add(Variant(Project("Keep", 4, true).get()), key = Variant(0));
  lists->UpdateProjects(loaded);
  EXPECT_EQ(unexpected.back().rfind("Project could not be added/updated (Project=Keep, err=", 0), 0u) << unexpected.back();
  // "Keep" and "Drop" are the rows from before: the deletion of one and the insert of "Added" have
  // both been undone.
  EXPECT_EQ(Count("volunteer_list_projects"), "2");
  EXPECT_EQ(Count("volunteer_list_projects", "Name = 'Drop'"), "1");
  // Positions count from 1, so the count itself names the last entry, the second "Keep".
  list->Remove(Variant(list->Count()));
  // The same list is saved again. It works only if the rollback left the list's memory right as
  // well: "Drop" still to be deleted and "Added" still to be inserted.
  lists->UpdateProjects(loaded);
  EXPECT_EQ(Rows("SELECT Name FROM volunteer_list_projects ORDER BY Name"),
            (std::vector<std::vector<std::string>>{{"Added"}, {"Keep"}}));
}

// A new manager entry's failure in a list save is not reported: it reaches the caller, the
// entries after it are not saved, nor (the list being one unit) those before it.
TEST_F(ListsTest, ANewManagersFailureInAListSaveReachesTheCaller) {
  const std::int32_t listed = InsertDonor("Grace Hopper"), other = InsertDonor("Ada Lovelace");
  Sql("INSERT INTO volunteer_list_jobmanagers (FKDonorId, Description, Visible, [Order]) VALUES (" +
      std::to_string(listed) + ", 'Weekends', 1, 1)");
  const Variant loaded = lists->GetJobManagers(Variant(true));
  auto* list = dynamic_cast<cManagers*>(loaded.RawDispatch());
  // A change to the entry that comes first and would succeed on its own. Finding "Weekends" at the
  // end shows that it was undone.
  com::Put(list->View()[0], "Description", Variant("Evenings"));
  // A second entry of the listed donor fails on the list's key; the entry after it waits.
  for (std::int32_t donor : {listed, other}) {
    auto m = New<cManager>("jobmanager");
    m->Put("FKDonorId", Variant(donor));
    Variant key(0);
    list->Add(Variant(m.get()), key);
  }
  const std::size_t reported = unexpected.size();
  EXPECT_THROW(lists->UpdateManagers(loaded), com::ComError);
  EXPECT_EQ(unexpected.size(), reported) << ::testing::PrintToString(unexpected);
  // Neither the changed description nor the second donor is there: the failure in the middle cost
  // the entries on both sides of it.
  EXPECT_EQ(Rows("SELECT FKDonorId, Description FROM volunteer_list_jobmanagers"),
            (std::vector<std::vector<std::string>>{{std::to_string(listed), "Weekends"}}));
}

TEST_F(ListsTest, SkillsAndCategories) {
  const std::int32_t visible = Category("Trades"), hidden = Category("Hidden trades", false);
  const std::int32_t saw = Skill(visible, "Saw"), paint = Skill(visible, "Paint", false), weld = Skill(hidden, "Weld");
  // Without arguments the hidden category is left out and the skills are not loaded. Each category
  // still has a skills list, only an empty one.
  const Variant plain = lists->GetSkillCategories(com::Missing(), com::Missing());
  EXPECT_EQ(Names(plain), (std::vector<std::string>{"Trades"}));
  EXPECT_EQ(dynamic_cast<cSkills*>(com::Get(dynamic_cast<RecordList*>(plain.RawDispatch())->View()[0], "Skills").RawDispatch())->Count(), 0);
  // The second argument governs the skills as well as the categories: "Paint" is hidden inside a
  // visible category and is left out here.
  const Variant filled = lists->GetSkillCategories(Variant(true), Variant(false));
  EXPECT_EQ(Names(com::Get(dynamic_cast<RecordList*>(filled.RawDispatch())->View()[0], "Skills")),
            (std::vector<std::string>{"Saw"}));
  const Variant all = lists->GetSkillCategories(Variant(true), Variant(true));
  EXPECT_EQ(Names(all), (std::vector<std::string>{"Trades", "Hidden trades"}));
  EXPECT_EQ(Names(com::Get(dynamic_cast<RecordList*>(all.RawDispatch())->View()[0], "Skills")),
            (std::vector<std::string>{"Saw", "Paint"}));
  // Asked for by its key, a hidden category is found even without asking for hidden ones.
  EXPECT_FALSE(lists->GetSkillCategory(Variant(hidden), com::Missing(), com::Missing()).IsNothing());
  EXPECT_TRUE(lists->GetSkill(Variant(999)).IsNothing());
  // A new skill without a category is stored with none and never as a default.
  auto loose = New<cSkill>("skill");
  loose->Put("Name", Variant("Loose"));
  // Asks for a default on purpose, to show that the save stores 0 when there is no category for
  // the skill to be the default of.
  loose->Put("Default", Variant(true));
  ASSERT_TRUE(lists->UpdateSkill(Variant(loose.get())));
  EXPECT_EQ(Rows("SELECT FKCategoryId, [Default] FROM volunteer_list_skills WHERE Name = 'Loose'"),
            (std::vector<std::vector<std::string>>{{"NULL", "0"}}));
  // In use: held by a volunteer; deleting the category takes its skills and their uses.
  Sql("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (40, " + std::to_string(paint) + ")");
  Sql("INSERT INTO volunteer_job_skills (FKJobId, FKSkillId, Required) VALUES (3, " + std::to_string(saw) + ", 0)");
  EXPECT_TRUE(lists->IsSkillInUse(Variant(paint)));
  EXPECT_FALSE(lists->IsSkillInUse(Variant(weld)));
  // A category is in use through its skills; nothing refers to the category itself here.
  EXPECT_TRUE(lists->IsCategoryInUse(Variant(visible)));
  EXPECT_FALSE(lists->IsCategoryInUse(Variant(hidden)));
  const Variant trades = lists->GetSkillCategory(Variant(visible), com::Missing(), com::Missing());
  EXPECT_TRUE(lists->DeleteSkillCategory(trades));
  EXPECT_EQ(Count("volunteer_list_skills", "FKCategoryId = " + std::to_string(visible)), "0");
  // Two counts joined as text: both tables of holders are empty.
  EXPECT_EQ(Count("volunteer_volunteer_skills") + Count("volunteer_job_skills"), "00");
  EXPECT_EQ(Count("volunteer_list_skills"), "2") << "the other category's skill and the loose one stay";
}

// The skills' filters by category and visibility, in their order; a skill moved to another
// category; a skill's removal with everyone who holds it; a category never saved is left alone.
TEST_F(ListsTest, SkillsByCategoryMovedAndRemovedWithTheirHolders) {
  const std::int32_t trades = Category("Trades"), office = Category("Office");
  const std::int32_t saw = Skill(trades, "Saw"), paint = Skill(trades, "Paint", false), type = Skill(office, "Type");
  // The order differs from that of creation and puts the hidden "Paint" first, so sorting and
  // filtering both show in the names.
  for (auto [id, order] : {std::pair{saw, 3}, {paint, 1}, {type, 2}})
    Sql("UPDATE volunteer_list_skills SET [Order] = " + std::to_string(order) + " WHERE Id = " + std::to_string(id));
  // A category left out, 0 and -1 all mean every category. The second value says whether hidden
  // skills are listed, and leaving it out means no.
  const struct {
    Variant category, hidden;
    std::vector<std::string> names;
  } filters[] = {{com::Missing(), com::Missing(), {"Type", "Saw"}},
                 {Variant(0), Variant(true), {"Paint", "Type", "Saw"}},
                 {Variant(trades), Variant(false), {"Saw"}},
                 {Variant(trades), Variant(true), {"Paint", "Saw"}},
                 {Variant(-1), Variant(false), {"Type", "Saw"}}};
  for (const auto& f : filters)
    EXPECT_EQ(Names(lists->GetSkills(f.category, f.hidden)), f.names) << f.category.ToDisplayString();

  const Variant moved = lists->GetSkill(Variant(type));
  // Only the category changes. The skill keeps its order of 2, so it comes before "Saw" with 3 in
  // its new category.
  com::Put(moved, "CategoryId", trades);
  EXPECT_TRUE(lists->UpdateSkill(moved));
  EXPECT_EQ(Names(lists->GetSkills(Variant(trades), Variant(false))), (std::vector<std::string>{"Type", "Saw"}));
  // Hidden skills are asked for too, so the empty list means that the category has none left and
  // not that they are merely out of sight.
  EXPECT_EQ(Names(lists->GetSkills(Variant(office), Variant(true))), std::vector<std::string>{});

  const std::string key = std::to_string(saw);
  // "Saw" is held by two volunteers and a job, and one of the volunteers also holds "Paint". That
  // last row is the one that has to survive.
  Sql("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (40, " + key + ")");
  Sql("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (41, " + key + ")");
  Sql("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (41, " + std::to_string(paint) + ")");
  Sql("INSERT INTO volunteer_job_skills (FKJobId, FKSkillId, Required) VALUES (3, " + key + ", 0)");
  EXPECT_TRUE(lists->DeleteSkill(lists->GetSkill(Variant(saw))));
  EXPECT_EQ(Count("volunteer_list_skills", "Id = " + key), "0");
  EXPECT_EQ(Count("volunteer_volunteer_skills", "FKSkillId = " + key) + Count("volunteer_job_skills"), "00");
  EXPECT_EQ(Count("volunteer_volunteer_skills"), "1") << "another skill's holder stays";

  auto unsaved = New<cSkillCategory>("skillcategory");
  // Carries the key of a stored category but is itself new. Being new decides, so the deletion
  // answers False and the real category keeps its two skills, "Paint" and the moved "Type".
  unsaved->Put("Id", Variant(trades));
  EXPECT_FALSE(lists->DeleteSkillCategory(Variant(unsaved.get())));
  EXPECT_EQ(Count("volunteer_list_skills", "FKCategoryId = " + std::to_string(trades)), "2");
  EXPECT_EQ(Count("volunteer_list_skillscategories"), "2");
}

// Skills are deleted before the others are saved, categories saved before the others are
// deleted: with both halves failing, the first failure reported is the half that runs first.
TEST_F(ListsTest, SkillAndCategoryListSavesRunTheirHalvesInTheirOrder) {
  const std::int32_t trades = Category("Trades"), office = Category("Office");
  const std::int32_t saw = Skill(trades, "Saw");
  Skill(trades, "Paint");
  // The two indexes make a save fail on a name already taken; the dropped table below makes a
  // deletion fail. Together they let both halves of a list's save fail.
  Sql("CREATE UNIQUE INDEX ux_skills_name ON volunteer_list_skills (Name)");
  Sql("CREATE UNIQUE INDEX ux_categories_name ON volunteer_list_skillscategories (Name)");
  Sql("DROP TABLE volunteer_job_skills");  // every delete fails on its holders' rows

  const Variant skills = lists->GetSkills(Variant(0), Variant(true));
  auto* skillList = dynamic_cast<cSkills*>(skills.RawDispatch());
  skillList->RemoveByKey(Variant(saw), Variant(true));
  // With "Saw" removed from the list, the first entry left is "Paint". Its new name would clash
  // only if the saves got their turn, so the deletion's message shows that they did not.
  com::Put(skillList->View()[0], "Name", Variant("Saw"));  // the removed skill's name is still taken
  lists->UpdateSkills(skills);
  EXPECT_EQ(unexpected.back().rfind("Skill could not be deleted (Skill=Saw, err=", 0), 0u) << unexpected.back();

  const Variant categories = lists->GetSkillCategories(Variant(false), Variant(true));
  auto* categoryList = dynamic_cast<cSkillCategories*>(categories.RawDispatch());
  categoryList->RemoveByKey(Variant(office), Variant(true));
  // Here the order is the other way round: "Trades" takes the name of the category about to be
  // deleted. Deleting first would have reported a failed deletion; the report is of the save.
  com::Put(categoryList->View()[0], "Name", Variant("Office"));
  lists->UpdateSkillCategories(categories);
  EXPECT_EQ(unexpected.back().rfind("Skill category could not be added/updated (Skill Category=Office, err=", 0), 0u)
      << unexpected.back();
  // Neither the renaming nor the deletion has left a trace.
  EXPECT_EQ(Rows("SELECT Name FROM volunteer_list_skillscategories ORDER BY Name"),
            (std::vector<std::vector<std::string>>{{"Office"}, {"Trades"}}));
}

// A check that cannot read its tables answers that the entry is in use, so a failure can never
// pass for an entry nobody holds.
TEST_F(ListsTest, AFailedInUseCheckAnswersInUse) {
  Sql("DROP TABLE volunteer_job_skills");
  EXPECT_TRUE(lists->IsSkillInUse(Variant(1)));
  EXPECT_EQ(unexpected.back().rfind("Error checking if skill in use (Skill Id=1, err=", 0), 0u);
  EXPECT_TRUE(lists->IsCategoryInUse(Variant(2)));
}

}  // namespace
}  // namespace volunteers
