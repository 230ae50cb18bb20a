// Steps 13 and 14 of the schema-23 step: donors who never gave and are household members, or
// primary or billing contacts, become affiliate donors as the user chose; and a donor whose
// primary address, phone or e-mail address is another donor's row gets a copy of its own.
//
// The affiliates are changed by one statement per kind, counted by one query over the same rows:
// the counts count result rows (a contact of two organizations twice), as the report says. The
// shared items are copied the same way: one count, one copy and one re-pointing per kind.
#include "procedures/common.h"
#include "upgrade/Schema23.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

namespace {

// The donors with no gift row at all among the rows `from` gives where `condition` holds (it
// names donor_donors and donor_gifts) become affiliate donors; answers how many rows there were.
std::int32_t MakeAffiliates(const std::string& from, const std::string& condition) {
  const std::string rows = "SELECT donor_donors.id " + from + " WHERE " + condition + "(donor_gifts.donorId Is Null)";
  com::Variant count = GetFirstValue("SELECT COUNT(*) FROM (" + rows + ") AS F1");
  Execute("UPDATE donor_donors SET entityType = 1 WHERE id IN (" + rows + ")");
  return count.IsEmpty() || count.IsNull() ? 0 : count.ToInt32();
}

std::string ContactsOf(const char* column) {
  return std::string("FROM donor_ext_orgs INNER JOIN (donor_donors LEFT JOIN donor_gifts ON donor_donors.id = "
                     "donor_gifts.donorId) ON donor_ext_orgs.") + column + " = donor_donors.id";
}

struct SharedItem {
  const char *stage, *table, *donorColumn, *updateColumn, *columns, *insertColumns, *message;
};

constexpr SharedItem kSharedItems[] = {
    {"manage addresses", "donor_contactInfo_addresses", "FKMailing", "FKmailing",
     "name,address1,address2,city,FKstate,zip,FKcountry,order",
     "FKdonorId, name, address1, address2, city, FKstate, zip, FKcountry, [order]",
     " donors had a primary address that was shared from another donor.  The address information has been copied to "
     "the donor."},
    {"manage phones", "donor_contactInfo_phones", "FKPhone", "FKphone", "name,value,order",
     "FKdonorId, name, [value], [order]",
     " donors had a primary phone that was shared from another donor.  The phone information has been copied to the "
     "donor."},
    {"manage email addresses", "donor_contactInfo_emails", "FKEmail", "FKEmail", "name,value,order",
     "FKdonorId, name, [value], [order]",
     " donors had a primary email address that was shared from another donor.  The email address information has "
     "been copied to the donor."},
};

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
    items.push_back(list.substr(start, comma - start));
  items.push_back(list.substr(start));
  return items;
}

}  // namespace

void Schema23Run::ConvertToAffiliates() {
  Progress("convert to affiliates");
  std::int32_t first = 0, second = 0;
  if (Option("household") == "affiliatedonors")
    first = MakeAffiliates(
        "FROM (donor_donors INNER JOIN donor_ext_inds ON donor_donors.id = donor_ext_inds.FKdonorId) LEFT JOIN "
        "donor_gifts ON donor_donors.id = donor_gifts.donorId",
        "donor_ext_inds.FKHousehold > 0 AND ");
  Report("Donors", std::to_string(first) + " household members were changed to Affiliate Donors.");
  first = 0;
  if (Option("organization") == "affiliatedonors") {
    first = MakeAffiliates(ContactsOf("FKprimaryContact"), "");
    second = MakeAffiliates(ContactsOf("FKbillingContact"), "");
  }
  Report("Donors", std::to_string(first) + " primary contacts were changed to Affiliate Donors.");
  Report("Donors", std::to_string(second) + " billing contacts were changed to Affiliate Donors.");
}

void Schema23Run::CopySharedContactItems() {
  for (const SharedItem& item : kSharedItems) {
    Progress(item.stage);
    const std::string table = item.table;
    // The donors whose primary item is another donor's row, each with that row.
    const std::string shared = " FROM donor_donors INNER JOIN " + table + " ON donor_donors." + item.donorColumn + " = " +
                               table + ".id WHERE donor_donors.id <> " + table + ".FKdonorId";
    const com::Variant rows = GetFirstValue("SELECT COUNT(*)" + shared);
    const std::int32_t count = rows.IsEmpty() || rows.IsNull() ? 0 : rows.ToInt32();
    if (count > 0) {
      // One copy per such donor in one statement; the copies are the rows above the highest key
      // before it, so each donor is then pointed at its own copy in one more.
      const com::Variant highest = GetFirstValue("SELECT Max(id) FROM " + table);
      const std::string last = highest.IsEmpty() || highest.IsNull() ? "0" : VToSQL(highest, icNUMBER);
      std::string select = "SELECT donor_donors.id";
      for (const auto& c : Split(item.columns)) select += ", " + table + "." + (c == "order" ? "[order]" : c);
      Execute("INSERT INTO " + table + " (" + item.insertColumns + ") " + select + shared + " ORDER BY donor_donors.id");
      Execute("UPDATE donor_donors INNER JOIN " + table + " ON " + table + ".FKdonorId = donor_donors.id SET donor_donors." +
              item.updateColumn + " = " + table + ".id WHERE " + table + ".id > " + last);
    }
    Report("Donors", std::to_string(count) + item.message);
  }
}

}  // namespace benivo::modUpgrade
