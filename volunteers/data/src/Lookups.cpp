// The lookup list entries (see volunteers/Lookups.h).
#include "volunteers/Lookups.h"

#include "com/error.h"
#include "volunteers/Collections.h"

namespace volunteers {

namespace {

using events::kit::FieldDef;
using events::kit::FieldType;

constexpr bool kUntracked = false, kReadOnly = true;

constexpr FieldDef kProjectFields[] = {{"ObjectType", FieldType::Text, kUntracked, kReadOnly},
                                       {"Id", FieldType::Int32},
                                       {"Name", FieldType::Text},
                                       {"Description", FieldType::Text},
                                       {"Visible", FieldType::Bool},
                                       {"Order", FieldType::Int16}};
constexpr FieldDef kManagerFields[] = {{"ObjectType", FieldType::Text, kUntracked},
                                       {"FKDonorId", FieldType::Int32},
                                       {"Display", FieldType::Text},
                                       {"Description", FieldType::Text},
                                       {"Visible", FieldType::Bool},
                                       {"Order", FieldType::Int16}};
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
constexpr FieldDef kCategoryFields[] = {{"ObjectType", FieldType::Text, kUntracked, kReadOnly},
                                        {"Id", FieldType::Int32},
                                        {"Name", FieldType::Text},
                                        {"Description", FieldType::Text},
                                        {"Visible", FieldType::Bool},
                                        {"Order", FieldType::Int16},
                                        {"Default", FieldType::Bool}};

}  // namespace

const com::DispatchTable& ListEntry::Table() const {
  static const auto t = com::DispatchTable::Build<ListEntry>("ListEntry").Get("SortOrder", &ListEntry::SortOrder).Done();
  return t;
}

cProject::cProject() : ListEntry("cProject", kProjectFields) { Store("ObjectType", com::Variant("project")); }

cManager::cManager() : ListEntry("cManager", kManagerFields) {}

cSkill::cSkill() : ListEntry("cSkill", kSkillFields) { Store("ObjectType", com::Variant("skill")); }

cSkillCategory::cSkillCategory() : ListEntry("cSkillCategory", kCategoryFields) {
  Store("ObjectType", com::Variant("skillcategory"));
}

com::Variant cSkillCategory::Skills() {
  if (!skills_.IsObject()) skills_ = com::Variant(com::MakeObject<cSkills>().get());
  return skills_;
}

void cSkillCategory::SetSkills(const com::Variant& skills) {
  const com::Variant& s = skills.Deref();
  if (!s.IsObject() || s.IsNothing() || !dynamic_cast<cSkills*>(s.RawDispatch())) com::RaiseTypeMismatch("cSkillCategory");
  skills_ = s;
}

const com::DispatchTable& cSkillCategory::Table() const {
  using C = cSkillCategory;
  static const auto t = com::DispatchTable::Build<C>("cSkillCategory")
                            .Inherit(ListEntry::Table())
                            .Get("Skills", &C::Skills)
                            .Put("Skills", &C::SetSkills)
                            .PutRef("Skills", &C::SetSkills)
                            .Done();
  return t;
}

}  // namespace volunteers
