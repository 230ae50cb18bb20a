// The lookup lists' manager: skill categories, skills and the in-use checks (see
// volunteers/ListManage.h).
#include <map>

#include "Access.h"
#include "ListEntries.h"
#include "volunteers/Collections.h"
#include "volunteers/ListManage.h"
#include "volunteers/Lookups.h"

namespace volunteers {

using com::Variant;
using namespace detail;

namespace {

// Pairs each table column with the record field it fills. Only FKCategoryId changes its name on
// the way: it becomes CategoryId, which SkillsByCategory groups on. Required and Flag of cSkill
// have no column here, since they belong to an owner's row and are filled in by LoadSkillTree.
constexpr events::kit::ColumnField kSkillColumns[] = {{"Id", "Id"},          {"FKCategoryId", "CategoryId"},
                                                      {"Name", "Name"},      {"Description", "Description"},
                                                      {"Visible", "Visible"}, {"Order", "Order"},
                                                      {"Default", "Default"}};
constexpr events::kit::ColumnField kCategoryColumns[] = {{"Id", "Id"},          {"Name", "Name"},
                                                         {"Description", "Description"}, {"Visible", "Visible"},
                                                         {"Order", "Order"},    {"Default", "Default"}};

// Reads an optional argument as a switch: one that Given turns down is false and never reaches
// ToBool.
bool Flag(const Variant& v) { return Given(v) && v.Deref().ToBool(); }

// The factory decides the class of the records. They come back typed as the base FieldRecord, so
// each caller relies on this function having made cSkill objects.
std::vector<com::ComPtr<events::kit::FieldRecord>> LoadSkills(const std::string& sql) {
  return events::kit::LoadRecords(sql, kSkillColumns, [] {
    return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cSkill>().get());
  });
}

// GetSkillCategories and GetSkillCategory cast these records to cSkillCategory without a check, so
// the factory must go on making exactly that class.
std::vector<com::ComPtr<events::kit::FieldRecord>> LoadCategories(const std::string& sql) {
  return events::kit::LoadRecords(sql, kCategoryColumns, [] {
    return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cSkillCategory>().get());
  });
}

// The skills of `sql` grouped by their category, in the statement's order.
std::map<std::int32_t, com::ComPtr<cSkills>> SkillsByCategory(const std::string& sql) {
  std::map<std::int32_t, com::ComPtr<cSkills>> by;
  for (const auto& s : LoadSkills(sql)) {
    // Indexing adds an empty slot the first time a category turns up, and the next line fills it.
    // A category without skills therefore has no entry at all, which GetSkillCategories has to
    // allow for.
    auto& list = by[s->Int("CategoryId")];
    if (!list) list = com::MakeObject<cSkills>();
    list->AddKeyed(Variant(s.get()), s->Int("Id"));
  }
  return by;
}

}  // namespace

// ---- statements ----

std::string ListManage::SkillsSql(std::int32_t categoryId, bool includeHidden) {
  // A categoryId of zero or less means skills of every category. With 5 and hidden skills left out
  // the conditions are FKCategoryId = 5 AND visible; with 0 the visible test stands alone after
  // WHERE.
  std::string sql = "SELECT * FROM volunteer_list_skills";
  if (categoryId > 0) sql += " WHERE FKCategoryId = " + Sql(Variant(categoryId), kKey);
  // The joining word depends on whether the category condition has already opened the WHERE
  // clause.
  if (!includeHidden) sql += std::string(categoryId > 0 ? " AND " : " WHERE ") + "visible = " + Sql(Variant(true), kBool);
  // ORDER is a reserved word in SQL, so the column of that name needs its brackets.
  return sql + " ORDER BY [order] ASC";
}

std::string ListManage::CategoriesSql(bool includeHidden) {
  return "SELECT * FROM volunteer_list_skillscategories" +
         (includeHidden ? std::string() : " WHERE visible = " + Sql(Variant(true), kBool)) + " ORDER BY [order] ASC";
}

