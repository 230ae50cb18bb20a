// The skill trees and schedules of profiles and jobs (see SubLists.h).
#include "SubLists.h"

#include <map>
#include <set>

#include "ado/row_reader.h"
#include "volunteers/Collections.h"
#include "volunteers/ListManage.h"
#include "volunteers/Lookups.h"
#include "volunteers/Schedule.h"

namespace volunteers::detail {

using com::Variant;

namespace {

// The owner's skills with their category (and Required for a job), each in its owner's own wording.
std::string OwnerSkillsSql(const Owner& owner, std::int32_t id, bool includeHidden) {
  // Only the owner's id goes into the statement as a value; the two wordings below differ in
  // table, key column and the Required column.
  const std::string key = Sql(Variant(id), kKey);
  // Required doubles as the switch between owners, since only the job table has that column. The
  // inner joins leave out rows whose skill or category is gone, and without hidden entries both
  // the skill and its category must be visible.
  if (!owner.required)
    return "SELECT vs.FKSkillId, vls.FKCategoryId As CategoryId FROM (volunteer_volunteer_skills AS vs INNER JOIN "
           "volunteer_list_skills AS vls ON vs.FKSkillId = vls.Id) INNER JOIN volunteer_list_skillscategories AS vc ON "
           "vls.FKCategoryId = vc.Id WHERE ((vs.FKDonorId = " +
           key + ")" + (includeHidden ? "" : " AND (Not (vls.Visible)=0) AND (Not (vc.Visible)=0)") + ")";
  return "SELECT js.FKSkillId, vls.FKCategoryId AS CategoryId, js.Required FROM (volunteer_job_skills AS js INNER JOIN "
         "volunteer_list_skills AS vls ON js.FKSkillId = vls.Id) INNER JOIN volunteer_list_skillscategories AS vc ON "
         "vls.FKCategoryId = vc.Id WHERE (((js.FKJobId)=" +
         key + ")" + (includeHidden ? "" : " AND (NOT vls.Visible = 0) AND (NOT vc.Visible = 0)") + ")";
}

// Collects the first column of a statement for membership tests; repeated ids fall together in the
// set.
std::set<std::int32_t> Ids(const std::string& sql) {
  std::set<std::int32_t> ids;
  for (ado::RowReader rows(DataSet(sql)); !rows.AtEnd(); rows.MoveNext()) ids.insert(rows.Value(std::size_t{0}).ToInt32());
  return ids;
}

// The order must match the weekday columns in the INSERT of SaveSchedules, which appends the
// values by walking this array.
constexpr const char* kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

}  // namespace

// Null is not among the cases that give 0: it goes to ToInt32 like any other value.
std::int32_t IdOf(const Variant& v) { return v.Deref().IsMissing() || v.Deref().IsEmpty() ? 0 : v.Deref().ToInt32(); }

// The id is written to out only when the conversion succeeds, so callers must test the result
// before using it.
bool SaverIdOf(const Variant& id, const std::string& failure, std::int32_t& out) {
  return Trapped(failure, [&] { out = IdOf(id); });
}

Variant LoadSkillTree(const Owner& owner, std::int32_t id, bool includeHidden) {
  // The tree is loaded afresh for each call, so the marks set below belong to this owner's copy
  // alone.
  Variant tree = com::MakeObject<ListManage>()->GetSkillCategories(Variant(true), Variant(includeHidden));
  auto& categories = As<cSkillCategories>(tree, "VolunteerManage");
  ado::RowReader rows(DataSet(OwnerSkillsSql(owner, id, includeHidden)));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    // Both lookups use the Ids that ListManage keyed the collections by. A row with CategoryId 3
    // and FKSkillId 12 finds category 3 first, then skill 12 inside it; a category that is not in
    // the tree skips the row.
    auto* category = Maybe<cSkillCategory>(categories.ItemByKey(rows.Value("CategoryId")));
    if (!category) continue;
    auto* skill = Maybe<cSkill>(As<cSkills>(category->Skills(), "VolunteerManage").ItemByKey(rows.Value("FKSkillId")));
    if (!skill) continue;  // a skill the tree does not show
    if (owner.required) {
      const Variant required = rows.Value("Required");
      // A Null leaves the skill's Required as it was loaded.
      if (!required.IsNull()) skill->Store("Required", required);
    }
    // Only skills reached through an owner's row get this mark, so an unmarked one is a skill the
    // owner does not hold. SaveSkillTree reads it the same way in reverse.
    skill->Store("Flag", Variant(true));
  }
  return tree;
}

