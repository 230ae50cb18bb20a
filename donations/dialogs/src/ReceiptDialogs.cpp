// The receipt dialog controllers' tables. Clearing and changing a receipt first take the
// receipts lock; while another user holds it the user is told who, and no page opens. The
// controller holds the lock until it is released itself.
#include "com/error.h"
#include "com/late.h"
#include "dialogs/DonationDialogs.h"
#include "ledger/Host.h"

namespace donations {

namespace {

DialogProperty P(const char* name) { return DialogProperty{name}; }
DialogProperty Typed(const char* name, PropKind kind, com::Variant initial, bool writable = true) {
  DialogProperty p{name, kind, std::move(initial)};
  p.writable = writable;
  return p;
}
DialogProperty Whole(const char* name) { return Typed(name, PropKind::Int32, com::Variant(std::int32_t{0})); }
DialogProperty Day(const char* name, bool writable = true) {
  return Typed(name, PropKind::Date, com::Variant(com::Date{}), writable);
}

// Asks for the receipts lock as the mailing manager does and keeps what GetLock returns for the
// controller's life. Another user holding the lock shows in the shell's last error, whose message
// then names that user; any error the call raises is let pass, and the page opens.
bool TakeReceiptsLock(DialogController& c) {
  const com::Variant lastError = com::Get(com::Get(host::App(), "Shell"), "LastError");
  com::Put(lastError, "Code", 0);
  com::Variant lock;
  try {
    lock = com::Call(host::Document(), "GetLock", std::string(kReceiptsLockKey), kReceiptsLockRecord,
                     std::string(kReceiptsLockMessage));
  } catch (const com::ComError&) {
  }
  c.Hold(lock);
  if (com::Get(lastError, "Code").ToInt32() < 1) return true;
  com::Put(lastError, "Code", 0);
  host::MsgBox(com::Get(lastError, "Message").ToDisplayString(), "Clear Receipts");
  return false;
}

}  // namespace

const DialogPlan& ReceiptMailingPlan() {
  static const DialogPlan plan = MethodsAfter(kMethodsLast, DialogPlan{"DialogReceiptMailing", "dialog-receipt-mailing.htm", 0, 0,
                               {P("Title"), P("Heading"), P("DonationsRecordSet")},
                               {{"title", "Title", "Title"}, {"heading", "Heading", "Heading"}},
                               {{"DonationsRecordSet", "DonationsRecordSet"}}});
  return plan;
}

const DialogPlan& ClearReceiptPlan() {
  static const DialogPlan plan = MethodsAfter(2, DialogPlan{
      "DialogClearReceipt", "dialog-clear-receipt.htm", 0, 0,
      {P("Title"), P("Heading"), Typed("Reissue", PropKind::Bool, com::Variant(false)), Whole("DonorId"),
       Whole("PaymentId"), Whole("receiptNumber"), Typed("ReceiptPaymentsCleared", PropKind::Text, com::Variant(std::string()))},
      {{"title", "Title", "Title"},
       {"heading", "Heading", "Heading"},
       {"Reissue", "Reissue", "Reissue", true},
       {"DonorId", "DonorId", "DonorId", true},
       {"PaymentId", "PaymentId", "PaymentId", true},
       {"receiptnumber", "receiptNumber", "ReceiptNumber", true}},
      {{"receiptpaymentscleared", "ReceiptPaymentsCleared"}},
      nullptr,
      nullptr,
      true,
      // Reissuing a receipt changes no receipt number: it needs no lock.
      [](DialogController& c) { return c.Value("Reissue").ToBool() || TakeReceiptsLock(c); }});
  return plan;
}

const DialogPlan& DonorGiftsMailingPlan() {
  static const DialogPlan plan = MethodsAfter(2, DialogPlan{"DialogDonorGiftsMailing", "dialog-donor-gifts-mailing.htm", 0, 0,
                               {P("Title"), P("Heading"), Whole("DonorId"), Whole("MailingSourceType"),
                                Day("FromDate", false), Day("ToDate", false)},
                               {{"title", "Title", "Title"},
                                {"heading", "Heading", "Heading"},
                                {"donorid", "DonorId", "DonorId"},
                                {"mailingsourcetype", "MailingSourceType", "MailingSourceType"}},
                               {{"fromdate", "FromDate"}, {"todate", "ToDate"}}});
  return plan;
}

const DialogPlan& ChangeReceiptPlan() {
  static const DialogPlan plan = MethodsAfter(2, DialogPlan{
      "DialogChangeReceipt", "dialog-change-receipt.htm", 0, 0,
      {P("Title"), P("Heading"), Whole("PaymentId"), Whole("receiptNumber"), Day("receiptDate"), Whole("DonorId")},
      {{"title", "Title", "Title"},
       {"heading", "Heading", "Heading"},
       {"PaymentId", "PaymentId", "PaymentId", true},
       {"ReceiptNumber", "receiptNumber", "receiptNumber", true},
       {"ReceiptDate", "receiptDate", "receiptDate", true},
       {"DonorId", "DonorId", "DonorId", true}},
      {},
      nullptr,
      nullptr,
      false,
      TakeReceiptsLock});
  return plan;
}

}  // namespace donations
