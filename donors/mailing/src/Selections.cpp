// The payments of the two mailings that no mailing list drives (see MailingManage.h): those
// due for a receipt and those of one honorarium. An extra condition is accepted only from the
// program's own code, built from its own values through the literal helper, and only as one
// condition: a ";" outside quoted text would start a second statement and is refused. Pages
// calling by name cannot pass one.
#include "ContactHost.h"
#include "com/error.h"
#include "mailing/MailingManage.h"
#include "procedures/text.h"

namespace donors::mailing {

using com::Variant;
namespace host = donors::contact;

namespace {

// The condition to append (" AND …"), or "" for a blank one; raises for a second statement.
std::string Extra(const std::string& customWhere, const char* member) {
  if (benivo::TrimBlanks(customWhere).empty()) return {};
  bool quoted = false;
  for (char c : customWhere) {
    if (c == '\'') quoted = !quoted;
    else if (c == ';' && !quoted) com::Raise(5, member, "An extra condition must be one condition, without \";\".");
  }
  return " AND " + customWhere;
}

bool Flag(const Variant& v) {
  const Variant& d = v.Deref();
  return !d.IsMissing() && !d.IsEmpty() && d.ToBool();
}

bool Blank(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsMissing() || d.IsEmpty() || d.IsNull() || benivo::TrimBlanks(d.ToDisplayString()).empty();
}

}  // namespace

Variant MailingManage::GetDonationReceipts(bool OnlyCount, const std::string& customWhere) {
  try {
    const std::string sql =
        std::string(OnlyCount ? "SELECT Count(*) As donationReceiptCount " : "SELECT donor_gifts_payments.id As Id ") +
        "FROM donor_gifts_payments INNER JOIN donor_gifts ON donor_gifts_payments.giftId = donor_gifts.id "
        "WHERE donor_gifts_payments.receipt <> 0 AND donor_gifts_payments.receiptnumber = 0 AND "
        "donor_gifts_payments.receiptdate Is Null AND donor_gifts_payments.actualDate Is Not Null AND "
        "donor_gifts.deleted = 0" + Extra(customWhere, "GetDonationReceipts") +
        (OnlyCount ? "" : " ORDER BY donor_gifts_payments.id");
    return host::Open(sql);
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetDonationReceipts", e));
    return Variant();
  }
}

Variant MailingManage::GetHonorariumDonations(std::int32_t HonorariumId, bool OnlyCount, const std::string& customWhere) {
  try {
    const std::string join =
        "FROM (donor_gifts_payments INNER JOIN donor_gifts ON donor_gifts_payments.giftId = donor_gifts.id) ";
    const std::string sql =
        (OnlyCount ? "SELECT Count(*) As donationHonorariumCount " + join
                   : "SELECT donor_gifts_payments.id As PaymentId, donor_gifts_payments.actualDate, "
                     "donor_gifts_payments.actualAmount, donor_gifts_payments.expectedDate, "
                     "donor_gifts_payments.expectedAmount, donor_gifts_payments.actualAmount As DonationTotal, "
                     "donor_gifts_payments.receiptedAmount, donor_gifts.notes As DonationNote, donor_donors.Display As "
                     "DonorName, donor_donors.addresseeFormal As DonorAddresseeFormal, donor_donors.addresseeInFormal As "
                     "DonorAddresseeInFormal, donor_donors.Address1, donor_donors.Address2, donor_donors.City, "
                     "donor_donors.State, donor_donors.Zip, donor_donors.Country "
                     "FROM ((donor_gifts_payments INNER JOIN donor_gifts ON donor_gifts_payments.giftId = donor_gifts.id) "
                     "INNER JOIN donor_donors ON donor_gifts.donorId = donor_donors.id) ") +
        "WHERE donor_gifts.FKhonorarium = " + std::to_string(HonorariumId) +
        " AND donor_gifts_payments.ActualDate Is Not Null AND donor_gifts.deleted = 0" +
        Extra(customWhere, "GetHonorariumDonations") +
        (OnlyCount ? "" : " ORDER BY donor_gifts_payments.ActualDate, donor_gifts_payments.id");
    return host::Open(sql);
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetHonorariumDonations", e));
    return Variant();
  }
}

// By name (pages, other modules): no extra condition.
Variant MailingManage::DonationReceiptsMember(const Variant& OnlyCount, const Variant& CustomWhere) {
  if (!Blank(CustomWhere)) {
    host::ReportUnexpected("Error Source::GetDonationReceipts::An extra condition is taken only from the program itself.");
    return Variant();
  }
  return GetDonationReceipts(Flag(OnlyCount));
}

Variant MailingManage::HonorariumDonationsMember(Variant& HonorariumId, const Variant& OnlyCount, const Variant& CustomWhere) {
  if (!Blank(CustomWhere)) {
    host::ReportUnexpected("Error Source::GetHonorariumDonations::An extra condition is taken only from the program itself.");
    return Variant();
  }
  try {
    return GetHonorariumDonations(HonorariumId.Deref().ToInt32(), Flag(OnlyCount));
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetHonorariumDonations", e));
    return Variant();
  }
}

}  // namespace donors::mailing
