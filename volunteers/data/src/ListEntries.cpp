// The lookup entries' saves and deletes (see ListEntries.h).
#include "ListEntries.h"

#include "volunteers/Collections.h"
#include "volunteers/Lookups.h"

namespace volunteers::detail {

using com::Variant;

// Writes and deletes the rows of the lookup lists and tidies the rows that refer to them. The
// savers for each kind of entry build both an insert and an update, and SaveEntry runs at most one
// of them, chosen by the entry's IsNew and IsDirty flags. None of these commits: SaveOne,
// RemoveOne and SaveList own the Unit, run the work under Trapped and commit last. Clearing the
// new flag waits for that commit, so an entry whose insert is rolled back is still new and can be
// saved again.
bool SaveEntry(events::kit::FieldRecord& entry, const std::string& insert, const std::string& update, bool readKey,
               Unit& unit) {
  com::ComPtr<events::kit::FieldRecord> held(&entry);
  if (entry.IsNew()) {
    Execute(insert);
    if (readKey) TakeNewKey(entry, unit);
    // Once inserted the entry is no longer new, or its next save would insert it a second time.
    // It stays changed: every later save writes its row again.
    unit.AfterCommit([held] { held->SetIsNew(Variant(false)); });
    return true;
  }
  if (!entry.IsDirty()) return false;
  Execute(update);
  return true;
}

bool SaveProject(cProject& p, Unit& unit) {
  // The values must stay in the order of the insert's column list. The update pairs each column
  // with its value and so cannot share this string.
  const std::string values = Sql(p.Field("Name"), kName) + ", " + Sql(p.Field("Description"), kText) + ", " +
                             Sql(p.Field("Visible"), kBool) + ", " + Sql(p.Field("Order"), kNumber);
  // Order is a reserved word in SQL, hence the brackets. The insert names no Id, so the key is
  // read back afterwards.
  return SaveEntry(p, "INSERT INTO volunteer_list_projects (Name, Description, Visible, [Order]) VALUES (" + values + ")",
                   "UPDATE volunteer_list_projects SET Name = " + Sql(p.Field("Name"), kName) +
                       ", Description = " + Sql(p.Field("Description"), kText) + ", Visible = " +
                       Sql(p.Field("Visible"), kBool) + ", [Order] = " + Sql(p.Field("Order"), kNumber) +
                       " WHERE Id = " + Sql(p.Field("Id"), kNumber),
                   true, unit);
}

void RemoveProject(cProject& p) {
  const std::string id = Sql(p.Field("Id"), kNumber);
  Execute("DELETE FROM volunteer_list_projects WHERE Id = " + id);
  // The project's jobs are kept and only lose the link: after project 7 is deleted, jobs with
  // FKProjectId 7 hold 0.
  Execute("UPDATE volunteer_jobs SET FKProjectId = " + Sql(Variant(0), kNumber) + " WHERE FKProjectId = " + id);
}

// The list name goes straight into the table name: "jobmanager" gives volunteer_list_jobmanagers.
// It must therefore be one of the two names ManagerList accepts; callers turn away an empty one
// first.
bool SaveManager(cManager& m, const std::string& list, Unit& unit) {
  const std::string donor = Sql(m.Field("FKDonorId"), kNumber);
  // Display is the donor's and never written; the donor id is the entry's key.
  return SaveEntry(m,
                   "INSERT INTO volunteer_list_" + list + "s (FKDonorId, Description, Visible, [Order]) VALUES (" +
                       donor + ", " + Sql(m.Field("Description"), kText) + ", " + Sql(m.Field("Visible"), kBool) + ", " +
                       Sql(m.Field("Order"), kNumber) + ")",
                   "UPDATE volunteer_list_" + list + "s SET Description = " + Sql(m.Field("Description"), kText) +
                       ", Visible = " + Sql(m.Field("Visible"), kBool) + ", [Order] = " + Sql(m.Field("Order"), kNumber) +
                       " WHERE FKDonorId = " + donor,
                   false, unit);
}

// The update writes the category too, so a skill can move to another one. Default is set to false
// on insert and left alone by the update.
bool SaveSkill(cSkill& s, Unit& unit) {
  const std::string common = Sql(s.Field("CategoryId"), kKey);
  return SaveEntry(s,
                   "INSERT INTO volunteer_list_skills (FKCategoryId, Name, Description, Visible, [Order], [Default]) "
                   "VALUES (" +
                       common + ", " + Sql(s.Field("Name"), kName) + ", " + Sql(s.Field("Description"), kText) + ", " +
                       Sql(s.Field("Visible"), kBool) + ", " + Sql(s.Field("Order"), kNumber) + ", " +
                       Sql(Variant(false), kBool) + ")",
                   "UPDATE volunteer_list_skills SET FKCategoryId = " + common + ", Name = " + Sql(s.Field("Name"), kName) +
                       ", Description = " + Sql(s.Field("Description"), kText) + ", Visible = " +
                       Sql(s.Field("Visible"), kBool) + ", [Order] = " + Sql(s.Field("Order"), kNumber) +
                       " WHERE Id = " + Sql(s.Field("Id"), kNumber),
                   true, unit);
}

void RemoveSkill(std::int32_t id) {
  const std::string key = Sql(Variant(id), kNumber);
  // The skill's row goes together with the volunteers' and jobs' rows that name it, so the
  // caller's unit must cover all three statements.
  Execute("DELETE FROM volunteer_list_skills WHERE Id = " + key);
  Execute("DELETE FROM volunteer_volunteer_skills WHERE FKSkillId = " + key);
  Execute("DELETE FROM volunteer_job_skills WHERE FKSkillId = " + key);
}

bool SaveCategory(cSkillCategory& c, Unit& unit) {
  return SaveEntry(c,
                   "INSERT INTO volunteer_list_skillscategories (Name, Description, Visible, [Order], [Default]) VALUES (" +
                       Sql(c.Field("Name"), kName) + ", " + Sql(c.Field("Description"), kText) + ", " +
                       Sql(c.Field("Visible"), kBool) + ", " + Sql(c.Field("Order"), kNumber) + ", " +
                       Sql(Variant(false), kBool) + ")",
                   "UPDATE volunteer_list_skillscategories SET Name = " + Sql(c.Field("Name"), kName) +
                       ", Description = " + Sql(c.Field("Description"), kText) + ", Visible = " +
                       Sql(c.Field("Visible"), kBool) + ", [Order] = " + Sql(c.Field("Order"), kNumber) +
                       " WHERE Id = " + Sql(c.Field("Id"), kNumber),
                   true, unit);
}

void RemoveCategory(std::int32_t id) {
  // Its skills as one set (hidden ones too), with their volunteers' and jobs' rows, then it.
  const std::string key = Sql(Variant(id), kNumber);
  // This is query text, not a fetched list: each statement that contains it looks the skills up
  // again.
  const std::string skills = "(SELECT Id FROM volunteer_list_skills WHERE FKCategoryId = " + key + ")";
  Execute("DELETE FROM volunteer_volunteer_skills WHERE FKSkillId IN " + skills);
  Execute("DELETE FROM volunteer_job_skills WHERE FKSkillId IN " + skills);
  // Must follow the two deletes above. With the skills gone first, their subquery would find
  // nothing and the volunteers' and jobs' rows would stay behind.
  Execute("DELETE FROM volunteer_list_skills WHERE FKCategoryId = " + key);
  Execute("DELETE FROM volunteer_list_skillscategories WHERE Id = " + key);
}

bool SaveOne(const std::string& failure, const std::function<bool(Unit&)>& save) {
  // Set before the commit, so it can be true although the commit then fails; that is why a failure
  // returns false outright instead of this value.
  bool wrote = false;
  if (!Trapped(failure, [&] {
        Unit unit;
        wrote = save(unit);
        // Committing inside the trapped work means that a failing commit is reported like a
        // failing statement.
        unit.Commit();
      }))
    return false;
  return wrote;
}

bool RemoveOne(const events::kit::FieldRecord& entry, const std::string& failure,
               const std::function<void(Unit&)>& remove) {
  if (entry.IsNew()) return false;
  // True means that the work and the commit went through, not that a row was found to delete.
  return Trapped(failure, [&] {
    Unit unit;
    remove(unit);
    unit.Commit();
  });
}

// All entries share one unit. If the second of three saves fails, the third is not tried and the
// first one's row is rolled back.
void SaveList(RecordList& list, const EntryWork& remove, const EntryWork& save,
              const std::function<std::string(events::kit::FieldRecord&, bool)>& failure, bool savesFirst) {
  Unit unit;
  const auto run = [&](std::span<const Variant> entries, const EntryWork& work, bool deleting) {
    for (const Variant& v : entries) {
      // The cast stands outside Trapped, so an entry of the wrong type raises its error to the
      // caller without a report made here.
      auto& entry = As<events::kit::FieldRecord>(v, "ListManage");
      // The failure text is built for every entry before its work runs. An exception that Trapped
      // does not handle, such as the PassedOn of UpdateManagers, leaves SaveList and takes the
      // uncommitted unit with it.
      if (!Trapped(failure(entry, deleting), [&] { work(entry, unit); })) return false;
    }
    return true;
  };
  const auto deleted = list.DeletedItems()->Items();
  // The && stops the second pass when the first has failed. By default the removals run before the
  // saves.
  const bool done = savesFirst ? run(list.View(), save, false) && run(deleted, remove, true)
                               : run(deleted, remove, true) && run(list.View(), save, false);
  if (!done) return;  // the unit rolls everything back
  try {
    unit.Commit();
  } catch (const com::ComError& e) {
    // The commit covers the whole list, so this report carries the description alone and names no
    // entry.
    ReportUnexpected(e.description(), 1717);
  }
}

}  // namespace volunteers::detail
