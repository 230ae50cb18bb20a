// DonationWizard: the gift wizard of the donations module, handed out by DonationManage.Wizards
// (ProgID "Donations.DonationWizard"). It walks a user through the HTML pages of a new gift, a
// new pledge or a payment received on a pledge inside one host dialog whose handler it is:
// the start members check the right, choose or convert the donor, take the donor lock and open
// the first page; OnDialogClose moves the dialog from page to page; the payment and
// acknowledgement wizards work on one payment of an existing gift or pledge and undo their
// changes when the user cancels.
//
// Nearly all state lives in the open dialog's clipboard (App.Shell.Dialog.ClipBoard); the
// wizard keeps only the four fields below. The only record it stores itself is a payment on a
// pledge, through the pledge schedule routines (`WizardSchedule`); a new gift or pledge ends on
// its edit page, which stores it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donations {

inline constexpr const char* kWizardEditGiftUrl = "quorvane://donation/fulledit-donation?action=new";
inline constexpr const char* kWizardEditPledgeUrl = "quorvane://donation/fulledit-pledge?action=new";

// The pledge schedule routines the flow calls, each given the dialog's clipboard. The module's
// defaults are the schedule library's; tests put doubles in their place.
struct WizardSchedule {
  std::function<bool(const com::Variant& clipboard)> isFinalPayment;
  std::function<bool(const com::Variant& clipboard)> overpaymentExceedsFinal;
  std::function<void(const com::Variant& clipboard)> savePledgePayment;
};
WizardSchedule DefaultWizardSchedule();

class DonationWizard : public com::Object {
 public:
  DonationWizard();

  // ---- starting a wizard ----
  void StartDonationWizard();
  void StartGiftWizard();
  void StartPaymentWizard();
  void StartPledgeWizard();
  void BeginNewGift(com::Variant& OpenInExisting);
  void BeginNewDonation(com::Variant& OpenInExisting);
  void BeginNewPayment(com::Variant& OpenInExisting);
  void BeginNewPledge(com::Variant& OpenInExisting);

  // ---- payment, acknowledgement and option wizards ----
  void NewPledgePaymentWizard(com::Variant& Payments);
  com::Variant EditPledgePaymentWizard(com::Variant& Payments, const com::Variant& Index);
  void EditGiftPaymentWizard(com::Variant& Payments, const com::Variant& Index, const com::Variant& gifttype,
                             const com::Variant& DonorId);
  com::Variant ApplySpecificPaymentWizard(const com::Variant& Payments, const com::Variant& Index,
                                          const com::Variant& Save);
  com::Variant AcknowledgeSpecificPaymentWizard(const com::Variant& Payments, const com::Variant& Index,
                                                const com::Variant& Save);
  com::Variant AcknowledgeDonationWizard(const com::Variant& GiftId, const com::Variant& WizardType,
                                         const com::Variant& Save);

  // ---- the host's calls ----
  void OnDialogClose(com::Variant& Url, com::Variant& Handled);
  // Does nothing. App.CreateObject calls it with the application object, an argument that may
  // also be left out.
  void OnInitialize(const com::Variant& /*application*/) {}
  void DialogChildComplete(com::Variant& Child, const com::Variant& Cookie, com::Variant& AllowClose);

  // ---- module-internal ----
  void SetSchedule(WizardSchedule schedule) { schedule_ = std::move(schedule); }
  bool Accepted() const { return m_Accepted; }
  // The option page a child dialog's cookie returns to ("" for a cookie of no option page).
  static std::string GetOptionsPage(const std::string& cookie);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonationWizard"; }

 private:
  com::Variant GetWizardParameter(const std::string& name) const;
  void StartWizard(const std::string& title, const std::string& wizardType);
  bool ConfirmDonorEntity(std::int32_t donorId, std::int32_t entityType, bool unused);
  // The common first steps of the begin members: the handler, WaitForClose False, "donorId".
  void PrepareFirstPage();
  // Opens the first page: GoNext in the open dialog, else a new dialog (sized unless `hostSize`).
  void OpenFirstPage(const std::string& page, bool openInExisting, bool hostSize = false);
  // Loads the donor ("display") and takes its lock into "AddDonationLock"; false when refused.
  bool TakeDonorLock();
  // Takes the lock of the donor `donorId` into "AddDonationLock" (the run's lock, let go with
  // that value); false when another user holds it, whose name GetLock has shown.
  bool LockDonor(std::int32_t donorId);
  bool HasOpenPledge(std::int32_t donorId, std::int32_t grantId, std::int32_t membershipId, std::int32_t eventId);
  bool OpenCustomPaymentFields(const com::Variant& paymentTypeId);
  // The payment wizards' dialog: handler, WaitForClose True, then `seed` writes the clipboard,
  // then the page opens and returns once the dialog has closed.
  void OpenPaymentDialog(const std::string& page, const std::function<void()>& seed);
  // The same for a wizard whose dialog stores: first the lock of the donor `donorId` (none for
  // 0), held until the dialog's clipboard is emptied; false, nothing opened, when refused.
  bool OpenLockedPaymentDialog(std::int32_t donorId, const std::string& page, const std::function<void()>& seed);
  bool RightOrRefuse(const char* textWhat, const char* titleWhat);

  std::string m_Title;
  bool m_Accepted = false;
  std::int32_t m_DialogHeight = 468;
  std::int32_t m_DialogWidth = 550;
  WizardSchedule schedule_;
};

}  // namespace donations
