// How the records layer reaches the host and its neighbours, late-bound by member name: the
// application object the module stored, the open document, the shell's reports, the signed-in
// user and the rights check, the donations module's services (the gift manager, accounting,
// dialogs) and the donors module's managers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/error.h"
#include "com/object.h"
#include "com/variant.h"

namespace donations::host {

com::ComPtr<com::IDispatch> App();
com::Variant Document();
com::Variant Modules();
com::Variant Module(std::string_view name);  // App.Modules.<name>
// App.Shell.ErrorUnexpected(message, code); a failing report raises to the caller.
void ErrorUnexpected(const std::string& message, const com::Variant& code = com::Variant(std::int32_t{1717}));
void MsgBox(const std::string& message, const std::string& title);
// "DonationManage:<member>:<description>" with the code 1717.
void ReportManageError(std::string_view member, const com::ComError& error);
bool IsSqlServer();
bool IsAllowed(std::string_view key);
std::int32_t CurrentUserId();
// App.Modules.Donation.Accounting, the module's ledger (funds, account pairs, ledger rows).
com::Variant Accounting();
// App.Modules.Donor.DonorManage and App.Modules.Donor.MailingManage.
com::Variant DonorManage();
com::Variant MailingManage();
// App.Modules.Provider.History.
com::Variant History();
// The document's current date and time (the procedures' clock).
com::Date Now();

}  // namespace donations::host
