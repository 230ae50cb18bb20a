// The memberships managers' host calls (see Access.h).
#include "Access.h"

#include "ado/constants.h"
#include "procedures/common.h"

namespace memberships::detail {

com::Variant History() { return com::Get(com::Get(modkit::Modules(), "Provider"), "History"); }

namespace {
// Both donor lookups below go through this call, and nothing is kept between them, so asking for
// existence and then the name fetches the record twice.
com::Variant SmallDonor(std::int32_t donorId) {
  return com::Call(com::Get(com::Get(modkit::Modules(), "Donor"), "DonorManage"), "GetSmallDonor", donorId);
}
}  // namespace

std::string DonorDisplay(std::int32_t donorId) {
  const com::Variant donor = SmallDonor(donorId);
  // The name is read only from a real object; a plain value or Nothing gives an empty string.
  return donor.IsObject() && !donor.IsNothing() ? com::Get(donor, "Display").ToDisplayString() : std::string();
}

bool DonorExists(std::int32_t donorId) {
  const com::Variant donor = SmallDonor(donorId);
  return donor.IsObject() && !donor.IsNothing();
}

void RaiseNoCurrentRecord() {
  // ReadOne ends here when its record set has zero rows.
  throw com::ComError(ado::adErrNoCurrentRecord, "ADODB.Recordset",
                      "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                      "requires a current record.");
}

// SaveCollection calls this from its catch block, after its Unit has been destroyed, so the
// message box does not hold that unit open.
void ReportItemSaveFailure(const com::ComError& error, const std::string& name) {
  if (benivo::modCommon::IsDuplicateKeyError(error.number(), com::Variant(false)))
    com::Call(modkit::Shell(), "MsgBox",
              "Item '" + name + "' - There was an error saving this item because a duplicate name was found.",
              "Duplicate Name");
  else
    ReportUnexpected("Item could not be added/updated (Item name=" + name + ", err=" + error.description() + ")", 1717);
}

// The name is empty when SaveCollection fails before reaching its first stored item.
void ReportItemDeleteFailure(const com::ComError& error, const std::string& name) {
  ReportUnexpected("Item could not be deleted (Item name=" + name + ", err=" + error.description() + ")", 1717);
}

}  // namespace memberships::detail
