// The lookup list entries (see volunteers/Lookups.h).
#include "volunteers/Lookups.h"

#include <map>

#include "com/error.h"
#include "volunteers/Collections.h"

namespace volunteers {

namespace {

using events::kit::FieldDef;
using events::kit::FieldType;

// Names for the third and fourth members of a FieldDef, so that the tables below do not carry bare
// booleans.
constexpr bool kUntracked = false, kReadOnly = true;

// ObjectType is read-only for callers; the constructor fills it through Store. The order of the
// entries matters, because SortOrderAfter places SortOrder by the last one.
constexpr FieldDef kProjectFields[] = {{"ObjectType", FieldType::Text, kUntracked, kReadOnly},
                                       {"Id", FieldType::Int32},
                                       {"Name", FieldType::Text},
                                       {"Description", FieldType::Text},
                                       {"Visible", FieldType::Bool},
                                       {"Order", FieldType::Int16}};
// A manager is identified by FKDonorId and shown by Display, where the other entries have Id and
// Name. Its ObjectType is not read-only, and the constructor leaves it unset.
constexpr FieldDef kManagerFields[] = {{"ObjectType", FieldType::Text, kUntracked},
                                       {"FKDonorId", FieldType::Int32},
                                       {"Display", FieldType::Text},
                                       {"Description", FieldType::Text},
                                       {"Visible", FieldType::Bool},
                                       {"Order", FieldType::Int16}};
// Required and Flag describe one owner's hold on the skill, not the skill itself: LoadSkillTree
// sets them and SaveSkillTree compares them with the stored rows.
constexpr FieldDef kSkillFields[] = {{"ObjectType", FieldType::Text, kUntracked, kReadOnly},
                                     {"Id", FieldType::Int32},
                                     {"CategoryId", FieldType::Int32},
                                     {"Name", FieldType::Text},
                                     {"Description", FieldType::Text},
                                     {"Visible", FieldType::Bool},
                                     {"Order", FieldType::Int16},
                                     {"Default", FieldType::Bool},
                                     {"Required", FieldType::Bool},
                                     {"Flag", FieldType::Bool}};
// Default has to stay last: cSkillCategory::Table places Skills one slot after it by name, and
// SortOrder two slots after the last field.
constexpr FieldDef kCategoryFields[] = {{"ObjectType", FieldType::Text, kUntracked, kReadOnly},
                                        {"Id", FieldType::Int32},
                                        {"Name", FieldType::Text},
                                        {"Description", FieldType::Text},
                                        {"Visible", FieldType::Bool},
                                        {"Order", FieldType::Int16},
                                        {"Default", FieldType::Bool}};

}  // namespace

// SortOrder stands after the entry's fields; a skill category's Skills just before it.
const com::DispatchTable& ListEntry::SortOrderAfter(std::span<const FieldDef> fields, int place) {
  // One table is kept for each pair of field count and place. Projects and managers both have six
  // fields ending in Order, so they share the entry {6, 1}; skills use {10, 1} and categories {7,
  // 2}. A further entry class with a count already in use would share a table too, so its last
  // field must fit.
  static std::map<std::pair<std::size_t, int>, com::DispatchTable> tables;
  const std::pair key{fields.size(), place};
  auto found = tables.find(key);
  if (found != tables.end()) return found->second;
  const com::DISPID id = SlotAfter(fields, fields.back().name, place);
  // References to the elements of a std::map stay valid when others are added, so the tables
  // handed out earlier can still be used.
  return tables.emplace(key, com::DispatchTable::Build<ListEntry>("ListEntry").Get("SortOrder", &ListEntry::SortOrder, id).Done())
      .first->second;
}

const com::DispatchTable& cProject::Table() const { return SortOrderAfter(kProjectFields, 1); }
const com::DispatchTable& cManager::Table() const { return SortOrderAfter(kManagerFields, 1); }
const com::DispatchTable& cSkill::Table() const { return SortOrderAfter(kSkillFields, 1); }

cProject::cProject() : ListEntry("cProject", kProjectFields) { Store("ObjectType", com::Variant("project")); }

cManager::cManager() : ListEntry("cManager", kManagerFields) {}

cSkill::cSkill() : ListEntry("cSkill", kSkillFields) { Store("ObjectType", com::Variant("skill")); }

cSkillCategory::cSkillCategory() : ListEntry("cSkillCategory", kCategoryFields) {
  Store("ObjectType", com::Variant("skillcategory"));
}

// Never answers Nothing: a category that was not filled gets an empty collection on the first
// read. It is kept, so later reads see what was added to it.
com::Variant cSkillCategory::Skills() {
  if (!skills_.IsObject()) skills_ = com::Variant(com::MakeObject<cSkills>().get());
  return skills_;
}

void cSkillCategory::SetSkills(const com::Variant& skills) {
  const com::Variant& s = skills.Deref();
  // Nothing is turned down as well as other classes, and before the raw pointer is looked at. The
  // held collection is replaced only after this test.
  if (!s.IsObject() || s.IsNothing() || !dynamic_cast<cSkills*>(s.RawDispatch())) com::RaiseTypeMismatch("cSkillCategory");
  skills_ = s;
}

const com::DispatchTable& cSkillCategory::Table() const {
  using C = cSkillCategory;
  // The getter and the setter share one slot because COM treats them as one property. Skills takes
  // place 1, so the inherited SortOrder has to be at place 2.
  static const auto t = com::DispatchTable::Build<C>("cSkillCategory")
                            .Inherit(SortOrderAfter(kCategoryFields, 2))
                            .Get("Skills", &C::Skills, SlotAfter(kCategoryFields, "Default", 1))
                            .PutRef("Skills", &C::SetSkills, SlotAfter(kCategoryFields, "Default", 1))
                            .Done();
  return t;
}

}  // namespace volunteers
