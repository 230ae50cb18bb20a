// The gift wizard's page flow: OnDialogClose, run by the host each time a page of the wizard's
// dialog closes, moves the dialog to the next page (Handled left True), saves a payment
// received on a pledge, or lets the host close the dialog (Handled False) and go to Url. Its
// inputs are the page that closed, the page's return value and the dialog clipboard; the
// groups of pages are tested in a fixed order.
#include "com/error.h"
#include "com/late.h"
#include "ledger/Host.h"
#include "procedures/text.h"
#include "wizard/DonationWizard.h"
#include "WizardHost.h"

namespace donations {

using namespace wizard;

namespace {

constexpr const char* kReservationsTab = "events_reservationsTab";

struct Outcome {
  com::Variant& url;
  com::Variant& handled;
  void Next(const std::string& page) {
    PreparePayments(page);
    GoNext(page);
  }
  void CloseWith(const std::string& to) {
    url = com::Variant(to);
    handled = com::Variant(false);
  }
  void Close() { handled = com::Variant(false); }
};

// Drops the clipboard's reference to the donor lock, which lets the lock go.
void ReleaseDonorLock() {
  com::Variant lock = Clip("AddDonationLock");
  if (lock.IsObject() && !lock.IsNothing()) SetClip("AddDonationLock", com::Variant::Nothing());
}

bool Is(const std::string& page, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (page == n) return true;
  return false;
}

}  // namespace

bool DonationWizard::OpenCustomPaymentFields(const com::Variant& paymentTypeId) {
  com::Variant payments = com::Get(Donations(), "Payments");
  // Blanks (spaces) off both ends, as the language's Trim takes them.
  if (benivo::TrimBlanks(Text(com::Call(payments, "GetTypeFields", paymentTypeId))).empty()) return false;
  GoNext("dialog-payment-custompayment.htm");
  return true;
}

void DonationWizard::OnDialogClose(com::Variant& Url, com::Variant& Handled) {
  com::Variant dialog = Dialog();
  if (EqualsFalse(com::Get(dialog, "ReturnValue"))) {
    // A cancel: nothing the pages entered survives, and the donor lock goes with the clipboard.
    Handled = com::Variant(false);
    m_Accepted = false;
    com::Call(dialog, "ClearClipboard");
    // A shell that has shown no page yet has no current task.
    com::Variant task = com::Get(com::Get(Shell(), "History"), "CurrentTask");
    if (task.IsObject() && !task.IsNothing() && Text(com::Get(task, "Userdata")).compare(0, 22, kReservationsTab) == 0)
      com::Put(task, "Userdata", std::string(kReservationsTab));
    return;
  }

  Outcome out{Url, Handled};
  const std::string page = Lower(Text(com::Get(dialog, "Page")));
  const std::string type = Text(Clip("wizard-type"));
  const bool editgift = Text(Clip("action")) == "editgift";
  auto receipted = [] { return Flag(Clip("donation-option-receiptedamount")); };
  // The payment being entered names the subtype; without one the read fails (Object required)
  // and the host closes the dialog.
  auto customFields = [this] { return OpenCustomPaymentFields(com::Get(Clip("nextPayment"), "TypeId")); };
  auto pledgeEnd = [&] {
    SetClip("dont-save", com::Variant(true));
    schedule_.savePledgePayment(Clipboard());
    out.CloseWith(kWizardEditPledgeUrl);
  };
  auto paymentContinuation = [&] {
    if (customFields()) return;
    if (type == "pledge") pledgeEnd();
    else if (type == "payment") out.Next(receipted() ? "dialog-donation-receipted-amount.htm" : "dialog-payment-matching.htm");
    else out.Next("dialog-payment-summary.htm");
  };

  try {
    if (page == "dialog-search-open-pledges1.htm") {
      out.Next(Long(Clip("giftId")) <= 0 ? "dialog-add-gift1.htm" : "dialog-add-payment1.htm");
    } else if (Is(page, {"dialog-add-gift1.htm", "dialog-new-dupes-donations.htm", "dialog-confirm-zero-dollar-donation.htm"})) {
      if (customFields()) {
      } else if (receipted()) {
        out.Next("dialog-donation-receipted-amount.htm");
      } else if (editgift) {
        out.CloseWith("");
      } else {
        out.Next("dialog-donation-options.htm");
      }
    } else if (page == "dialog-donation-receipted-amount.htm") {
      if (editgift) out.CloseWith("");
      else if (type == "payment") out.Next("dialog-payment-matching.htm");
      else out.Next("dialog-donation-options.htm");
    } else if (page == "dialog-donation-options.htm") {
      if (type == "gift" && editgift) out.CloseWith("");
      else if (type == "gift" || type == "pledge") out.Next("dialog-donation-acknowledgement.htm");
      else if (type == "payment") out.Next("dialog-payment-acknowledgement.htm");
    } else if (Is(page, {"dialog-add-payment1.htm", "dialog-apply-specific-payment.htm"})) {
      com::Variant np = Clip("nextPayment");
      bool clearing = true;
      const bool finalPayment = schedule_.isFinalPayment(Clipboard());
      SetClip("finalpayment", com::Variant(finalPayment));
      SetClip("overpaymentexceedsfinal", com::Variant(schedule_.overpaymentExceedsFinal(Clipboard())));
      const com::Currency actual = com::Get(np, "actualAmount").ToCurrency();
      const com::Currency expected = com::Get(np, "ExpectedAmount").ToCurrency();
      if (actual.scaled > expected.scaled && finalPayment) {
        out.Next("dialog-add-payment2-notice.htm");
      } else if (actual.scaled > expected.scaled) {
        clearing = false;
        out.Next("dialog-add-payment2-higher.htm");
      } else if (actual.scaled < expected.scaled) {
        clearing = false;
        out.Next("dialog-add-payment2-lower.htm");
      } else if (customFields()) {
      } else if (type == "pledge") {
        out.CloseWith(kWizardEditPledgeUrl);
      } else if (type == "payment") {
        out.Next(receipted() ? "dialog-donation-receipted-amount.htm" : "dialog-payment-matching.htm");
      } else {
        out.Next("dialog-payment-summary.htm");
      }
      if (clearing) {
        SetClip("adjust", com::Variant(std::string()));
        SetClip("adjustmore", com::Variant(std::string()));
      }
    } else if (page == "dialog-add-payment2-higher.htm") {
      const std::string adjust = Text(Clip("adjust"));
      if (adjust == "more2" || adjust == "more3") out.Next("dialog-add-payment-multiple.htm");
      else paymentContinuation();
    } else if (Is(page, {"dialog-add-payment2-lower.htm", "dialog-add-payment-multiple.htm", "dialog-add-payment2-notice.htm"})) {
      paymentContinuation();
    } else if (page == "dialog-add-pledge1.htm") {
      out.Next("dialog-add-pledge2.htm");
    } else if (page == "dialog-add-pledge2.htm") {
      out.Next("dialog-pledge-options.htm");
    } else if (page == "dialog-pledge-options.htm") {
      out.Next("dialog-donation-acknowledgement.htm");
    } else if (page == "dialog-payment-summary.htm") {
      schedule_.savePledgePayment(Clipboard());
      com::Call(dialog, "ClearClipboard");
      out.Close();
    } else if (page == "dialog-choose-donation-type.htm") {
      if (type == "pledge" || type == "gift") SetClip("donation-softid", Clip("donorId"));
      if (type == "pledge") out.Next("dialog-add-pledge1.htm");
      else if (type == "payment") out.Next("dialog-show-open-pledges1.htm");
      else if (type == "gift") out.Next("dialog-add-gift1.htm");
    } else if (page == "dialog-payment-acknowledgement.htm") {
      if (Text(Clip("submittype")) == "applypayment") out.Next("dialog-payment-summary.htm");
      else out.Close();
    } else if (page == "dialog-donation-acknowledgement.htm") {
      if (Text(Clip("ack")) == "True" && Text(Clip("submittype")) == "applypayment") {
        out.Next("dialog-donation-summary.htm");
      } else if (Text(Clip("location")) == "dialog") {
        Url = com::Variant(std::string());
        com::Call(host::Document(), "ForceUpdate");
        out.Close();
      } else if (type == "pledge") {
        out.CloseWith(kWizardEditPledgeUrl);
      } else {
        com::Variant back = Clip("donation-return-to-caller");
        const std::string toCaller = Lower(back.IsEmpty() ? std::string("false") : Text(back));
        out.CloseWith(toCaller == "true" ? std::string(kWizardEditGiftUrl) + "&returntocaller=true" : kWizardEditGiftUrl);
      }
    } else if (page == "dialog-donation-summary.htm") {
      out.CloseWith(std::string(type == "pledge" ? "quorvane://donation/details-pledge?id="
                                                 : "quorvane://donation/details-donation?id=") +
                    Text(Clip("giftId")));
    } else if (page == "dialog-show-open-pledges1.htm") {
      out.Next("dialog-add-payment1.htm");
    } else if (Is(page, {"dialog-new4.htm", "dialog-find2.htm"})) {
      if (page == "dialog-find2.htm") {
        SetClip("donorId", Clip("findId"));
        SetClip("donorName", Clip("findName"));
        SetClip("donorType", Clip("findType"));
      }
      const std::string matching = Text(Clip("matching-pledge-page"));
      com::Variant yes(true);
      if (!matching.empty()) out.Next(matching);
      else if (type == "pledge") BeginNewPledge(yes);
      else if (type == "payment") BeginNewPayment(yes);
      else if (type == "gift") BeginNewGift(yes);
      else BeginNewDonation(yes);
    } else if (page == "dialog-payment-matching.htm") {
      if (type == "payment" && editgift) out.CloseWith("");
      else if (type == "payment") out.Next("dialog-payment-acknowledgement.htm");
    } else if (page.compare(0, 15, "dialog-payment-") == 0) {
      if (Text(Clip("online-creditform-process")) == "true") {
        SetClip("online-creditform-process", com::Variant());
        out.Next("dialog-payment-online-confirmation.htm");
      } else if (type == "payment" || type == "gift") {
        if (receipted()) out.Next("dialog-donation-receipted-amount.htm");
        else if (editgift) out.CloseWith("");
        else out.Next(type == "payment" ? "dialog-payment-matching.htm" : "dialog-donation-options.htm");
      } else if (type == "pledge") {
        pledgeEnd();
      } else {
        out.CloseWith("");
        com::Raise(1, "DonationWizard.OnDialogClose", "Undefined wizard-type");
      }
    } else {
      out.Close();
    }
  } catch (...) {
    // The host closes the dialog after an error: the donor lock goes with it.
    ReleaseDonorLock();
    throw;
  }
  // A run that ends lets go of the donor's lock at once; the edit page it may go to takes its
  // own, and every other value stays for that page.
  if (!Flag(Handled)) ReleaseDonorLock();
}

}  // namespace donations
