// ContactManage's stored contact columns and merge copy: the donor row keeps copies of its
// mailing, second and third contact sets (address lines, city and state, ZIP, country, phone,
// e-mail, with their names and the delivery point barcodes) that lists and mailings read; the
// refresh rewrites them for one donor or for the donors of an import. The merge copy moves a
// merged donor's records onto the survivor in memory, for the survivor's save to store.
//
// The sets are written by the database's own procedures sp_donor_contactInfo_update, …2 and …3
// (stored queries with the donor's id as their parameter in a file), called with the same text
// on both kinds of database.
#include <functional>
#include <vector>

#include "ContactHost.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "contact/ContactManage.h"
#include "contact/DeliveryPoint.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace donors::contact {

using com::Variant;

namespace {

bool Flag(const Variant& v, bool omitted) {
  const Variant& d = v.Deref();
  if (d.IsMissing() || d.IsEmpty()) return omitted;
  return d.ToBool();
}

// The barcode column of each contact set.
const char* const kBarcodes[] = {"dpbc", "dpbc2", "dpbc3"};

}  // namespace

void ContactManage::RefreshSet(int set, std::int32_t donorId) {
  Execute("exec sp_donor_contactInfo_update" + (set == 1 ? std::string() : std::to_string(set)) + " " + Id(donorId));
}

void ContactManage::WriteBarcode(int set, std::int32_t donorId, const Variant& donor) {
  static const char* kLinks[] = {"FKmailing", "FKaddress2", "FKaddress3"};
  if (!donor.IsObject() || donor.IsNothing()) com::RaiseObjectRequired("UpdateDonorContactInformation");
  std::string zip, point, barcode;
  const std::int32_t link = com::Get(donor, kLinks[set - 1]).ToInt32();
  if (link != 0) {
    Variant address = com::Call(com::Get(donor, "Addresses"), "ItemByKey", link);
    if (!address.IsObject() || address.IsNothing()) com::RaiseObjectRequired("UpdateDonorContactInformation");
    zip = com::Get(address, "Zip").ToDisplayString();
    point = com::Get(address, "DeliveryPoint").ToDisplayString();
  }
  if (point.size() == 2 && zip.size() >= 9) barcode = CalculateDpbc(zip, point);
  Execute(std::string("UPDATE donor_donors SET ") + kBarcodes[set - 1] + " = " + Text(Variant(barcode)) +
          " WHERE id = " + Id(donorId));
}

void ContactManage::UpdateDonorContactInformation(const Variant& DonorId, const Variant& Donor,
                                                  const Variant& UpdateDeliveryPointBarcode,
                                                  const Variant& UpdateSecondary, const Variant& UpdateTertiary) {
  const bool barcodes = Flag(UpdateDeliveryPointBarcode, true);
  try {
    const std::int32_t id = DonorId.Deref().ToInt32();
    const Variant donor = Donor.IsMissing() ? Variant() : Donor.Deref();
    InTransaction([&] {
      for (int set = 1; set <= 3; ++set) {
        if (set == 2 && !Flag(UpdateSecondary, true)) continue;
        if (set == 3 && !Flag(UpdateTertiary, true)) continue;
        RefreshSet(set, id);
        if (barcodes) WriteBarcode(set, id, donor);
      }
    });
  } catch (const com::ComError& e) {
    RaiseFrom("UpdateDonorContactInformation", e);
  }
}

