// GrantsManage: the grants' data access. The reading side: whether an action may still run on a
// grant, new criteria and grants, one grant, a funder's grants, the search, a grant's alert notes
// and next task through the actions module. The writing side: the validation rules 1500–1521,
// the save (insert or edit with its history entry, one transaction) and the delete with or
// without the grant's notes, tasks, files and gifts (one transaction). It holds no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "grantsdata/Grant.h"

namespace grants {

class GrantsManage : public com::Object {
 public:
  static constexpr const char* kEditRight = "grants/edit";
  static constexpr const char* kDeleteRight = "grants/delete";

  bool IsValidGrantAction(const com::Variant& GrantId, const com::Variant& Action, com::Variant& errormessage,
                          com::Variant& GrantObject);
  com::Variant GetNewGrantsCriteria();
  com::Variant GetNewGrant(const com::Variant& DonorId);
  com::Variant GetGrant(const com::Variant& GrantId);
  com::Variant GetGrants(const com::Variant& DonorId);
  com::Variant GetGrantsBySearch(const com::Variant& SearchClass);
  bool UpdateGrant(const com::Variant& GrantObject, const com::Variant& Validate, const com::Variant& ForceUpdate);
  bool DeleteGrant(const com::Variant& GrantId, const com::Variant& DeleteAssociations, com::Variant& GrantObject);
  bool ValidateGrant(com::Variant& GrantObject);
  bool GrantHasAlertNotes(const com::Variant& GrantId);
  bool GetNextTaskForGrant(const com::Variant& GrantId, com::Variant& NextTask);

  // The statement of a search (the tests read it).
  static std::string SearchSql(const cGrantsCriteria& criteria);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "GrantsManage"; }

 private:
  // The first rule a grant breaks (code 0: none).
  struct Failure {
    std::string message;
    std::int32_t code = 0;
  };
  Failure Check(cGrant& grant);
  // The save of a new grant and of a stored one, each with its history entry in one
  // transaction; a failure is reported and answers False with nothing written.
  bool InsertGrant(cGrant& grant);
  bool EditGrant(cGrant& grant);
  // The parts of a delete with its associations, run inside the delete's transaction: the
  // grant's notes, tasks and files (the keys of the stored files go to `files`, removed once the
  // delete is committed, each once its action is deleted) and its gifts. Each reports its own
  // failure ("GrantsManage:<step>:…", 1717) and answers False; the delete goes on.
  bool DeleteGrantInteractions(std::int32_t id, std::vector<std::string>& files);
  bool DeleteGrantDonations(std::int32_t id);
};

}  // namespace grants
