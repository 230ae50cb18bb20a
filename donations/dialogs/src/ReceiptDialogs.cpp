// The receipt dialog controllers' tables. Clearing and changing a receipt first take the
// receipts lock; while another user holds it the user is told who, and no page opens. The
// lock is let go as soon as the page closes.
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

// Takes the receipts lock for the controller. The refusal is shown once, in a message box;
// any failure to take the lock is a refusal too, so no receipt page opens unguarded.
bool TakeReceiptsLock(DialogController& c) {
  std::string refusal;
  try {
    com::Variant message(kReceiptsLockMessage);
    com::Variant lock = com::Call(host::Document(), "GetLock", std::string(kReceiptsLockKey), kReceiptsLockRecord,
                                  com::Ref(message), false);
    if (lock.IsObject() && !lock.IsNothing() && com::Get(lock, "Locked").ToBool()) {
      c.Hold(lock);
      return true;
    }
    refusal = message.Deref().ToDisplayString();
  } catch (const com::ComError& e) {
    refusal = "Receipts cannot be managed now: the receipts lock could not be taken (" + e.description() + ").";
  }
  host::MsgBox(refusal, "Clear Receipts");
  return false;
}

void LetGoOfLock(DialogController& c, const com::Variant&) { c.Hold(com::Variant()); }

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
      [](DialogController& c) { return c.Value("Reissue").ToBool() || TakeReceiptsLock(c); },
      LetGoOfLock});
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
      TakeReceiptsLock,
      LetGoOfLock});
  return plan;
}

}  // namespace donations