// Builds a count that is only good for a test against zero. Each half yields at most one row, so
// the result is 0, 1 or 2. UNION drops duplicates, so donor 7 and job 7 together count as 1, which
// still means in use.
std::string ListManage::InUseSql(bool category, const Variant& id) {
  const std::string key = Sql(id, kNumber);
  if (!category)
    return "SELECT COUNT(*) FROM (SELECT TOP 1 FKDonorId As Id FROM volunteer_volunteer_skills WHERE FKSkillId = " + key +
           " UNION SELECT TOP 1 FKJobId As Id FROM volunteer_job_skills WHERE FKSkillId = " + key + ") T1";
  // The volunteer and job tables store skill ids only, so the category is reached by joining the
  // skills list. A category whose skills nobody holds counts as not in use, even though it has
  // skills.
  return "SELECT COUNT(*) FROM (SELECT TOP 1 FKDonorId As Id FROM volunteer_volunteer_skills vvs INNER JOIN "
         "volunteer_list_skills vls ON vvs.FKSkillId = vls.Id WHERE vls.FKCategoryId = " +
         key +
         " UNION SELECT TOP 1 FKJobId As Id FROM volunteer_job_skills vjs INNER JOIN volunteer_list_skills vls ON "
         "vjs.FKSkillId = vls.Id WHERE vls.FKCategoryId = " +
         key + ") T1";
}

// ---- getters ----

Variant ListManage::GetSkills(const Variant& CategoryId, const Variant& IncludeHidden) {
  // Without a category the id becomes 0, which SkillsSql reads as no category filter.
  const std::int32_t category = Given(CategoryId) ? CategoryId.Deref().ToInt32() : 0;
  auto skills = com::MakeObject<cSkills>();
  // Keyed by Id while keeping the statement's order: LoadSkillTree finds skills by that key.
  for (const auto& s : LoadSkills(SkillsSql(category, Flag(IncludeHidden)))) skills->AddKeyed(Variant(s.get()), s->Int("Id"));
  return Variant(skills.get());
}

Variant ListManage::GetSkill(const Variant& Id) {
  auto rows = LoadSkills("SELECT * FROM volunteer_list_skills  WHERE Id = " + Sql(Id, kNumber));
  // An id that matches no row answers Nothing rather than raising, so callers have to test for it.
  return rows.empty() ? Variant::Nothing() : Variant(rows.back().get());
}

Variant ListManage::GetSkillCategories(const Variant& FillSkills, const Variant& IncludeHidden) {
  const bool hidden = Flag(IncludeHidden);
  auto categories = com::MakeObject<cSkillCategories>();
  const auto rows = LoadCategories(CategoriesSql(hidden));
  // The skills of every category in one statement (the same skills, in the same order, as one
  // statement per category), handed to their categories.
  std::map<std::int32_t, com::ComPtr<cSkills>> skills;
  // One hidden switch governs both statements, so categories and skills are filtered alike. Skills
  // of a hidden category may still be read here, but they find no category in the loop below and
  // are dropped with the map.
  if (Flag(FillSkills) && !rows.empty()) skills = SkillsByCategory(SkillsSql(0, hidden));
  for (const auto& c : rows) {
    auto& category = static_cast<cSkillCategory&>(*c);
    if (Flag(FillSkills)) {
      auto found = skills.find(category.Int("Id"));
      // A category missing from the map gets an empty collection of its own. Without FillSkills
      // nothing is set here, and the category makes an empty collection when its Skills are first
      // read.
      category.SetSkills(found != skills.end() ? Variant(found->second.get()) : Variant(com::MakeObject<cSkills>().get()));
    }
    categories->AddKeyed(Variant(c.get()), c->Int("Id"));
  }
  return Variant(categories.get());
}

Variant ListManage::GetSkillCategory(const Variant& Id, const Variant& FillSkills, const Variant& IncludeHidden) {
  // There is no visible condition here, so a hidden category is found by its id whatever
  // IncludeHidden says; that argument only decides which of its skills are filled in.
  auto rows = LoadCategories("SELECT * FROM volunteer_list_skillscategories  WHERE Id = " + Sql(Id, kNumber));
  if (rows.empty()) return Variant::Nothing();
  auto& category = static_cast<cSkillCategory&>(*rows.back());
  // For a single category the filtered statement of GetSkills is enough, so no grouping is needed.
  // Flag turns an absent IncludeHidden into a definite false before it is passed on.
  if (Flag(FillSkills)) category.SetSkills(GetSkills(Variant(category.Int("Id")), Variant(Flag(IncludeHidden))));
  return Variant(rows.back().get());
}

// ---- saves and deletes ----

bool ListManage::UpdateSkill(const Variant& Skill) {
  auto& s = As<cSkill>(Skill, "ListManage");
  // The failure text is put together before the save starts, so it carries the name the record has
  // at this point.
  return SaveOne("Skill could not be added/updated (Skill=" + s.Text("Name") + ", err=",
                 [&](Unit& unit) { return SaveSkill(s, unit); });
}

