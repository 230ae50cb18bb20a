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
  // The funder's fields come from the recipient's own donor row, joined on T1 directly, and the
  // rows it names, each looked up by its key (a derived table of every donor, or a nested join,
  // would be read whole for each mailing). Same fields and rows.
  const std::string yesNo = sqlServer ? "CASE WHEN gfd.grantFunder=0 THEN 'No' ELSE 'Yes' END"
                                      : "IIf(gfd.grantFunder=0,'No','Yes')";
  out.push_back({E::Query, "donor-grant-funderdetails",
                 yesNo + " As donorgrantfunderyesno, (SELECT dgft.Value FROM donor_list_grant_fundertypes dgft WHERE "
                         "dgft.Id = gfd.FKGrantFunderType) As donorgrantfundertype, (SELECT dgrt.Value FROM "
                         "donor_list_grant_ratings dgrt WHERE dgrt.Id = gfd.FKGrantRating) As donorgrantdefaultrating, "
                         "(SELECT dgm.Display FROM donor_donors dgm WHERE dgm.Id = gfd.FKGrantManager) As "
                         "donorgrantmanager, (SELECT dgw.Display FROM donor_donors dgw WHERE dgw.Id = gfd.FKGrantWriter) "
                         "As donorgrantwriter",
                 " LEFT JOIN donor_donors gfd ON T1.DonorId = gfd.Id ", kDonorTypes});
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
