// How the records layer reaches the host and its neighbours, late-bound by member name: the
// donations' common host calls (ledger/Host.h: the application object, the document, the
// shell's reports, the rights check, the signed-in user), and the records' own: the donations
// module's services (accounting), the donors module's managers and the core's history.
#pragma once

#include "ledger/Host.h"

namespace donations::host {

com::Variant Modules();
// "DonationManage:<member>:<description>" with the code 1717.
void ReportManageError(std::string_view member, const com::ComError& error);
// App.Modules.Donation.Accounting, the module's ledger (funds, account pairs, ledger rows).
com::Variant Accounting();
// App.Modules.Donor.DonorManage and App.Modules.Donor.MailingManage.
com::Variant DonorManage();
com::Variant MailingManage();
// Rewrites the stored giving figures of donor `donorId` (totals, counts, first and last gift)
// that the smart lists and reports read, through the donors module, on either back end: the
// server's procedure, or on a Jet file the statements of that one donor, inside the caller's
// transaction. Nothing for the id 0.
void RefreshDonorTotals(std::int32_t donorId);
// Takes a payment off a mailing list. A program without the mailing lists' manager keeps no
// list memberships, so there is nothing to take off: the trace says so and the caller goes on.
void RemoveFromMailingList(std::int32_t paymentId, std::int32_t list);
// App.Modules.Provider.History.
com::Variant History();
// The document's current date and time (the procedures' clock).
com::Date Now();

}  // namespace donations::host