void ContactManage::UpdateDonorsContactInformation(const Variant& PostImport, const Variant& UpdateMailingAddress,
                                                   const Variant& UpdateSecondary, const Variant& UpdateTertiary,
                                                   const Variant& ImportStartDateTime,
                                                   const Variant& ImportEndDateTime) {
  try {
    std::string sql = "SELECT donor_donors.Id FROM donor_donors ";
    if (Flag(PostImport, false)) {
      const double today = benivo::clock::Today();
      const Variant start = ImportStartDateTime.IsMissing() || ImportStartDateTime.Deref().IsEmpty()
                                ? Variant(com::Date{today - 1})
                                : ImportStartDateTime.Deref();
      const Variant end = ImportEndDateTime.IsMissing() || ImportEndDateTime.Deref().IsEmpty()
                              ? Variant(com::Date{today + 1 - 1.0 / 86400})
                              : ImportEndDateTime.Deref();
      const std::string from = benivo::modCommon::VToSQL(start, benivo::icDATE);
      const std::string to = benivo::modCommon::VToSQL(end, benivo::icDATE);
      const std::string action = IsSqlServer() ? "RTrim(LTrim(UPPER(donor_donors.lastAction)))"
                                               : "Trim(UCase(donor_donors.lastAction))";
      sql += " WHERE (donor_donors.dateLastAction >= " + from + ") AND (donor_donors.dateLastAction <= " + to +
             ") AND ((" + action + " = " + Text(Variant("IMPORTED")) + ") Or (" + action + " = " +
             Text(Variant("IMPORTED - UPDATED")) + "))";
    }
    std::vector<std::int32_t> ids;
    ForEachRow(sql, [&](ado::RowReader& rows) { ids.push_back(rows.Value("id").ToInt32()); });
    const bool mailing = Flag(UpdateMailingAddress, false);
    Variant donors = mailing ? ServicesMember("DonorManage") : Variant();
    // The one-donor members raise (so that a donor save rolls back); here each failure is
    // reported with the member's own text and the run goes on with the next step and donor.
    const auto reported = [](const std::function<void()>& step) {
      try {
        step();
      } catch (const com::ComError& e) {
        ReportUnexpected(e.description());
      }
    };
    for (std::int32_t id : ids) {
      if (mailing) {
        Variant donor = com::Call(donors, "GetDonor", id);
        reported([&] { UpdateDonorMailingAddressByDonor(donor, Variant(false), Variant(false)); });
        reported([&] { UpdateDonorContactInformation(Variant(id), donor, Variant(true), UpdateSecondary, UpdateTertiary); });
      } else {
        reported([&] {
          UpdateDonorContactInformation(Variant(id), com::Missing(), Variant(false), UpdateSecondary, UpdateTertiary);
        });
      }
    }
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("UpdateDonorsContactInformation", e));
  }
}

void ContactManage::CopyDonorContactInformation(const Variant& MergedDonor, const Variant& SurvivingDonor) {
  // Runs inside the merge's transaction: a failure raises, so the merge rolls back rather than
  // deleting the merged donor with only part of its records copied.
  try {
    const Variant merged = MergedDonor.Deref(), survivor = SurvivingDonor.Deref();
    struct Kind {
      const char *collection, *type;
      std::vector<const char*> links;
    };
    const Kind kinds[] = {{"Addresses", "address", {"FKprimary", "FKaddress2", "FKaddress3"}},
                          {"Phones", "phone", {"FKphone", "FKphone2", "FKphone3"}},
                          {"EmailAddresses", "email", {"FKemail", "FKemail2", "FKemail3"}}};
    for (const Kind& kind : kinds) {
      Variant target = com::Get(survivor, kind.collection);
      for (const Variant& old : com::Items(com::Get(merged, kind.collection))) {
        const std::int32_t oldId = com::Get(old, "id").ToInt32();
        Variant copy = GetNewContact(kind.type);
        com::Call(copy, "CopyFrom", old);
        if (std::string(kind.type) == "address" && com::Get(copy, "Seasonal").ToBool()) {
          // A season that could not be checked (the user has been told) is copied as it is.
          const bool fits = SeasonFits(target, Variant("add"), Variant(0), com::Get(copy, "BegMonth"), com::Get(copy, "BegDay"),
                                       com::Get(copy, "EndMonth"), com::Get(copy, "EndDay"))
                                .value_or(true);
          if (!fits) {
            com::Put(copy, "Seasonal", false);
            for (const char* m : {"BegMonth", "BegDay", "EndMonth", "EndDay"}) com::Put(copy, m, std::int16_t{0});
          }
        }
        com::Put(copy, "Order", 1);
        Variant key(0);
        com::Call(target, "Add", copy, com::Ref(key));
        com::Put(copy, "id", key);
        for (const char* link : kind.links) {
          if (com::Get(merged, link).ToInt32() == oldId && com::Get(survivor, link).ToInt32() == 0)
            com::Put(survivor, link, key);
        }
      }
    }
  } catch (const com::ComError& e) {
    RaiseFrom("CopyDonorContactInformation", e);
  }
}

}  // namespace donors::contact
