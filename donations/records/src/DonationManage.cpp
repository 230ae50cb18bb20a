// The gift manager's automation interface; its members live in the files named after their
// concern (loading, saving, credits, search, deleting, new gifts, payment copies).
#include "records/DonationManage.h"

#include "Host.h"
#include "com/error.h"

namespace donations {

// Callers elsewhere reach these members by text, as DonationNew.cpp does with
// "GetRecurringProfile", so renaming an entry still compiles and fails only when the call is made.
// InsertDonation, EditDonation and LoadDonation are not published: an automation caller saves
// through UpdateDonation, which chooses between insert and edit and refreshes the donor's totals.
const com::DispatchTable& DonationManage::Table() const {
  // One table serves every manager object. It holds member pointers and no gift data, so building
  // it once is enough.
  static const auto table =
      com::DispatchTable::Build<DonationManage>("DonationManage")
          .Method("GetDonationFunds", &DonationManage::GetDonationFunds)
          .Method("GetDonation", &DonationManage::GetDonation)
          .Method("UpdateDonation", &DonationManage::UpdateDonation)
          .Method("UpdateDonations", &DonationManage::UpdateDonations)
          .Method("GetPaymentCredits", &DonationManage::GetPaymentCredits)
          .Method("GetPaymentCredit", &DonationManage::GetPaymentCredit)
          .Method("GetNewPaymentCredit", &DonationManage::GetNewPaymentCredit)
          .Method("UpdatePaymentCredits", &DonationManage::UpdatePaymentCredits)
          .Method("UpdatePaymentCredit", &DonationManage::UpdatePaymentCredit)
          .Method("DeletePaymentCredit", &DonationManage::DeletePaymentCredit)
          .Method("GetNewDonationCriteria", &DonationManage::GetNewDonationCriteria)
          .Method("GetDonationsBySearch", &DonationManage::GetDonationsBySearch)
          .Method("ItemList", &DonationManage::ItemList)
          .Method("UpdateableItemList", &DonationManage::UpdateableItemList)
          .Get("Lists", &DonationManage::Lists)
          .Get("CachedList", &DonationManage::CachedList)
          .Get("Wizards", &DonationManage::Wizards)
          .Get("Payments", &DonationManage::Payments)
          .Method("Delete", &DonationManage::Delete)
          .Method("Restore", &DonationManage::Restore)
          .Method("GetDeletedDonations", &DonationManage::GetDeletedDonations)
          .Method("DeleteAllForDonor", &DonationManage::DeleteAllForDonor)
          .Method("DeletePaymentInteractions", &DonationManage::DeletePaymentInteractions)
          .Method("RemoveFromMailingLists", &DonationManage::RemoveFromMailingLists)
          .Method("RemovePaymentFromMailingLists", &DonationManage::RemovePaymentFromMailingLists)
          .Method("IsMatchingDonation", &DonationManage::IsMatchingDonation)
          .Method("HasReceipt", &DonationManage::HasReceipt)
          .Method("ResetReceipts", &DonationManage::ResetReceipts)
          .Method("DeleteDonation", &DonationManage::DeleteDonation)
          .Method("DeleteDonationById", &DonationManage::DeleteDonationById)
          .Method("CopyPayment", &DonationManage::CopyPayment)
          .Method("RevertPayment", &DonationManage::RevertPayment)
          .Method("GetNewDonation", &DonationManage::GetNewDonation)
          .Method("InsertDefaultDonation", &DonationManage::InsertDefaultDonation)
          .Method("GetPayment", &DonationManage::GetPayment)
          .Method("GetRecurringProfileCurrentPeriod", &DonationManage::GetRecurringProfileCurrentPeriod)
          .Method("GetExpectedPledgePaymentsForDonor", &DonationManage::GetExpectedPledgePaymentsForDonor)
          .Method("UpdateRecurringProfileCurrentPeriod", &DonationManage::UpdateRecurringProfileCurrentPeriod)
          .Method("GetNewRecurringProfilesCriteria", &DonationManage::GetNewRecurringProfilesCriteria)
          .Method("GetNewRecurringProfile", &DonationManage::GetNewRecurringProfile)
          .Method("GetRecurringProfile", &DonationManage::GetRecurringProfile)
          .Method("GetRecurringProfiles", &DonationManage::GetRecurringProfiles)
          .Method("GetRecurringProfilesBySearch", &DonationManage::GetRecurringProfilesBySearch)
          .Method("IsValidRecurringProfileAction", &DonationManage::IsValidRecurringProfileAction)
          .Method("UpdateRecurringProfile", &DonationManage::UpdateRecurringProfile)
          .Method("DeleteRecurringProfile", &DonationManage::DeleteRecurringProfile)
          .Method("UpdateRecurringProfilesCurrentPeriod", &DonationManage::UpdateRecurringProfilesCurrentPeriod)
          .Done();
  return table;
}

// Loads the gift and leaves the deletion itself to DeleteDonation, passing deleteType and refresh
// on untouched. False can mean that no gift was found, that DeleteDonation returned false, or that
// an error was reported; the caller cannot tell these apart.
bool DonationManage::DeleteDonationById(const com::Variant& id, const com::Variant& deleteType,
                                        const com::Variant& refresh) {
  try {
    // The id may arrive by reference or as text: "42" becomes 42. An id that does not convert
    // raises an error, which the handler below reports.
    auto record = LoadDonation(id.Deref().ChangeType(com::VT_I4).ToInt32());
    // LoadDonation does not return null for an unknown id but a fresh, unfilled record, so the
    // test is on GiftId. Its statement joins the payment row and asks for pledge = 0, so the id of
    // a pledge, or of a gift without a payment, also ends here, with no message. A gift already
    // marked deleted is still loaded and passed on.
    if (record->Long("GiftId") <= 0) return false;
    // record keeps its own reference until the call returns, so the gift outlives the temporary
    // Variant.
    return DeleteDonation(com::Variant(static_cast<com::IDispatch*>(record.get())), deleteType, refresh);
  } catch (const com::ComError& e) {
    host::ReportManageError("DeleteDonationById", e);
    // Reached only when the report returns; a report that raises passes its error to the caller.
    return false;
  }
}

}  // namespace donations
