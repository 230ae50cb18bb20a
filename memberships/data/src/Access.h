// The kit's managers' procedures (kit/ManagerAccess.h) under the memberships module's name: its
// raised errors come from "Memberships".
#pragma once

#include "kit/ManagerAccess.h"

namespace memberships::detail {

using namespace events::kit::access;

[[noreturn]] inline void StopReported(std::int32_t number, const std::string& description) {
  events::kit::access::StopReported("Memberships", number, description);
}

// The history manager of the core's services (App.Modules.Provider.History).
com::Variant History();
// A donor's display name through the donors module's short record; empty for none.
std::string DonorDisplay(std::int32_t donorId);
// Whether the donors module answers a record for the donor.
bool DonorExists(std::int32_t donorId);

// A list item (a program, a level, an entry of a list) that could not be saved: a name another
// item has is told in a box ("Duplicate Name"), any other failure reported as unexpected.
void ReportItemSaveFailure(const com::ComError& error, const std::string& name);
// A list item that could not be deleted, reported as unexpected.
void ReportItemDeleteFailure(const com::ComError& error, const std::string& name);

}  // namespace memberships::detail
