// The donor handler object: the volunteer side of a donor on the donors module's page model
// (the SDK's details page) and the volunteer data kept in step when donors are deleted.
//
// "donor-detailspage-summarysections" adds the row "Volunteer Status" to the main-contact
// section; "donor-detailspage-tabinit" with the tab "detail" adds "Volunteer Info" (status with
// the next step's link; for an available volunteer the hours worked and the active jobs), with
// "relationship" the section "Volunteer Relationships" (the manager, the volunteers managed).
// Every value read from the database is HTML-escaped before it joins the markup. The hours are
// summed exactly and rounded once; an assignment whose job is gone is passed over.
//
// A single donor's delete confirms what happens to the profile (soft or permanent; a restore
// says nothing) and then hands the donor to VolunteerManage.DeleteDonorFromVolunteers. A list
// delete reads the donors of the table named by UserData, taken only when it is a plain
// identifier, and only those with a profile: its confirmation says how many profiles go and
// how (DeleteType 0 soft, 1 permanent, 2 nothing), and the delete removes them accordingly in
// one document transaction.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "addin/Handler.h"

namespace volunteers::addin {

// The hours worked of `hours` (amounts and start dates): "<i>No hours worked</i>" for none,
// else "<total> hours <first>-<last>" in the user's short dates.
struct HourEntry {
  double hours;
  com::Date start;
};
std::string HoursWorkedHtml(std::span<const HourEntry> hours);

// The list delete's confirmation for `count` profiles and `deleteType`; empty for a type that
// deletes nothing.
std::string ListDeleteMessage(const std::string& count, std::int32_t deleteType);

class DonorHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;
  void RenderDonorDetailsPageSummarySections();
  void RenderDonorDetailsPageDetailSections();
  void RenderDonorDetailsPageRelationshipSections();
  void DeleteDonorValidationConfirmation(const com::Variant& Ev);
  void DeleteDonor(const com::Variant& Ev);
  void DeleteDonorListConfirmation(const com::Variant& Ev);
  void DeleteDonorList(const com::Variant& Ev);
  // Every member above on the handler's interface, in this order.
  const com::DispatchTable& Table() const override;
};

}  // namespace volunteers::addin
