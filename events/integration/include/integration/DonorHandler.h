// The donor handler object: the events section of a donor's details page and the removal of a
// deleted donor (or of every donor of a deleted list) from all events.
//
// On "donor-detailspage-tabinit" with the tab key "detail" it adds the section "Events Info"
// (money spent on events, invitation counts, the events attended, the reservations) to the
// page's detail tab; every name read from the database is HTML-escaped before it joins the
// markup. On a donor delete (DeleteType 0 only) it warns when the donor has events data and then
// removes the donor from all events, the donations kept. A soft delete removes the events data
// all the same (it cannot be restored), which the warning tells the user. A list delete names
// the table of its donor ids in UserData; only a plain identifier is taken as that name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "integration/Handler.h"
#include "kit/AddinAnswers.h"

namespace events::integration {

// Whether `name` may stand as a table name in a statement (the kit's test).
using kit::IsPlainIdentifier;

// The four rows' values of the section for `donorId` on the open document (`sqlServer`: the
// dialect of the invitation counts); `canEdit` adds the reservations' edit links. Without
// `mayViewMoney` (the right to view donations) no money figure is read or shown: no total spent
// (empty, the row left out) and no reservation's amount.
struct EventsInfoRows {
  std::string totalSpent, invitations, attended, reservations;
};
EventsInfoRows BuildEventsInfoRows(const com::Variant& document, std::int32_t donorId, bool sqlServer, bool canEdit,
                                   bool mayViewMoney);
// The same rows one by one, in the section's order, each handed to `row` (its name and value)
// before the next is read.
void ForEachEventsInfoRow(const com::Variant& document, std::int32_t donorId, bool sqlServer, bool canEdit,
                          bool mayViewMoney, const std::function<void(const char*, const std::string&)>& row);

class DonorHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;
  void RenderDonorDetailsPageSummarySections() {}
  void RenderDonorDetailsPageDetailSections();
  void RenderDonorDetailsPageRelationshipSections() {}
  void DeleteDonorValidationConfirmation(const com::Variant& Ev);
  void DeleteDonor(const com::Variant& Ev);
  void DeleteDonorListConfirmation(const com::Variant& Ev);
  void DeleteDonorList(const com::Variant& Ev);
};

}  // namespace events::integration
