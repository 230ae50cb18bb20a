// The transfer of donations to another donor, the online-donation transaction editor and the
// details-page customisation: their controllers' tables. The transfer page picks the receiving
// donor in a step; when that step completes the controller puts the donor's id and name on the
// clipboard and brings the transfer page back.
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "dialogs/DonationDialogs.h"
#include "ledger/Host.h"
#include "modkit/DialogController.h"
#include "procedures/common.h"

namespace donations {

namespace {

// Describes three dialogs as tables and adds code only where the transfer needs more than a table.
// Its hooks run in order: TransferInputs adds the donation before the page opens,
// TransferChildComplete takes over when the donor step closes, and AfterTransfer runs once the
// dialog has answered. They share no variables; what passes between page, step and controller lies
// on the clipboard or in the controller's properties.
constexpr const char* kTransferPage = "dialog-transfer-donations.htm";

DialogProperty P(const char* name) { return DialogProperty{name}; }

// A clipboard value as a Boolean: missing or Null is False; a value with no Boolean reading
// fails the caller.
bool Flag(const com::Variant& v) {
  // The three "nothing there" states are sorted out first, so only a real value reaches ToBool,
  // which raises for a text such as "perhaps".
  const com::Variant& d = v.Deref();
  if (d.IsEmpty() || d.IsNull() || d.IsMissing()) return false;
  return d.ToBool();
}

void TransferInputs(DialogController& c) {
  const com::Variant& donation = c.Value("DonationId");
  // Only Empty means that no donation was chosen. A DonationId of 0 is handed over like any other,
  // and "fromscreen" goes with it; without a donation the page gets neither key.
  if (donation.IsEmpty()) return;
  com::Variant value = donation, varName("DonationId"), key("donationid"), required(false);
  c.Template().SetInputValue(value, varName, key, required);
  com::Variant lock("LOCK"), lockName("FromScreen"), lockKey("fromscreen");
  c.Template().SetInputValue(lock, lockName, lockKey, required);
}

void TransferChildComplete(DialogController& c, com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) {
  // Other steps are left to the default handling. The cookie must be a string and match exactly,
  // case included.
  if (!(cookie.Deref().IsString() && cookie.Deref().RawString() == "attachdonor")) return;
  // A cancelled step skips this block, so a donor chosen earlier stays on the clipboard.
  if (modkit::IsTrueReturn(DialogController::DialogReturnValue())) {
    const com::Variant donorId = com::Get(child.Deref(), "DonorId");
    DialogController::SetClipValue("TransDonorId", donorId);
    // ToInt32 makes the id a number before it enters the SQL text; an id that cannot be read as
    // one raises here instead of reaching the query.
    ado::RowReader rows(host::Query("SELECT display FROM donor_donors WHERE id = " +
                                host::Sql(com::Variant(donorId.ToInt32()), benivo::icNUMBER)));
    // With no such donor the id is still set, but the name entry keeps whatever it held.
    if (!rows.AtEnd()) DialogController::SetClipValue("TransDonorName", rows.Value(0));
  }
  // The step uses the same "title" and "heading" entries for its own page, so the transfer's texts
  // are put back before its page returns. This comes ahead of reading "donor-added", which can
  // raise.
  DialogController::SetClipValue("title", c.Value("Title"));
  DialogController::SetClipValue("heading", c.Value("Heading"));
  // A donor added in the step comes back through the step's own pages first.
  if (Flag(DialogController::ClipValue("donor-added"))) DialogController::SetNextPage(kTransferPage);
  else DialogController::GoNext(kTransferPage);
  // The step's close would otherwise end the whole dialog; refusing it keeps the transfer open on
  // its own page.
  allowClose = com::Variant(false);
}

void AfterTransfer(DialogController&, const com::Variant& returnValue) {
  // Lets the shell handle its waiting events after a completed transfer; a cancelled one skips
  // this.
  if (modkit::IsTrueReturn(returnValue)) com::Call(com::Get(host::App(), "Shell"), "DoEvents");
}

}  // namespace

const DialogPlan& TransferDonationPlan() {
  // No result rows are listed: the caller gets just the dialog's answer, and the donor picked in
  // the step stays on the clipboard for the page.
  static const DialogPlan plan = MethodsAfter(kMethodsLast, DialogPlan{"DialogTransferDonation", kTransferPage, 0, 0,
                               {P("Title"), P("Heading"), P("DonorId"), P("DonorName"), P("DonationId")},
                               {{"title", "Title", "Title"},
                                {"heading", "Heading", "Heading"},
                                {"donorid", "DonorId", "DonorId"},
                                {"donorname", "DonorName", "DonorName"}},
                               {},
                               TransferInputs,
                               TransferChildComplete,
                               false,
                               nullptr,
                               AfterTransfer});
  return plan;
}

const DialogPlan& FGEditTransactionPlan() {
  // The transaction is handed over as the caller's own object, so changes made by the page show in
  // it directly and no result row is needed. Until one is set the page finds Nothing.
  static const DialogPlan plan = MethodsAfter(3, DialogPlan{"DialogFGEditTransaction", "dialog-frontstream-edit-transaction.htm", 0, 0,
                               {P("Title"), P("Heading"), P("Description"), DialogProperty{"Transaction", PropKind::Object}},
                               {{"title", "Title", "Title"},
                                {"heading", "Heading", "Heading"},
                                {"description", "Description", "Description"},
                                {"transaction", "Transaction", "Transaction", false, true}},
                               {},
                               nullptr,
                               nullptr,
                               false});
  return plan;
}

const DialogPlan& CustDonationDtlPlan() {
  // The height comes before the width: 375, 440 opens a page 440 wide and 375 high. Settings goes
  // to the page as the caller's object, as the transaction does above.
  static const DialogPlan plan = MethodsAfter(2, DialogPlan{"DialogCustDonationDtl", "dialog-customize-donation-details.htm", 375, 440,
                               {P("Title"), P("Heading"),
                                DialogProperty{"SettingsKey", PropKind::Text, com::Variant(std::string())},
                                DialogProperty{"Settings", PropKind::Object}},
                               {{"title", "Title", "Title"},
                                {"heading", "Heading", "Heading"},
                                {"settingskey", "SettingsKey", "SettingsKey"},
                                {"settings", "Settings", "Settings", false, true}},
                               {},
                               nullptr,
                               nullptr,
                               false});
  return plan;
}

}  // namespace donations
