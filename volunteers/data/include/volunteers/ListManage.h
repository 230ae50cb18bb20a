// ListManage: the manager of the volunteers add-in's lookup lists: projects, job managers and
// volunteer managers (donors, keyed by their donor id), skill categories and their skills. It
// makes new entries, loads single entries and whole lists (hidden ones on request, ordered by
// their order), saves and deletes them, and tells whether a skill or a category is in use.
//
// Every save or delete of an entry, and every list save, is one document transaction (nested in
// the caller's): deleting an entry resets or removes what points at it in the same transaction,
// and a list save stops at its first failure with nothing of it kept. After an insert the new
// key is read back and the entry is no longer new, so saving it again updates the row; a saved
// entry stays changed, and its every later save writes its row again. A
// manager's ObjectType is taken in lower case and must name one of the two manager lists where
// a statement is built from it; an entry that writes nothing (unchanged, never stored, its donor
// gone) answers false whatever it names.
// Failures are reported with the entry's name and the code 1717, and answer false; a failed
// in-use check answers that the entry is in use. No state of its own.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace events::kit::access {
class Unit;
}

namespace volunteers {

class cManager;
class cProject;
class cSkill;
class cSkillCategory;

namespace detail {
using events::kit::access::Unit;
}

class ListManage : public com::Object {
 public:
  com::Variant GetNewItem(const com::Variant& Key);
  com::Variant GetProject(const com::Variant& Id);
  com::Variant GetJobManager(const com::Variant& Id);
  com::Variant GetVolunteerManager(const com::Variant& Id);
  com::Variant GetProjects(const com::Variant& IncludeHidden);
  com::Variant GetJobManagers(const com::Variant& IncludeHidden);
  com::Variant GetVolunteerManagers(const com::Variant& IncludeHidden);
  com::Variant GetSkillCategories(const com::Variant& FillSkills, const com::Variant& IncludeHidden);
  com::Variant GetSkillCategory(const com::Variant& Id, const com::Variant& FillSkills, const com::Variant& IncludeHidden);
  com::Variant GetSkill(const com::Variant& Id);
  com::Variant GetSkills(const com::Variant& CategoryId, const com::Variant& IncludeHidden);
  bool UpdateProject(const com::Variant& Project);
  bool DeleteProject(const com::Variant& Project);
  void UpdateProjects(const com::Variant& Projects);
  bool UpdateManager(const com::Variant& Manager);
  bool DeleteManager(const com::Variant& Manager);
  void UpdateManagers(const com::Variant& Managers);
  bool UpdateSkill(const com::Variant& Skill);
  bool DeleteSkill(const com::Variant& Skill);
  void UpdateSkills(const com::Variant& Skills);
  bool UpdateSkillCategory(const com::Variant& SkillCategory);
  bool DeleteSkillCategory(const com::Variant& SkillCategory);
  void UpdateSkillCategories(const com::Variant& SkillCategories);
  bool IsSkillInUse(const com::Variant& Id);
  bool IsCategoryInUse(const com::Variant& Id);

  // ---- for the add-in's own code ----
  // The statements of the getters (their tests compare them).
  static std::string ProjectsSql(bool includeHidden);
  static std::string ManagersSql(const std::string& objectType, bool includeHidden);
  static std::string ManagerSql(const std::string& objectType, const com::Variant& donorId);
  static std::string SkillsSql(std::int32_t categoryId, bool includeHidden);
  static std::string CategoriesSql(bool includeHidden);
  static std::string InUseSql(bool category, const com::Variant& id);
  // A manager's list name in lower case, or "" when it is neither manager list.
  static std::string ManagerList(const com::Variant& objectType);
  // Removes a donor from one manager list and clears the references to it, in `unit`; no
  // message of its own (the donor's removal from the volunteer data calls it).
  static void RemoveManager(const std::string& list, std::int32_t donorId, detail::Unit& unit);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListManage"; }
};

}  // namespace volunteers
