// ContactManage: the manager of a donor's contact information. It loads a donor's addresses,
// phone numbers and e-mail addresses in their ranked order (the donor's linked records first),
// loads and creates single records, writes them, keeps seasonal addresses and the stored mailing
// address, refreshes the donor row's stored copies of its contact details and copies a merged
// donor's records onto the survivor. It keeps no state; every member works on the open document.
//
// Writers check "donors/edit", run each multi-row change in one transaction (a savepoint of the
// caller's when the donor save has one open) and raise their failures, so a donor save never
// goes on with half its contact rows written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "contact/ContactLists.h"
#include "contact/ContactRecords.h"
#include "donors/ContactCopy.h"

namespace donors::contact {

class ContactManage : public com::Object, public donors::ContactCopy {
 public:
  // ---- loading ----
  // An address list takes the donor as any value (none reads as 0); phones and e-mail
  // addresses take it as a whole number, so a caller's Null or text fails at the call.
  com::Variant GetAddresses(const com::Variant& FKdonorId);
  com::Variant GetPhones(std::int32_t FKdonorId);
  com::Variant GetEmails(std::int32_t FKdonorId);
  com::Variant GetAddress(std::int32_t id);
  com::Variant GetPhone(std::int32_t id);
  com::Variant GetEmail(std::int32_t id);
  com::Variant GetNewContact(const std::string& ContactType);

  // ---- single records ----
  std::int32_t InsertAddress(const com::Variant& oAddress);
  std::int32_t InsertPhone(const com::Variant& oPhone);
  std::int32_t InsertEmail(const com::Variant& oEmail);
  bool UpdateAddress(const com::Variant& oAddress);
  bool UpdatePhone(const com::Variant& oPhone);
  bool UpdateEmail(const com::Variant& oEmail);
  com::Variant DeletePhone(const com::Variant& vPhone, const com::Variant& Donor, const com::Variant& UpdateDonor);
  com::Variant DeleteAddress(const com::Variant& vAddress, const com::Variant& Donor, const com::Variant& UpdateDonor);
  com::Variant RemoveAddressAsPrimary(std::int32_t AddressId);
  com::Variant RemoveEmailAsPrimary(std::int32_t EmailId);
  com::Variant RemovePhoneAsPrimary(std::int32_t PhoneId);
  com::Variant DeleteEmail(const com::Variant& vEmail, const com::Variant& Donor, const com::Variant& UpdateDonor);

  // ---- seasons and the mailing address ----
  com::Variant GetSeasonalDateRange(const com::Variant& parmYear, const com::Variant& parmBegMonth,
                                    const com::Variant& parmBegDay, const com::Variant& parmEndMonth,
                                    const com::Variant& parmEndDay, com::Variant& returnBegDate,
                                    com::Variant& returnEndDate);
  com::Variant SeasonalMonthDayIsValid(const com::Variant& parmMonth, const com::Variant& parmDay);
  com::Variant SeasonalAddressIsActive(const com::Variant& Address);
  com::Variant SeasonalAddressRangeIsValid(const com::Variant& parmAddresses, const com::Variant& parmAction,
                                           const com::Variant& parmAddressId, const com::Variant& parmBegMonth,
                                           const com::Variant& parmBegDay, const com::Variant& parmEndMonth,
                                           const com::Variant& parmEndDay);
  com::Variant CalculateMailingAddress(const com::Variant& Donor);
  void UpdateDonorMailingAddressById(const com::Variant& DonorId, const com::Variant& RunContactInfoUpdate,
                                     const com::Variant& OnlyIfChanged);
  void UpdateDonorMailingAddressByDonor(const com::Variant& Donor, const com::Variant& RunContactInfoUpdate,
                                        const com::Variant& OnlyIfChanged);
  void UpdateDonorsMailingAddress(const com::Variant& AutomaticUpdate, const com::Variant& SeasonalOnly,
                                  const com::Variant& ShowProgress, const com::Variant& LockDatabase,
                                  const com::Variant& DuringSignin);

  // ---- stored contact columns and the merge copy ----
  void UpdateDonorsContactInformation(const com::Variant& PostImport, const com::Variant& UpdateMailingAddress,
                                      const com::Variant& UpdateSecondary, const com::Variant& UpdateTertiary,
                                      const com::Variant& ImportStartDateTime, const com::Variant& ImportEndDateTime);
  void UpdateDonorContactInformation(const com::Variant& DonorId, const com::Variant& Donor,
                                     const com::Variant& UpdateDeliveryPointBarcode,
                                     const com::Variant& UpdateSecondary, const com::Variant& UpdateTertiary);
  // Module-internal: the donor merge calls it through ContactCopy; it is not on the interface.
  void CopyDonorContactInformation(const com::Variant& MergedDonor, const com::Variant& SurvivingDonor) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ContactManage"; }

  // The three ranking statements for a donor, in the dialect of the open document.
  static std::string AddressRankingSql(const std::string& donorLiteral, bool sqlServer);
  static std::string PhoneRankingSql(const std::string& donorLiteral, bool sqlServer);
  static std::string EmailRankingSql(const std::string& donorLiteral, bool sqlServer);
  // The Jet text of the stored procedure that refreshes one stored contact set (1, 2 or 3).
  static std::string RefreshSetSql(int set, std::int32_t donorId);

 private:
  // Whether a new season overlaps none of the others; nullopt when a season could not be checked
  // (the user has been told).
  std::optional<bool> SeasonFits(const com::Variant& addresses, const com::Variant& action, const com::Variant& addressId,
                                 const com::Variant& begMonth, const com::Variant& begDay, const com::Variant& endMonth,
                                 const com::Variant& endDay);
  void RefreshSet(int set, std::int32_t donorId);
  void WriteBarcode(int set, std::int32_t donorId, const com::Variant& donor);
  bool DeleteItem(const com::Variant& item, const com::Variant& donor, const com::Variant& updateDonor, int kind,
                  const char* member);
};

}  // namespace donors::contact
