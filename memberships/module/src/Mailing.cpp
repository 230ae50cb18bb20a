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

// Mailing type codes as comma-separated text, handed on as they stand with both the queries and
// the field mappings. A query and the mappings that read its columns use the same list, so a
// change here moves them together.
constexpr const char* kGiftTypes = "2,4,5";
// The gift list plus -1: the donor's membership fields are offered for one type more than the
// gift's.
constexpr const char* kDonorTypes = "-1,2,4,5";

// Ties a merge field's id to the column that fills it. dataField has to equal a column alias
// selected in MembershipMergeQueries; the compiler cannot check this, as both are plain strings.
struct FieldMapping {
  const char* fieldId;
  const char* dataField;
  bool formatCurrency;
  const char* mailingTypes;
};
// Rows with a "donation-" id read the gift query and rows with a "donor-" id read the active
// membership query. Several ids may share one column: "donor-membership-level" and
// "donor-active-membership-level" both read donormembershiplevel, so renaming that alias means
// changing both rows. Only the dues and outstanding dues rows ask for currency formatting.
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

}  // namespace

// Builds the two queries as text for the database in use. The flag changes only the display
// column: SQL Server takes it directly, while the other dialect wraps it in IIF so that a null
// membership id gives an empty string.
std::vector<MergeQuery> MembershipMergeQueries(bool sqlServer) {
  // The view names a membership's program, level, type and status and sums what it owes.
  const std::string display = sqlServer ? "dme.MembershipDisplay" : "IIF(IsNull(dme.MembershipId),'',dme.MembershipDisplay)";
  // The inner join yields a row for each gift that is tied to a membership. MembershipGiftId is
  // the gift's own id, selected so that the outer join has something to match on.
  const std::string gift =
      "SELECT " + display + " As donationmembershipdisplay, dg.Id As MembershipGiftId, "
      "dme.StartDate as donationmembershipstartdate, dme.ExpireDate as donationmembershipexpiredate, "
      "dme.MembershipProgramDisplay as donationmembershipprogram, "
      "dme.MembershipLevelDisplay as donationmembershiplevel, dme.MembershipTypeDisplay as donationmembershiptype, "
      "dme.MembershipStatusDisplay as donationmembershipstatus, dme.InactiveDate as donationmembershipinactivedate, "
      "dme.BenefitSent as donationmembershipbenefitsent "
      "FROM vw_donor_memberships dme INNER JOIN donor_gifts dg ON dme.MembershipId = dg.FKMembershipId ";
  // The statustype filter also drops donors without a membership, because their view columns are
  // null after the left join. A donor with two active memberships gives two rows here, and so two
  // merged rows for that donor.
  const std::string active =
      "SELECT dme.StartDate as donormembershipstartdate, dme.ExpireDate as donormembershipexpiredate, "
      "dme.MembershipProgramDisplay as donormembershipprogram, "
      "dme.MembershipLevelDisplay as donormembershiplevel, dme.MembershipTypeDisplay as donormembershiptype, "
      "dme.MembershipStatusDisplay as donormembershipstatus, dme.BenefitSent as donormembershipbenefitsent, "
      "dme.Dues as donormembershipdues, dme.OutstandingDues as donormembershipoutstandingdues, dme.FKDonorId "
      "FROM donor_donors dd LEFT JOIN vw_donor_memberships dme ON dd.id = dme.FKDonorId WHERE dme.statustype = 1 ";
  // Each entry holds an id, the columns to select, the join that supplies them and the mailing
  // types. The joins expect an outer query aliased T1 with Giftid and DonorId columns, and being
  // left joins they keep T1 rows that have no membership, with null columns. The spaces around
  // each join let it be spliced into a longer statement.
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

// Offers the fields for picking only; their data comes from AddMailingData, so a new field needs
// an entry in the field file as well as a mapping there.
void AddMailingFieldSchema() {
  events::kit::AddMailingFieldSchema(ModuleDataFolder() + "/template-fields.xml", "membership-mailing-fields");
}

// Registers the queries first and then the mappings that name their columns. The SQL dialect is
// asked for on each call, so it follows the document open at that time.
void AddMailingData() {
  // The missing variant stands for an optional argument that is left out, which keeps the later
  // arguments in their positions.
  const com::Variant info = com::Get(com::Get(modkit::Sdk(), "Mailings"), "Info"), missing = com::Variant::Missing();
  for (const MergeQuery& q : MembershipMergeQueries(benivo::modCommon::IsSqlServerDocument()))
    com::Call(info, "AddQuery", q.id, q.select, q.join, missing, q.mailingTypes);
  // The currency argument is passed only when true; otherwise it is left out rather than sent as
  // false.
  for (const FieldMapping& m : kMappings)
    com::Call(info, "AddFieldMapping", m.fieldId, m.dataField, m.formatCurrency ? com::Variant(true) : missing,
              m.mailingTypes);
}

}  // namespace memberships
