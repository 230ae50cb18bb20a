// LevelManage: the levels of donor_list_membership_levels and their benefit links
// (donor_list_membership_level_benefits). A level's save writes its row and replaces its links
// in one transaction; deleting a level removes its links with it. No rights, no locks.
#pragma once

#include <cstdint>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace events::kit::access {
class Unit;
}

namespace memberships {

class cLevel;
class cLevels;

class LevelManage : public com::Object {
 public:
  com::Variant GetMembershipLevel(const com::Variant& LevelId);
  com::Variant GetMembershipLevels(const com::Variant& IncludeHidden);
  com::Variant GetMembershipProgramLevels(const com::Variant& ProgramId, const com::Variant& IncludeHidden);
  void UpdateMembershipLevels(const com::Variant& MembershipLevels);
  bool UpdateMembershipLevel(const com::Variant& MembershipLevel);
  bool DeleteMembershipLevel(const com::Variant& MembershipLevel);
  com::Variant GetNewMembershipLevel();

  // C++ callers: one level (null when the row is gone) and the statements of a save, inside
  // the caller's transaction.
  static com::ComPtr<cLevel> Find(std::int32_t id);
  static com::ComPtr<cLevels> Load(const std::string& sql);
  static com::ComPtr<cLevels> LoadSet(com::Variant recordset);  // the rows of a record set (none of Nothing)
  static bool Save(cLevel& level, events::kit::access::Unit& unit);
  static void Remove(std::int32_t id);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "LevelManage"; }
};

}  // namespace memberships
