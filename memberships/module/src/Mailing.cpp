// The memberships module's merge fields and their data (see mshipsmodule/MshipsModule.h): the
// field file for the mailing pages' pickers, and two merge queries with their field mappings — the
// membership a gift pays, and the donor's active membership (a row per active membership).
#include "mshipsmodule/Mailing.h"

#include "com/late.h"
#include "kit/AddinAnswers.h"
#include "modkit/HostLink.h"
#include "mshipsmodule/MshipsModule.h"
#include "procedures/common.h"

namespace memberships {

namespace {

constexpr const char* kGiftTypes = "2,4,5";
constexpr const char* kDonorTypes = "-1,2,4,5";

struct FieldMapping {
  const char* fieldId;
  const char* dataField;
  bool formatCurrency;
  const char* mailingTypes;
};
constexpr FieldMapping kMappings[] = {
    {"donation-membership-display", "donationmembershipdisplay", false, kGiftTypes},
    {"donation-membership-startdate", "donationmembershipstartdate", false, kGiftTypes},
    {"donation-membership-expiredate", "donationmembershipexpiredate", false, kGiftTypes},
    {"donation-membership-program", "donationmembershipprogram", false, kGiftTypes},
    {"donation-membership-level", "donationmembershiplevel", false, kGiftTypes},
    {"donation-membership-type", "donationmembershiptype", false, kGiftTypes},
    {"donation-membership-status", "donationmembershipstatus", false, kGiftTypes},
    {"donation-membership-inactivedate", "donationmembershipinactivedate", false, kGiftTypes},
    {"donation-membership-benefitsent", "donationmembershipbenefitsent", false, kGiftTypes},
    {"donor-membership-startdate", "donormembershipstartdate", false, kDonorTypes},
    {"donor-membership-expiredate", "donormembershipexpiredate", false, kDonorTypes},
    {"donor-membership-program", "donormembershipprogram", false, kDonorTypes},
    {"donor-membership-level", "donormembershiplevel", false, kDonorTypes},
    {"donor-membership-type", "donormembershiptype", false, kDonorTypes},
    {"donor-membership-status", "donormembershipstatus", false, kDonorTypes},
    {"donor-membership-benefitsent", "donormembershipbenefitsent", false, kDonorTypes},
    {"donor-membership-dues", "donormembershipdues", true, kDonorTypes},
    {"donor-membership-outstandingdues", "donormembershipoutstandingdues", true, kDonorTypes},
    // Second names for columns of the active membership.
    {"donor-active-membership-program", "donormembershipprogram", false, kDonorTypes},
    {"donor-active-membership-level", "donormembershiplevel", false, kDonorTypes},
    {"donor-active-membership-start", "donormembershipstartdate", false, kDonorTypes},
    {"donor-active-membership-expire", "donormembershipexpiredate", false, kDonorTypes},
    {"donor-active-membership-dues", "donormembershipdues", true, kDonorTypes},
    {"donor-active-membership-outstanding-dues", "donormembershipoutstandingdues", true, kDonorTypes},
};

// The membership type's name (the types are fixed: none, new, renewal, upgrade, downgrade).
std::string TypeName(bool sqlServer) {
  return sqlServer ? "CASE dme.MembershipType WHEN 1 THEN 'New' WHEN 2 THEN 'Renewal' WHEN 3 THEN 'Upgrade' WHEN 4 THEN "
                     "'Downgrade' ELSE 'None' END"
                   : "IIf(dme.MembershipType = 1, 'New', IIf(dme.MembershipType = 2, 'Renewal', IIf(dme.MembershipType = 3, "
                     "'Upgrade', IIf(dme.MembershipType = 4, 'Downgrade', 'None'))))";
}

}  // namespace

std::vector<MergeQuery> MembershipMergeQueries(bool sqlServer) {
  const std::string display = sqlServer ? "dme.ProgramName + ' - ' + dme.LevelName"
                                        : "IIf(IsNull(dme.Id), '', dme.ProgramName & ' - ' & dme.LevelName)";
  const std::string gift =
      "SELECT " + display + " As donationmembershipdisplay, dg.Id As MembershipGiftId, "
      "dme.StartDate as donationmembershipstartdate, dme.ExpireDate as donationmembershipexpiredate, "
      "dme.ProgramName as donationmembershipprogram, dme.LevelName as donationmembershiplevel, " +
      TypeName(sqlServer) + " as donationmembershiptype, dme.StatusName as donationmembershipstatus, "
      "dme.InactiveDate as donationmembershipinactivedate, dme.BenefitSent as donationmembershipbenefitsent "
      "FROM vw_donor_memberships dme INNER JOIN donor_gifts dg ON dme.Id = dg.FKMembershipId ";
  const std::string active =
      "SELECT dme.StartDate as donormembershipstartdate, dme.ExpireDate as donormembershipexpiredate, "
      "dme.ProgramName as donormembershipprogram, dme.LevelName as donormembershiplevel, " +
      TypeName(sqlServer) + " as donormembershiptype, dme.StatusName as donormembershipstatus, "
      "dme.BenefitSent as donormembershipbenefitsent, dme.Dues as donormembershipdues, "
      "dme.Dues - dme.DuesPaid as donormembershipoutstandingdues, dme.FKDonorId "
      "FROM donor_donors dd LEFT JOIN vw_donor_memberships dme ON dd.id = dme.FKDonorId WHERE dme.StatusType = 1 ";
  return {
      {"donation-membership",
       "donationmembershipdisplay, donationmembershipstartdate, donationmembershipexpiredate, donationmembershipprogram, "
       "donationmembershiplevel, donationmembershiptype, donationmembershipstatus, donationmembershipinactivedate, "
       "donationmembershipbenefitsent",
       " LEFT JOIN (" + gift + ") MembershipGifts ON T1.Giftid = MembershipGifts.MembershipGiftId ", kGiftTypes},
      {"donor-membership-membershipdetails",
       "donormembershipstartdate, donormembershipexpiredate, donormembershipprogram, donormembershiplevel, "
       "donormembershiptype, donormembershipstatus, donormembershipbenefitsent, donormembershipdues, "
       "donormembershipoutstandingdues",
       " LEFT JOIN (" + active + ") ActiveMembership ON T1.DonorId = ActiveMembership.FKDonorId ", kDonorTypes},
  };
}

void AddMailingFieldSchema() {
  events::kit::AddMailingFieldSchema(ModuleDataFolder() + "/template-fields.xml", "membership-mailing-fields");
}

void AddMailingData() {
  const com::Variant info = com::Get(com::Get(modkit::Sdk(), "Mailings"), "Info"), missing = com::Variant::Missing();
  for (const MergeQuery& q : MembershipMergeQueries(benivo::modCommon::IsSqlServerDocument()))
    com::Call(info, "AddQuery", q.id, q.select, q.join, missing, q.mailingTypes);
  for (const FieldMapping& m : kMappings)
    com::Call(info, "AddFieldMapping", m.fieldId, m.dataField, m.formatCurrency ? com::Variant(true) : missing,
              m.mailingTypes);
}

}  // namespace memberships
