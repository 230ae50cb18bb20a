// The volunteers data's tests' host (see volunteers_fixture.h).
#include "volunteers_fixture.h"

#include <sqlite3.h>

#include <unistd.h>

#include "com/collection.h"
#include "com/late.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/RecordLock.h"
#include "procedures/DateTimeUtil.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "volunteers/Services.h"
#ifdef BV_HAS_PG
#include "testing/pg_server.h"
#endif

namespace volunteers::testing {

using com::Variant;

// These fields are filled in at construction so that they are in place before SetUp hands control
// to the base fixture.
VolunteersDb::VolunteersDb() {
  addinFolder = std::string(BV_VOLUNTEERS_DIR) + "/";
  settingKey = "volunteer-addin-init";
  schemaVersion = 1;
}

// The database name and the add-in are settled before EventsDb::SetUp, and the fakes hung on app
// and services come after it. The name keeps six characters of the suite and 55 in all: suite
// ViewsTest gives "Vol ViewsT " and leaves 44 characters for the test's name, so tests alike in
// both parts would share a database.
void VolunteersDb::SetUp() {
  // Each test's own database on the shared server, named by its suite and name (suites share
  // test names).
  if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
    databaseName = ("Vol " + std::string(test->test_suite_name()).substr(0, 6) + " " + test->name()).substr(0, 55);
  UseVolunteersAddin();
  EventsDb::SetUp();
  app->Child("Modules")->Child("volunteer")->On("Objects", [this](std::span<Variant>) { return Variant(services.get()); });
  services->Set("VolunteerManage", Variant(volunteers.get()));
  services->Set("JobManage", Variant(jobs.get()));
  services->Set("ListManage", Variant(lists.get()));
  services->Set("AssignmentManage", Variant(assignments.get()));
  services->Set("HourManage", Variant(hours.get()));
  services->Child("Utils")->Set("DateTimeUtil", Variant(com::MakeObject<benivo::DateTimeUtil>().get()));
  // The handler keeps a raw pointer to its own dialog, because an owning one stored inside the
  // dialog would keep it alive for good.
  services->Child("Dialogs")->On("NewDialog", [this](std::span<Variant> a) {
    auto dialog = com::MakeObject<Fake>("Dialog");
    const std::string key = a[0].Deref().ToString();
    // Logs the key followed by those inputs that were set, so key K with only JobId 4 is logged as
    // "K JobId=4". onDialog runs before dialogAllows and dialogCompletes are read, which lets a
    // test change the answers, or act as the user, while the dialog is up.
    dialog->On("Create", [this, key, d = dialog.get()](std::span<Variant>) {
      std::string shown = key;
      for (const char* input : {"DonorId", "JobId", "Title", "Unscreened"})
        if (!d->Stored(input).IsEmpty()) shown += " " + std::string(input) + "=" + d->Stored(input).ToDisplayString();
      dialogs.push_back(shown);
      shownDialog = d;
      if (onDialog) onDialog();
      d->Set("PreAssignment", Variant(dialogAllows));
      return Variant(dialogCompletes);
    });
    return Variant(dialog.get());
  });
  // The actions module: notes with one record assignee, their assignments found by group and
  // entity, deleted by id.
  auto actions = app->Child("Modules")->Child("Actions");
  actions->On("NewNote", [this](std::span<Variant>) {
    auto note = com::MakeObject<Fake>("Note");
    auto assignees = com::MakeObject<com::Collection>();
    note->Set("Assignees", Variant(assignees.get()));
    // Nothing reaches notes until Save runs, and the assignee must have been added by then.
    // Collection items count from 1, and only the first assignee is recorded.
    note->On("Save", [this, n = note.get(), assignees](std::span<Variant>) {
      const Variant assignee = assignees->Item(std::size_t{1});
      notes.push_back({static_cast<std::int32_t>(notes.size() + 1), n->Stored("Group").ToDisplayString(),
                       n->Stored("Title").ToDisplayString(), n->Stored("Body").ToDisplayString(),
                       n->Stored("Reference").ToDisplayString(), com::Get(assignee, "EntityId").ToInt32(),
                       n->Stored("CreatedTime").ToDate().days});
      return Variant();
    });
    return Variant(note.get());
  });
  actions->On("NewAssignee", [](std::span<Variant> a) {
    auto assignee = com::MakeObject<Fake>("Assignee");
    assignee->Set("EntityId", a[0].Deref());
    return Variant(assignee.get());
  });
  actions->On("NewActionCriteria", [](std::span<Variant>) { return Variant(com::MakeObject<Fake>("Criteria").get()); });
  // A criterion left unset matches every note, and two that are set must both match. The results
  // are new objects carrying just the id and the reference, so changing one does not touch notes.
  actions->On("GetAssignments", [this](std::span<Variant> a) {
    auto* criteria = dynamic_cast<Fake*>(a[0].Deref().RawDispatch());
    auto list = com::MakeObject<com::Collection>();
    for (const Note& n : notes) {
      if (!criteria->Stored("Group").IsEmpty() && criteria->Stored("Group").ToDisplayString() != n.group) continue;
      if (!criteria->Stored("EntityId").IsEmpty() && criteria->Stored("EntityId").ToInt32() != n.entity) continue;
      auto found = com::MakeObject<Fake>("Assignment");
      found->Set("AssignmentId", Variant(n.id));
      found->Set("Reference", Variant(n.reference));
      list->Add(Variant(found.get()));
    }
    return Variant(list.get());
  });
  // An id that no note has leaves the list as it was.
  actions->On("DeleteAssignment", [this](std::span<Variant> a) {
    const std::int32_t id = a[0].Deref().ToInt32();
    std::erase_if(notes, [id](const Note& n) { return n.id == id; });
    return Variant();
  });
  benivo::clock::SetNowForTesting(39512.5);  // 5 March 2008, noon
}

// The pinned time is not part of the fixture object, so it would carry over into later tests if it
// were not cleared here.
void VolunteersDb::TearDown() {
  benivo::clock::SetNowForTesting(std::nullopt);
  EventsDb::TearDown();
}

// Gives a literal ready to splice into a statement. Whole numbers are midnights and the fraction
// is the time of day, so 39512 is the start of 5 March 2008 and 39512.5 its noon.
std::string VolunteersDb::Date(double day) const {
  return benivo::modCommon::VToSQL(Variant(com::Date{day}), benivo::icDATE);
}

// The donor is inserted first because the volunteer row refers to it. The id returned is the
// donor's, which is what the FKDonorId columns expect.
std::int32_t VolunteersDb::Profile(const std::string& display, std::int32_t screenUser, bool accepted,
                                   std::int32_t status) {
  const std::int32_t donor = InsertDonor(display);
  Sql("INSERT INTO volunteer_volunteer_info (FKDonorId, FKManagerId, Status, ScreenResult, ScreenUserId, Notes) VALUES (" +
      std::to_string(donor) + ", 0, " + std::to_string(status) + ", " + (accepted ? True() : "0") + ", " +
      std::to_string(screenUser) + ", '')");
  return donor;
}

// The title goes into the statement as it is, so it must hold no single quote. The active counter
// starts at 0, and assignment rows added through plain Sql need it set to match before
// ExpectCountersMatchRows is called.
std::int32_t VolunteersDb::Job(const std::string& title, std::int32_t wanted, std::int32_t status) {
  Sql("INSERT INTO volunteer_jobs (Title, Status, NumberOfAssignments, ActiveAssignments) VALUES ('" + title + "', " +
      std::to_string(status) + ", " + std::to_string(wanted) + ", 0)");
  // The highest Id is the new row's as long as ids rise and nothing else inserts in between.
  return std::stoi(Text("SELECT MAX(Id) FROM volunteer_jobs"));
}

std::int32_t VolunteersDb::Category(const std::string& name, bool visible) {
  Sql("INSERT INTO volunteer_list_skillscategories (Name, Visible, [Order]) VALUES ('" + name + "', " +
      (visible ? True() : "0") + ", 0)");
  return std::stoi(Text("SELECT MAX(Id) FROM volunteer_list_skillscategories"));
}

// The category should be an id returned by Category.
std::int32_t VolunteersDb::Skill(std::int32_t category, const std::string& name, bool visible) {
  Sql("INSERT INTO volunteer_list_skills (FKCategoryId, Name, Visible, [Order]) VALUES (" + std::to_string(category) +
      ", '" + name + "', " + (visible ? True() : "0") + ", 0)");
  return std::stoi(Text("SELECT MAX(Id) FROM volunteer_list_skills"));
}

// The count comes back as text, to be compared with "2" rather than 2. An empty condition counts
// the whole table.
std::string VolunteersDb::Count(const std::string& table, const std::string& where) {
  return Text("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
}

// The row names user 99 but this computer and this test process, so its holder is a process that
// is really running. Its time equals the clock set in SetUp.
void VolunteersDb::HoldElsewhere(const std::string& key, std::int32_t record) {
  Sql("INSERT INTO INTERNAL_locks ([key], [record], [user], computername, [timestamp], [process]) VALUES ('" + key + "', " +
      std::to_string(record) + ", 99, '" + benivo::RecordLock::OwnComputerName() + "', " + Date(39512.5) + ", " +
      std::to_string(getpid()) + ")");
}

// Counters are compared as text with the rows not yet completed: three assignments with one
// completed need a counter of 2. A mismatch does not stop the loop, so every job is checked.
void VolunteersDb::ExpectCountersMatchRows() {
  for (const auto& row : Rows("SELECT Id, ActiveAssignments FROM volunteer_jobs"))
    EXPECT_EQ(row[1], Count("volunteer_job_assignments", "FKJobId = " + row[0] + " AND Completed = 0"))
        << "the counter of job " << row[0];
}

std::vector<std::string> VolunteersDb::Plan(const std::string& query) {
  std::vector<std::string> lines;
#ifdef BV_HAS_PG
  testing_support::PgClient client(benivo::ConnectionManagerSQL::GetFixedName(pgName));
  // With sequential scans priced out, a scan in the plan is one that no index could serve.
  for (const auto& row : client.Rows("SET search_path = dbo, public, tsql; SET enable_seqscan = off; EXPLAIN " + query))
    lines.push_back(row[0]);
#else
  sqlite3* db = nullptr;
  sqlite3_open(jetPath.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  // The data layer's own functions that the views' translation calls (bv_sub, …) are not on a
  // plain connection: each one missing stands in as a function of any arguments, which is all
  // that planning needs.
  const std::string missing = "no such function: ";
  // Each failed prepare names one missing function, which is registered before the next try: "no
  // such function: bv_sub" yields "bv_sub". A failed prepare leaves st null, so running out of
  // tries gives an empty plan, which callers must check for.
  for (int tries = 0; tries < 20 && sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + query).c_str(), -1, &st, nullptr) != SQLITE_OK;
       ++tries) {
    const std::string error = sqlite3_errmsg(db);
    if (error.rfind(missing, 0) != 0) {
      lines.push_back("cannot plan: " + error);
      break;
    }
    sqlite3_create_function(db, error.substr(missing.size()).c_str(), -1, SQLITE_UTF8, nullptr,
                            [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }, nullptr, nullptr);
  }
  while (st && sqlite3_step(st) == SQLITE_ROW) lines.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
  // The statement goes before the connection, since sqlite3_close refuses while one is open.
  // Finalizing null does nothing.
  sqlite3_finalize(st);
  sqlite3_close(db);
#endif
  return lines;
}

bool VolunteersDb::ScansWhole(const std::vector<std::string>& plan, const std::string& name) {
  for (const std::string& line : plan) {
#ifdef BV_HAS_PG
    // Plan lines are indented, so the text is sought anywhere in the line. The table's own name
    // comes first and its alias after, so an alias alone does not match.
    if (line.find("Seq Scan on " + name + " ") != std::string::npos || line.ends_with("Seq Scan on " + name)) return true;
#else
    // The name must end the line or be followed by a space, so "vj" does not match "SCAN vjs".
    // "SCAN vj USING INDEX i" counts as a scan, while a line starting with SEARCH does not.
    if (line == "SCAN " + name || line.rfind("SCAN " + name + " ", 0) == 0) return true;
#endif
  }
  return false;
}

}  // namespace volunteers::testing
