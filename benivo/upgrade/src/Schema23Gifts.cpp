// Steps 6 and 7 of the schema-23 step: gifts given on behalf of a household or an organization
// stay with the giver or move to the credited donor, as the user chose, with a report line each;
// then the donor columns step 4 added get their first values and the donor types are seeded.
#include "com/error.h"
#include "schema/DonorLists.h"
#include "upgrade/Schema23.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

namespace {

struct OnBehalfKind {
  int donorType;            // the schema-22 type of the credited donor
  const char* option;       // the option that moves the gifts
  const char* kept;         // report texts after the count
  const char* moved;
};

constexpr OnBehalfKind kKinds[] = {
    {3, "hhdonations", " donations given on-behalf-of a household were kept with the household member.",
     " donations given on-behalf-of a household were moved to the household."},
    {1, "orgdonations", " donations given on-behalf-of an organization were kept with the organization contact.",
     " donations given on-behalf-of an organization were moved to the organization."},
};

}  // namespace

void Schema23Run::SettleOnBehalfGifts() {
  for (const OnBehalfKind& kind : kKinds) {
    const std::string type = std::to_string(kind.donorType);
    com::Variant counted = GetFirstValue(
        "SELECT count(donor_gifts.id) FROM donor_gifts INNER JOIN donor_donors ON donor_gifts.FKCreditId=donor_donors.Id "
        "WHERE (donor_gifts.FKCreditId<>donor_gifts.donorId) AND donor_donors.type=" + type);
    const std::string count = std::to_string(counted.IsEmpty() || counted.IsNull() ? 0 : counted.ToInt32());
    const bool move = Option(kind.option) == "movedonations";
    Report("Donations", count + (move ? kind.moved : kind.kept));
    const std::string joins =
        "UPDATE (donor_gifts INNER JOIN donor_donors AS donor_donors_credit ON donor_gifts.FKcreditId = "
        "donor_donors_credit.id) INNER JOIN donor_donors AS donor_donors_base ON donor_gifts.donorId = "
        "donor_donors_base.id SET ";
    const std::string where = " WHERE donor_gifts.donorId<>donor_gifts.FKcreditId AND donor_donors_credit.type=" + type;
    if (move)
      Execute(joins +
              "donor_gifts.notes = 'Originally entered for ' & donor_donors_base.display & ' on behalf of ' & "
              "donor_donors_credit.display & '.' & Chr(13) & Chr(10) & Nz(donor_gifts.notes, ''), "
              "donor_gifts.donorId = donor_gifts.FKcreditId" + where);
    else
      Execute(joins +
              "donor_gifts.notes = 'Originally on behalf of ' & donor_donors_credit.display & '.' & Chr(13) & "
              "Chr(10) & Nz(donor_gifts.notes, ''), donor_gifts.FKcreditId = donor_gifts.donorId" + where);
  }
}

void Schema23Run::FillDonorTypes() {
  Execute("UPDATE donor_donors SET FKdonortype = 1 WHERE FKdonortype = 0 OR FKdonortype IS NULL");
  Execute("UPDATE donor_donors SET profile = [type]");
  Execute("UPDATE donor_donors SET entitytype = 0");
  Execute("UPDATE donor_donors SET assignedTo = 1 WHERE assignedTo = 0");
  Execute("UPDATE donor_donors SET FKContactType = 1 WHERE FKContactType IS NULL OR FKContactType = 0");
  schema::InstallDonorTypes(DocumentTarget());
}

}  // namespace benivo::modUpgrade
