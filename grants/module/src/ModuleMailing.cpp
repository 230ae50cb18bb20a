// The grants module's part of mailings: its merge-field schema and the merge data of a gift's
// grant and of a funder (see grantsmodule/Module.h).
#include "com/late.h"
#include "grantsmodule/Module.h"
#include "kit/AddinAnswers.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"

namespace grants::module {

namespace {

constexpr std::string_view kGiftTypes = "2,4,5", kDonorTypes = "-1,2,4,5";

}  // namespace

std::vector<GrantMailingEntry> GrantMailingEntries(bool sqlServer) {
  using E = GrantMailingEntry;
  std::vector<E> out;
  out.push_back({E::Query, "donation-grant", "donationgrantname",
                 " LEFT JOIN (SELECT dgr.Name As donationgrantname, dg.Id As GrantGiftId FROM donor_grants dgr INNER JOIN "
                 "donor_gifts dg ON dgr.Id = dg.FKGrantId ) GrantGifts ON T1.Giftid = GrantGifts.GrantGiftId ",
                 kGiftTypes});
  // The funder's fields: every donor's yes/no, funder type, default rating, manager and writer,
  // joined to the recipients by the donor's id.
  const std::string yesNo = sqlServer ? "CASE WHEN dd.grantFunder=0 THEN 'No' ELSE 'Yes' END as donorgrantfunderyesno"
                                      : "IIf(dd.grantFunder=0,'No','Yes') as donorgrantfunderyesno";
  out.push_back({E::Query, "donor-grant-funderdetails",
                 "donorgrantfunderyesno, donorgrantfundertype, donorgrantdefaultrating, donorgrantmanager, donorgrantwriter",
                 " LEFT JOIN (SELECT " + yesNo +
                     ", dgft.Value As donorgrantfundertype, dgrt.Value As donorgrantdefaultrating, dgm.Display As "
                     "donorgrantmanager, dgw.Display As donorgrantwriter, dd.Id As GrantDonorId FROM ((((donor_donors dd "
                     "LEFT JOIN donor_list_grant_fundertypes dgft ON dd.FKGrantFunderType = dgft.Id) LEFT JOIN "
                     "donor_list_grant_ratings dgrt ON dd.FKGrantRating = dgrt.Id) LEFT JOIN donor_donors dgm ON "
                     "dd.FKGrantManager = dgm.Id) LEFT JOIN donor_donors dgw ON dd.FKGrantWriter = dgw.Id) ) GrantFunders ON "
                     "T1.DonorId = GrantFunders.GrantDonorId ",
                 kDonorTypes});
  out.push_back({E::FieldMapping, "donation-grant", "donationgrantname", {}, kGiftTypes});
  for (const auto& [field, data] : {std::pair{"donor-grant-funder", "donorgrantfunderyesno"},
                                    {"donor-grant-fundertype", "donorgrantfundertype"},
                                    {"donor-grant-defaultrating", "donorgrantdefaultrating"},
                                    {"donor-grant-manager", "donorgrantmanager"},
                                    {"donor-grant-writer", "donorgrantwriter"}})
    out.push_back({E::FieldMapping, field, data, {}, kDonorTypes});
  return out;
}

void Module::LoadMailingFields() {
  // A missing file adds nothing; one that does not parse is told, and its empty document is
  // added all the same.
  events::kit::AddMailingFieldSchema(GrantsFolder() + "/template-fields.xml", "grant-mailing-fields");
}

void Module::LoadMailingData() {
  const com::Variant info = com::Call(com::Get(modkit::Sdk(), "Mailings"), "Info");
  const com::Variant missing = com::Variant::Missing();
  for (const GrantMailingEntry& e : GrantMailingEntries(benivo::modCommon::IsSqlServerDocument())) {
    const com::Variant types{std::string(e.mailingTypes)};
    if (e.kind == GrantMailingEntry::Query) com::Call(info, "AddQuery", e.id, e.first, e.join, missing, types);
    else com::Call(info, "AddFieldMapping", e.id, e.first, missing, types);
  }
}

}  // namespace grants::module
