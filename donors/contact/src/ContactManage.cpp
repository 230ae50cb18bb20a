// ContactManage's interface, in the order pages and modules see it (the members are in
// ContactLoad.cpp, ContactSave.cpp, ContactMailing.cpp and ContactRefresh.cpp). The merge copy
// (CopyDonorContactInformation) is the module's own and is not on it.
#include "contact/ContactManage.h"

namespace donors::contact {

// Publishes the contact manager's callable members by name, so that callers holding only an object
// reference can reach them. Each entry ties a name string to a C++ member: readers, then inserts,
// updates, deletes, seasonal checks and the refreshes of the donor row. The table holds no donor
// or contact data; a call found here runs on the instance it was made on. Inner helpers such as
// DeleteItem, RefreshSet and WriteBarcode are not listed and are reached from C++ alone.
const com::DispatchTable& ContactManage::Table() const {
  using C = ContactManage;
  // Built once, on the first call, and shared by all instances after that. The strings are a
  // contract the compiler does not check: DeleteItem calls "UpdateDonorContactInformation" by
  // name, so changing that string alone still compiles but leaves the call without its member.
  static const auto t = com::DispatchTable::Build<C>("ContactManage")
                            .Method("GetAddresses", &C::GetAddresses)
                            .Method("GetPhones", &C::GetPhones)
                            .Method("GetEmails", &C::GetEmails)
                            .Method("GetAddress", &C::GetAddress)
                            .Method("GetPhone", &C::GetPhone)
                            .Method("GetEmail", &C::GetEmail)
                            .Method("GetNewContact", &C::GetNewContact)
                            .Method("InsertAddress", &C::InsertAddress)
                            .Method("InsertPhone", &C::InsertPhone)
                            .Method("InsertEmail", &C::InsertEmail)
                            .Method("UpdateAddress", &C::UpdateAddress)
                            .Method("UpdatePhone", &C::UpdatePhone)
                            .Method("UpdateEmail", &C::UpdateEmail)
                            .Method("DeletePhone", &C::DeletePhone)
                            .Method("DeleteAddress", &C::DeleteAddress)
                            .Method("RemoveAddressAsPrimary", &C::RemoveAddressAsPrimary)
                            .Method("RemoveEmailAsPrimary", &C::RemoveEmailAsPrimary)
                            .Method("RemovePhoneAsPrimary", &C::RemovePhoneAsPrimary)
                            .Method("DeleteEmail", &C::DeleteEmail)
                            .Method("GetSeasonalDateRange", &C::GetSeasonalDateRange)
                            .Method("SeasonalMonthDayIsValid", &C::SeasonalMonthDayIsValid)
                            .Method("SeasonalAddressIsActive", &C::SeasonalAddressIsActive)
                            .Method("SeasonalAddressRangeIsValid", &C::SeasonalAddressRangeIsValid)
                            .Method("CalculateMailingAddress", &C::CalculateMailingAddress)
                            .Method("UpdateDonorMailingAddressById", &C::UpdateDonorMailingAddressById)
                            .Method("UpdateDonorMailingAddressByDonor", &C::UpdateDonorMailingAddressByDonor)
                            .Method("UpdateDonorsMailingAddress", &C::UpdateDonorsMailingAddress)
                            .Method("UpdateDonorsContactInformation", &C::UpdateDonorsContactInformation)
                            .Method("UpdateDonorContactInformation", &C::UpdateDonorContactInformation)
                            .Done();
  // The table is a function static, so the returned reference stays valid after the call and
  // callers need no copy.
  return t;
}

}  // namespace donors::contact
