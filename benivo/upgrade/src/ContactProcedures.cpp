// The contact-information procedures. The first set reads the donor's FKMailing, FKPhone and
// FKEmail and writes the plain column names; the others read FKAddress<n>, FKPhone<n>,
// FKEmail<n> and write the numbered columns.
#include "upgrade/ContactProcedures.h"

#include <utility>
#include <vector>

namespace benivo::modUpgrade {

// Builds the text of a CREATE PROCEDURE in the file database's SQL and runs nothing itself. The
// procedure copies a donor's linked address, phone and e-mail into flat columns of donor_donors.
// `n` goes unquoted into the procedure, key and column names, so it must be empty for the first
// set or the set's number.
std::string ContactProcedure(const std::string& n, bool allDonors) {
  // A left join that finds no row gives Null, which is stored as the empty text, or as 0 for a
  // number.
  auto text = [](const std::string& e) { return "IIf(IsNull(" + e + "),''," + e + ")"; };
  auto number = [](const std::string& e) { return "IIf(IsNull(" + e + "),0," + e + ")"; };
  const std::string a = "donor_ContactInfo_addresses.", st = "donor_list_states.value";
  const std::string lines =
      "IIf(" + a + "address2 = '' Or IsNull(" + a + "address2)," + a + "address1," + a + "address1 & ', ' & " + a + "address2)";
  // A Null FKstate still gives the city alone, since the joined state is then Null too and Null Or
  // True is True. With both present the result reads "Austin, TX"; with an empty city, just "TX".
  const std::string cityState = "IIf(" + a + "FKstate = 1 Or IsNull(" + st + ")," + a + "city,IIf(" + a + "city = ''," + st +
                                "," + a + "city & ', ' & " + st + "))";
  const bool first = n.empty();
  // The numbered sets spell their lines "address2line1" and "address2line2", because plain
  // "address2" is already the first set's second line.
  std::vector<std::pair<std::string, std::string>> sets = {
      {first ? "address" : "addresslines" + n, text(lines)},
      {"citystate" + n, text(cityState)},
      {"addressName" + n, text(a + "name")},
      {first ? "address1" : "address" + n + "line1", text(a + "address1")},
      {first ? "address2" : "address" + n + "line2", text(a + "address2")},
      {"city" + n, text(a + "city")},
      {"state" + n, text(st)},
      {"zip" + n, text(a + "zip")}};
  if (first) {
    sets.emplace_back("latitude", number(a + "latitude"));
    sets.emplace_back("longitude", number(a + "longitude"));
  }
  for (const auto& [column, value] :
       std::vector<std::pair<std::string, std::string>>{{"emailName" + n, text("donor_ContactInfo_emails.name")},
                                                        {"email" + n, text("donor_ContactInfo_emails.value")},
                                                        {"phoneName" + n, text("donor_ContactInfo_phones.name")},
                                                        {"phone" + n, text("donor_ContactInfo_phones.value")},
                                                        {"country" + n, text("donor_list_countries.value")}})
    sets.emplace_back(column, value);
  std::string set;
  // The table prefix is needed because the joined address table has columns of the same names,
  // such as address1 and city.
  for (const auto& [column, value] : sets) set += (set.empty() ? "" : ", ") + ("donor_donors." + column) + " = " + value;
  const std::string address = first ? "FKMailing" : "FKAddress" + n;
  // States and countries are joined last, as their keys come from the address row. With
  // `allDonors`, an id of 0 updates every donor.
  return "CREATE PROCEDURE sp_donor_contactInfo_update" + n + " ([@id] Long) AS \r\nUPDATE ((((donor_donors LEFT JOIN "
         "donor_ContactInfo_phones ON donor_donors.FKPhone" + n + " = donor_ContactInfo_phones.id) LEFT JOIN "
         "donor_ContactInfo_addresses ON donor_donors." + address + " = donor_ContactInfo_addresses.id) LEFT JOIN "
         "donor_ContactInfo_emails ON donor_donors.FKEmail" + n + " = donor_ContactInfo_emails.id) LEFT JOIN "
         "donor_list_states ON donor_ContactInfo_addresses.FKstate = donor_list_states.id) LEFT JOIN "
         "donor_list_countries ON donor_ContactInfo_addresses.FKcountry = donor_list_countries.id SET " + set +
         (allDonors ? " WHERE (((donor_donors.id)=[@id] OR [@id]=0))" : " WHERE donor_donors.id = [@id]");
}

}  // namespace benivo::modUpgrade
