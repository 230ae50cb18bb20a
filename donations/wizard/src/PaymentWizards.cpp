// The wizards that work on one payment of an existing gift or pledge (add or edit a scheduled
// payment, edit a gift's payment, apply a chosen expected payment, acknowledge a payment or a
// whole gift), and DialogChildComplete, which takes what a child dialog of an option page
// chose into the clipboard and returns to that option page. Each wizard opens its page as a
// modal dialog and returns when it has closed; the ones that change a payment in place put its
// values back when the user cancels, so a cancelled wizard leaves the caller's objects as they
// were. The wizards whose dialog stores (applying a payment, acknowledging a stored gift or
// pledge when told to save) hold that donor's lock while their dialog is open, as every other
// writer of a donor's gifts does; the others change the caller's objects in memory only.
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "ledger/Host.h"
#include "wizard/DonationWizard.h"
#include "WizardHost.h"

namespace donations {

using namespace wizard;

namespace {

com::Variant PaymentAt(const com::Variant& payments, const com::Variant& index) {
  return com::Get(com::Get(payments, "List"), "Item", index.Deref());
}

// The donor of the stored gift or pledge `giftId`; 0 for none (a schedule not stored yet, whose
// pledge is being entered by a run that holds its own lock, or a gift that is not there).
std::int32_t GiftDonor(std::int32_t giftId) {
  if (giftId <= 0) return 0;
  ado::RowReader rows(host::Query("SELECT donorId FROM donor_gifts WHERE id = " + host::Num(giftId)));
  const std::int32_t donor = rows.AtEnd() ? 0 : Long(rows.Value(0));
  rows.Close();
  return donor;
}

com::Variant DialogResult() { return com::Get(Dialog(), "ReturnValue").Deref(); }

// The value to keep under "dont-save": the negation of `save`, which must convert to a Boolean.
com::Variant DontSave(const com::Variant& save) { return com::Variant(!save.Deref().ToBool()); }

}  // namespace

bool DonationWizard::RightOrRefuse(const char* textWhat, const char* titleWhat) {
  return host::CheckRight("donations/edit", titleWhat, textWhat);
}

void DonationWizard::OpenPaymentDialog(const std::string& page, const std::function<void()>& seed) {
  com::Variant dialog = Dialog();
  com::PutRef(dialog, "Handler", com::Variant(static_cast<com::IDispatch*>(this)));
  com::Put(dialog, "WaitForClose", true);
  seed();
  LoadDialog(page, m_Title, m_DialogWidth, m_DialogHeight);
}

bool DonationWizard::OpenLockedPaymentDialog(std::int32_t donorId, const std::string& page,
                                             const std::function<void()>& seed) {
  // A donor another user holds stops the wizard before anything opens or changes.
  if (donorId != 0 && !LockDonor(donorId)) return false;
  try {
    OpenPaymentDialog(page, seed);
  } catch (...) {
    // A failure before the dialog opened (an index outside the schedule) lets the lock go too.
    SetClip("AddDonationLock", com::Variant::Nothing());
    throw;
  }
  return true;
}

// Adding or editing a scheduled payment and editing a gift's payment ask for no right of their
// own: their pages change the caller's objects in memory only.
void DonationWizard::NewPledgePaymentWizard(com::Variant& Payments) {
  m_Title = "Add a Payment";
  OpenPaymentDialog("dialog-add-pledge-payment.htm", [&] {
    SetClip("allPayments", Payments);
    SetClip("nextPayment", com::Variant());
    SetClip("wizard-type", com::Variant("payment"));
  });
}

com::Variant DonationWizard::EditPledgePaymentWizard(com::Variant& Payments, const com::Variant& Index) {
  m_Title = "Edit a Payment";
  OpenPaymentDialog("dialog-add-pledge-payment.htm", [&] {
    SetClip("allPayments", Payments);
    SetClip("nextPayment", PaymentAt(Payments, Index));
    SetClip("wizard-type", com::Variant("payment"));
  });
  return DialogResult();
}

void DonationWizard::EditGiftPaymentWizard(com::Variant& Payments, const com::Variant& Index, const com::Variant& gifttype,
                                           const com::Variant& DonorId) {
  m_Title = "Modify a Gift";
  m_Accepted = true;
  com::Variant payment, copy;
  OpenPaymentDialog("dialog-add-gift1.htm", [&] {
    SetClip("action", com::Variant("editgift"));
    SetClip("allPayments", Payments);
    payment = PaymentAt(Payments, Index);
    SetClip("nextPayment", payment);
    SetClip("donorId", DonorId);
    SetClip("wizard-type", com::Variant("payment"));
    SetClip("gift-type", gifttype);
    copy = com::Call(Donations(), "CopyPayment", payment);
  });
  if (!m_Accepted) com::Call(Donations(), "RevertPayment", com::Ref(payment), copy);
}

com::Variant DonationWizard::ApplySpecificPaymentWizard(const com::Variant& Payments, const com::Variant& Index,
                                                        const com::Variant& Save) {
  if (!RightOrRefuse("apply a payment", "Apply Payment")) return {};
  // The payment received rewrites the pledge's schedule.
  const std::int32_t donor = GiftDonor(Long(com::Get(Payments, "GiftId")));
  m_Title = "Apply a Payment";
  m_Accepted = true;
  com::Variant payment, copy;
  const bool opened = OpenLockedPaymentDialog(donor, "dialog-apply-specific-payment.htm", [&] {
    SetClip("allPayments", Payments);
    payment = PaymentAt(Payments, Index);
    SetClip("nextPayment", payment);
    SetClip("submittype", com::Variant("applypayment"));
    SetClip("wizard-type", com::Variant("payment"));
    SetClip("dont-save", DontSave(Save));
    copy = com::Call(Donations(), "CopyPayment", payment);
    // The received amount starts as the expected one; the copy above keeps the amount before.
    com::Variant np = Clip("nextPayment");
    com::Put(np, "actualAmount", com::Get(np, "ExpectedAmount"));
  });
  if (!opened) return {};
  if (!m_Accepted) com::Call(Donations(), "RevertPayment", com::Ref(payment), copy);
  com::Variant result = DialogResult();
  com::Call(Dialog(), "ClearClipboard");
  return result;
}

com::Variant DonationWizard::AcknowledgeSpecificPaymentWizard(const com::Variant& Payments, const com::Variant& Index,
                                                              const com::Variant& Save) {
  if (!RightOrRefuse("acknowledge a payment", "Acknowledge Payment")) return {};
  m_Title = "Acknowledge a Payment";
  OpenPaymentDialog("dialog-payment-acknowledgement.htm", [&] {
    SetClip("ack", com::Variant("True"));
    SetClip("allPayments", Payments);
    // Index is a payment id. An id no payment has leaves the position one past the end of the
    // list, whose read then fails before the page opens.
    const std::int32_t id = Long(Index);
    com::Variant list = com::Get(Payments, "List");
    const std::int32_t count = com::Get(list, "Count").ToInt32();
    std::int32_t position = 1;
    while (position <= count && Long(com::Get(com::Get(list, "Item", position), "id")) != id) ++position;
    SetClip("nextPayment", com::Get(list, "Item", position));
    SetClip("wizard-type", com::Variant("payment"));
    SetClip("dont-save", DontSave(Save));
  });
  com::Variant result = DialogResult();
  com::Call(Dialog(), "ClearClipboard");
  return result;
}

com::Variant DonationWizard::AcknowledgeDonationWizard(const com::Variant& GiftId, const com::Variant& WizardType,
                                                       const com::Variant& Save) {
  if (!RightOrRefuse("acknowledge a donation", "Acknowledge Donation")) return {};
  // Told to save, the page stores the acknowledgement on the gift itself; without, the caller
  // stores it and nothing here writes.
  const com::Variant dontSave = DontSave(Save);
  const std::int32_t donor = dontSave.ToBool() ? 0 : GiftDonor(Long(GiftId));
  m_Title = Text(WizardType) == "pledge" ? "Acknowledge a Pledge" : "Acknowledge a Gift";
  const bool opened = OpenLockedPaymentDialog(donor, "dialog-donation-acknowledgement.htm", [&] {
    SetClip("standalone", com::Variant("True"));
    SetClip("ack", com::Variant("True"));
    SetClip("giftId", GiftId);
    SetClip("wizard-type", WizardType);
    SetClip("dont-save", dontSave);
  });
  if (!opened) return {};
  com::Variant result = DialogResult();
  com::Call(Dialog(), "ClearClipboard");
  return result;
}

std::string DonationWizard::GetOptionsPage(const std::string& cookie) {
  struct Entry {
    const char* cookie;
    const char* page;
  };
  static constexpr Entry kPages[] = {
      {"donationgrant", "dialog-donation-options.htm"},   {"matchedorg", "dialog-donation-options.htm"},
      {"donationmembership", "dialog-donation-options.htm"}, {"donationevent", "dialog-donation-options.htm"},
      {"donationrecurring", "dialog-donation-options.htm"},  {"pledgeevent", "dialog-pledge-options.htm"},
      {"pledgegrant", "dialog-pledge-options.htm"},       {"pledgemembership", "dialog-pledge-options.htm"},
      {"paymentrecurring", "dialog-payment-matching.htm"}, {"paymentmatchedorg", "dialog-payment-matching.htm"},
  };
  for (const Entry& e : kPages)
    if (cookie == e.cookie) return e.page;
  return {};
}

void DonationWizard::DialogChildComplete(com::Variant& Child, const com::Variant& Cookie, com::Variant& AllowClose) {
  const std::string cookie = Text(Cookie);
  auto accepted = [] { return IsTrue(DialogResult()); };
  auto from = [&](const char* property) { return com::Get(Child, property); };
  if (cookie == "matchedorg" || cookie == "paymentmatchedorg") {
    if (accepted()) {
      SetClip("donation-option-matched-donorid", from("DonorId"));
      SetClip("donation-option-matched-donorname", from("DonorName"));
    }
  } else if (cookie == "donationgrant" || cookie == "pledgegrant") {
    if (accepted()) SetClip("donation-option-grantid", from("GrantId"));
  } else if (cookie == "donationmembership" || cookie == "pledgemembership") {
    if (accepted()) SetClip("donation-option-membershipid", from("MembershipId"));
  } else if (cookie == "donationevent" || cookie == "pledgeevent") {
    if (accepted()) {
      SetClip("donation-option-eventid", com::Variant());
      SetClip("donation-option-reservationid", com::Variant());
      if (Text(from("DonationType")) == "eventreservation")
        SetClip("donation-option-reservationid", from("EventReservationId"));
      else
        SetClip("donation-option-eventid", from("EventId"));
    }
  } else if (cookie == "donationrecurring" || cookie == "paymentrecurring") {
    if (accepted()) SetClip("donation-option-recurringid", from("RecurringId"));
  }
  GoNext(GetOptionsPage(cookie));
  AllowClose = com::Variant(false);
}

}  // namespace donations