bool ListManage::DeleteSkill(const Variant& Skill) {
  auto& s = As<cSkill>(Skill, "ListManage");
  // Removal needs nothing but the id, which is why the Unit goes unused here, whereas SaveSkill
  // takes it.
  return RemoveOne(s, "Skill could not be deleted (Skill=" + s.Text("Name") + ", err=",
                   [&](Unit&) { RemoveSkill(s.Int("Id")); });
}

void ListManage::UpdateSkills(const Variant& Skills) {
  // SaveList receives three callbacks: how to delete a record, how to save one, and how to word a
  // failure of either. UpdateSkillCategories follows the same pattern, so a change to one usually
  // concerns the other.
  SaveList(
      As<cSkills>(Skills, "ListManage"),
      [](events::kit::FieldRecord& r, Unit&) {
        // A record that is still new has no stored row, so there is nothing to remove for it.
        if (!r.IsNew()) RemoveSkill(r.Int("Id"));
      },
      [](events::kit::FieldRecord& r, Unit& unit) { SaveSkill(static_cast<cSkill&>(r), unit); },
      [](events::kit::FieldRecord& r, bool deleting) {
        return std::string(deleting ? "Skill could not be deleted (Skill=" : "Skill could not be added/updated (Skill=") +
               r.Text("Name") + ", err=";
      });
}

bool ListManage::UpdateSkillCategory(const Variant& SkillCategory) {
  auto& c = As<cSkillCategory>(SkillCategory, "ListManage");
  // SaveCategory receives the category record itself and the Unit that SaveOne supplies; the
  // skills held by the category are not touched in this function.
  return SaveOne("Skill category could not be added/updated (Skill Category=" + c.Text("Name") + ", err=",
                 [&](Unit& unit) { return SaveCategory(c, unit); });
}

bool ListManage::DeleteSkillCategory(const Variant& SkillCategory) {
  auto& c = As<cSkillCategory>(SkillCategory, "ListManage");
  return RemoveOne(c, "Skill category could not be deleted (Skill Category=" + c.Text("Name") + ", err=",
                   [&](Unit&) { RemoveCategory(c.Int("Id")); });
}

void ListManage::UpdateSkillCategories(const Variant& SkillCategories) {
  // Saving comes before deleting here, as the categories' page expects.
  SaveList(
      As<cSkillCategories>(SkillCategories, "ListManage"),
      [](events::kit::FieldRecord& r, Unit&) {
        // As with skills, a category that was never stored is passed over, so RemoveCategory is
        // not called with the id of a new record.
        if (!r.IsNew()) RemoveCategory(r.Int("Id"));
      },
      [](events::kit::FieldRecord& r, Unit& unit) { SaveCategory(static_cast<cSkillCategory&>(r), unit); },
      [](events::kit::FieldRecord& r, bool deleting) {
        return std::string(deleting ? "Skill category could not be deleted (Skill Category="
                                    : "Skill category could not be added/updated (Skill Category=") +
               r.Text("Name") + ", err=";
      },
      true);
}

// ---- in use ----

namespace {
// A check that fails answers "in use", so that nothing is deleted on a guess.
bool InUse(const std::string& prefix, const std::string& sql) {
  // Starting from true is what makes a failed check answer as it should: if Scalar or the
  // conversion raises, the assignment inside never happens and this value stands.
  bool used = true;
  Trapped(prefix, [&] {
    const Variant n = Scalar(sql);
    // An Empty or Null result is tested before the conversion and reads as not in use. Counts of 1
    // and 2 both read as in use.
    used = !n.IsEmpty() && !n.IsNull() && n.ToInt32() != 0;
  });
  return used;
}
}  // namespace

bool ListManage::IsSkillInUse(const Variant& Id) {
  // The false selects the direct skill lookup of InUseSql; IsCategoryInUse passes true for the
  // joined one.
  return InUse("Error checking if skill in use (Skill Id=" + Id.Deref().ToDisplayString() + ", err=", InUseSql(false, Id));
}

bool ListManage::IsCategoryInUse(const Variant& Id) {
  return InUse("Error checking if category in use (Category Id=" + Id.Deref().ToDisplayString() + ", err=",
               InUseSql(true, Id));
}

}  // namespace volunteers
