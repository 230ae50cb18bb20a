// ProgramManage: the programs of donor_list_membership_programs. A program's save writes its
// row and its levels (each given the program's id) in one transaction; deleting a program
// deletes its levels. No rights, no locks.
#pragma once

#include <cstdint>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace memberships {

class cProgram;

class ProgramManage : public com::Object {
 public:
  com::Variant GetMembershipPrograms(const com::Variant& IncludeHidden, const com::Variant& HideProgramsWithNoLevels);
  com::Variant GetMembershipProgram(const com::Variant& MembershipProgramId);
  void UpdateMembershipPrograms(const com::Variant& MembershipPrograms);
  bool UpdateMembershipProgram(const com::Variant& MembershipProgram);
  bool DeleteMembershipProgram(const com::Variant& MembershipProgram);
  com::Variant GetNewMembershipProgram();

  static com::ComPtr<cProgram> Find(std::int32_t id);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ProgramManage"; }
};

}  // namespace memberships