void SaveSkillTree(const Owner& owner, std::int32_t id, cSkillCategories& tree) {
  const std::string key = Sql(Variant(id), kNumber);
  // What is stored for the owner, and which categories and skills still exist: three reads
  // for the whole tree.
  std::map<std::int32_t, bool> stored;  // skill id → Required
  ado::RowReader rows(DataSet(std::string("SELECT FKSkillId") + (owner.required ? ", Required" : "") + " FROM " +
                              owner.skills + " WHERE " + owner.column + " = " + key));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    const Variant required = owner.required ? rows.Value("Required") : Variant();
    // Null and Empty count as not required. For a volunteer the value is an empty Variant, so each
    // entry is false and only the keys matter.
    stored[rows.Value(std::size_t{0}).ToInt32()] = !required.IsNull() && !required.IsEmpty() && required.ToBool();
  }
  // The reader lives until the function ends, so without this it would stay open through the
  // writes below.
  rows.Close();
  const auto categories = Ids("SELECT Id FROM volunteer_list_skillscategories");
  const auto skills = Ids("SELECT Id FROM volunteer_list_skills");
  for (const Variant& c : tree.View()) {
    auto& category = As<cSkillCategory>(c, "VolunteerManage");
    // The whole category is passed over, deletions included, so the owner's stored rows for its
    // skills are left alone here.
    if (!categories.count(category.Int("Id"))) continue;  // deleted since the tree was loaded
    for (const Variant& s : As<cSkills>(category.Skills(), "VolunteerManage").View()) {
      auto& skill = As<cSkill>(s, "VolunteerManage");
      const std::int32_t skillId = skill.Int("Id");
      const auto held = stored.find(skillId);
      const std::string where = std::string(" WHERE ") + owner.column + " = " + key + " AND FKSkillId = " +
                                Sql(Variant(skillId), kNumber);
      // Suppose a job stores skill 4 as not required and skill 9 as required. If the tree flags 4
      // with Required set, clears 9 and flags 11, then 4 is updated, 9 deleted and 11 inserted. A
      // skill that agrees with its row causes no statement.
      if (!skill.Flag("Flag")) {
        if (held != stored.end()) Execute(std::string("DELETE FROM ") + owner.skills + where);
      } else if (held == stored.end()) {
        if (!skills.count(skillId)) continue;  // deleted from the list meanwhile
        if (owner.required)
          Execute(std::string("INSERT INTO ") + owner.skills + " (FKJobId, FKSkillId, Required) VALUES (" + key + ", " +
                  Sql(Variant(skillId), kNumber) + ", " + Sql(skill.Field("Required"), kBool) + ")");
        else
          Execute(std::string("INSERT INTO ") + owner.skills + " (FKDonorId, FKSkillId) VALUES (" + key + ", " +
                  Sql(Variant(skillId), kNumber) + ")");
      } else if (owner.required && held->second != skill.Flag("Required")) {
        // Only an actual change reaches this line. The stored side was reduced to a plain bool, so
        // a Null row and an unset Required count as equal and nothing is written.
        Execute(std::string("UPDATE ") + owner.skills + " SET Required = " + Sql(skill.Field("Required"), kBool) + where);
      }
    }
  }
}

Variant LoadSchedules(const Owner& owner, std::int32_t id) {
  // The list is built per call because its second entry depends on the owner: FKDonorId or FKJobId
  // both land in FKEntityId, which lets one schedule class serve volunteers and jobs.
  const events::kit::ColumnField columns[] = {
      {"Id", "Id"},           {owner.column, "FKEntityId"}, {"StartDate", "StartDate"}, {"EndDate", "EndDate"},
      {"StartTime", "StartTime"}, {"EndTime", "EndTime"},     {"Hours", "Hours"},         {"Interval", "Interval"},
      {"Monday", "Monday"},   {"Tuesday", "Tuesday"},       {"Wednesday", "Wednesday"}, {"Thursday", "Thursday"},
      {"Friday", "Friday"},   {"Saturday", "Saturday"},     {"Sunday", "Sunday"}};
  auto schedules = com::MakeObject<cSchedules>();
  for (const auto& s : events::kit::LoadRecords(
           std::string("SELECT * FROM ") + owner.schedules + " WHERE " + owner.column + " = " + Sql(Variant(id), kKey),
           columns, [] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cSchedule>().get()); }))
    schedules->AddKeyed(Variant(s.get()), s->Int("Id"));
  return Variant(schedules.get());
}

void SaveSchedules(const Owner& owner, std::int32_t id, cSchedules& schedules) {
  const std::string key = Sql(Variant(id), kNumber);
  // The delete has to come first, as it takes every row of the owner and would otherwise remove
  // the new ones too. An empty collection leaves the owner without schedules.
  Execute(std::string("DELETE FROM ") + owner.schedules + " WHERE " + owner.column + " = " + key);
  for (const Variant& v : schedules.View()) {
    auto& s = As<cSchedule>(v, "VolunteerManage");
    // The values must keep the order of the column list in the INSERT: the owner's key, two dates,
    // two times, hours and interval, then seven days, fourteen in all. The key comes from the id
    // argument, not from the schedule's own FKEntityId.
    std::string values = key + ", " + Sql(s.Field("StartDate"), kDate) + ", " + Sql(s.Field("EndDate"), kDate) + ", " +
                         Sql(s.Field("StartTime"), kDateTime) + ", " + Sql(s.Field("EndTime"), kDateTime) + ", " +
                         Sql(s.Field("Hours"), kNumber) + ", " + Sql(s.Field("Interval"), kNumber);
    for (const char* day : kWeekdays) values += ", " + Sql(s.Field(day), kBool);
    // Id is not among the columns, so a schedule's former Id is not written back.
    Execute(std::string("INSERT INTO ") + owner.schedules + " (" + owner.column +
            ", StartDate, EndDate, StartTime, EndTime, Hours, [Interval], Monday, Tuesday, Wednesday, Thursday, "
            "Friday, Saturday, Sunday) VALUES (" +
            values + ")");
  }
}

}  // namespace volunteers::detail
