// Finding households on a Jet file: donors who share a last name and a first address line and
// postcode (case and blanks aside) and belong to no household are offered together; making the
// household stores one household donor and links each member in the family roles, in one
// transaction; refusals tell the user and write nothing.
#include <algorithm>

#include "com/late.h"
#include "contact/ContactLists.h"
#include "contact/Households.h"
#include "procedures/donor_names.h"
#include "fixture.h"
#include "testing/case_map_names.h"
#include "testing/fake.h"

namespace donors::contact::testing {
namespace {

// The donor manager as far as a household is made through it: a new donor (a property bag)
// with the members the finder sets, stored by UpdateDonor as a row of donor_donors (the donor
// save itself is the donors' own tests' business), and the naming members over the naming rules
// (first name first, the first organisation layout).
using Fake = testing_support::Fake;
using Args = std::span<Variant>;
com::ComPtr<Fake> NamingManage() {
  auto manage = com::MakeObject<Fake>("DonorManage", nullptr, false);
  auto parts = [](Args a) {
    auto t = [&](std::size_t i) { return a[i].Deref().ToDisplayString(); };
    return names::NameParts{t(2), t(3), t(4), t(5), t(6), t(7), t(8), t(9), t(10), t(11), t(12)};
  };
  auto format = [](Args a) { return a[0].Deref().ToInt16(); };
  auto display = [](Args a) { return a[1].Deref().ToDisplayString(); };
  manage->On("GetDisplayName", [=](Args a) {
    auto name = names::DisplayName(format(a), display(a), parts(a), 1);
    return name ? Variant(*name) : Variant();
  });
  manage->On("GetFormalSalutation", [=](Args a) { return Variant(names::FormalSalutation(format(a), display(a), parts(a))); });
  manage->On("GetInformalSalutation",
             [=](Args a) { return Variant(names::InformalSalutation(format(a), display(a), parts(a))); });
  manage->On("GetFormalAddressee",
             [=](Args a) { return Variant(names::FormalAddressee(format(a), display(a), parts(a), "1", "ATTN")); });
  manage->On("GetInformalAddressee",
             [=](Args a) { return Variant(names::InformalAddressee(format(a), display(a), parts(a), "1", "ATTN")); });
  return manage;
}

// The texts of a donor row the household is stored with, the row's column and the donor's member.
constexpr std::pair<const char*, const char*> kStored[] = {
    {"display", "Display"}, {"lName", "LName"}, {"salutationFormal", "SalutationFormal"},
    {"salutationInformal", "SalutationInformal"}, {"addresseeFormal", "AddresseeFormal"},
    {"addresseeInformal", "AddresseeInformal"}};

class HouseholdTest : public ContactFixture {
 protected:
  void SetUp() override {
    ContactFixture::SetUp();
    OpenJet();
    StartCodes();
    manage->On("GetNewDonor", [](Args) { return Variant(com::MakeObject<Fake>("donor", nullptr, false)); });
    manage->On("UpdateDonor", [this](Args a) {
      const Variant donor = a[0].Deref();
      std::map<std::string, std::string> row = {{"profile", com::Get(donor, "Profile").ToDisplayString()}};
      for (const auto& [column, member] : kStored) row[column] = Quoted(com::Get(donor, member).ToDisplayString());
      com::Put(donor, "id", InsertDonor(row));
      return Variant(true);
    });
    app->services->donors = manage;
    app->security->allowAll = true;
    ann = Donor("Ann Smith", "Smith", "12 Elm St", "10115");
    bob = Donor("Bob Smith", " smith", "12 ELM ST ", "10115");
    Donor("Cy Smith", "Smith", "12 Elm St", "20220");   // another postcode
    Donor("Di Jones", "Jones", "12 Elm St", "10115");   // another last name
    Donor("Ed Brown", "Brown", "", "10115");            // no address
    Donor("Flo Brown", "Brown", "", "10115");
    gone = Donor("Gil Smith", "Smith", "12 Elm St", "10115", "-1");  // deleted
  }
  std::int32_t Donor(const std::string& display, const std::string& last, const std::string& line,
                     const std::string& zip, const std::string& deleted = "0") {
    return InsertDonor({{"display", Quoted(display)}, {"fName", Quoted(display.substr(0, display.find(' ')))},
                        {"lName", Quoted(last)}, {"address1", Quoted(line)},
                        {"city", "'Berlin'"}, {"zip", Quoted(zip)}, {"profile", "0"}, {"deleted", deleted}});
  }
  static std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  }
  // The stored household's texts, "|" between them, in the order of kStored.
  std::string StoredTexts(std::int32_t id) {
    std::string sql = "SELECT ";
    for (const auto& [column, member] : kStored) sql += std::string(sql.size() > 7 ? " & '|' & " : "") + column;
    return Scalar(sql + " FROM donor_donors WHERE id = " + std::to_string(id)).ToString();
  }
  std::vector<std::string> Found() {
    std::vector<std::string> out;
    const auto groups = finder->FindHouseholds();
    for (const Variant& g : groups->Items()) {
      std::string names;
      for (std::int32_t i = 1; i <= com::Get(g, "Count").ToInt32(); ++i)
        names += (i > 1 ? "+" : "") + com::Call(g, "MemberName", i).ToString();
      out.push_back(com::Get(g, "LastName").ToString() + "@" + com::Get(g, "Zip").ToString() + ":" + names);
    }
    return out;
  }
  com::ComPtr<HouseholdFinder> finder = com::MakeObject<HouseholdFinder>();
  com::ComPtr<Fake> manage = NamingManage();
  std::int32_t ann = 0, bob = 0, gone = 0;
};

TEST_F(HouseholdTest, DonorsOfOneNameAndAddressAreOfferedAndBecomeOneHousehold) {
  EXPECT_EQ(Found(), std::vector<std::string>{"Smith@10115:Ann Smith+Bob Smith"});
  const std::int32_t home =
      finder->CreateHousehold(Variant(std::to_string(ann) + ", " + std::to_string(bob)), Variant("The Smith Household"));
  ASSERT_GT(home, 0);
  EXPECT_EQ(Scalar("SELECT display & '/' & profile & '/' & lName FROM donor_donors WHERE id = " + std::to_string(home))
                .ToString(),
            "The Smith Household/3/Smith");
  // Each member plays "Household Member" towards the household, which plays "Household".
  EXPECT_EQ(Column("SELECT m.[value] & '>' & h.[value] FROM (donor_donor_relationships r INNER JOIN donor_list_roles m "
                   "ON m.id = r.DonorRoleId) INNER JOIN donor_list_roles h ON h.id = r.DonorRelatedToRoleId "
                   "WHERE r.FKRelatedToId = " + std::to_string(home) + " ORDER BY r.FKDonorId"),
            (std::vector<std::string>{"Household Member>Household", "Household Member>Household"}));
  // Members of a household are not offered again.
  EXPECT_TRUE(Found().empty());
  EXPECT_TRUE(Reports().empty());
}

// The names are compared folded for searching, every letter without its case ("ȘERBAN" is
// "Șerban", "ǄURIĆ" "ǅurić") and the Latin-1 and Latin Extended-A letters without their marks
// ("STRAẞE" and "Strasse" are one name); a mark beyond them still counts ("Serban" stays apart).
TEST_F(HouseholdTest, NamesInEitherCaseOfEveryLetterAreOneFamily) {
  namespace names = testing_support::case_map;
  for (std::size_t i = 0; i < names::kLastNames.size(); ++i)
    Donor(std::to_string(i + 1) + " " + names::kLastNames[i], names::kLastNames[i], "1 Case Rd", "10999");
  std::vector<std::string> families;
  for (const std::string& found : Found()) {
    if (found.find("@10999:") == std::string::npos) continue;
    std::vector<int> ids;
    for (std::size_t at = found.find(':'); at != std::string::npos; at = found.find('+', at + 1))
      ids.push_back(std::stoi(found.substr(at + 1)));
    std::sort(ids.begin(), ids.end());
    std::string family;
    for (int id : ids) family += (family.empty() ? "" : "+") + std::to_string(id);
    families.push_back(family);
  }
  std::sort(families.begin(), families.end());
  EXPECT_EQ(families, (std::vector<std::string>{"1+2", "11+12", "13+14", "15+16", "17+18+19", "21+22", "3+4", "5+6",
                                                "7+8", "9+10"}));
}

// A household is stored with its salutations and addressees (its typed name as its display name):
// two members are greeted as a couple, one family name told once; more by their last name.
TEST_F(HouseholdTest, AHouseholdIsStoredWithItsSalutationsAndAddressees) {
  const std::int32_t cy = Donor("Cy Smith", "Smith", "3 Oak Rd", "20220"), di = Donor("Dee Jones", "Jones", "", "");
  const struct {
    std::vector<std::int32_t> members;
    std::string texts;
  } cases[] = {
      {{ann, bob}, "The Smiths|Smith|Ann and Bob Smith|Ann and Bob|Ann and Bob Smith|Ann and Bob Smith"},
      {{ann, di}, "The Smiths|Smith|Ann Smith and Dee Jones|Ann and Dee|Ann Smith and Dee Jones|Ann Smith and Dee Jones"},
      {{ann, bob, cy}, "The Smiths|Smith|Smith|Smith|Smith|Smith"},
  };
  for (const auto& c : cases) {
    std::string ids;
    for (std::int32_t id : c.members) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    SCOPED_TRACE(ids);
    const std::int32_t home = finder->CreateHousehold(Variant(ids), Variant("The Smiths"));
    ASSERT_GT(home, 0) << (Reports().empty() ? "" : Reports()[0]);
    EXPECT_EQ(StoredTexts(home), c.texts);
    Sql("DELETE FROM donor_donor_relationships");  // the members are free again for the next case
  }
}

// The household takes its members' address as its primary one, and a couple whose "Mr" comes
// second is addressed as "Mr and Mrs" with his first name.
TEST_F(HouseholdTest, AHouseholdTakesItsMembersAddressAndIsAddressedAsACouple) {
  Variant saved;
  manage->On("GetNewDonor", [](Args) {
    auto donor = com::MakeObject<Fake>("donor", nullptr, false);
    com::Put(Variant(donor), "Addresses", Variant(NewAddresses()));
    return Variant(donor);
  });
  manage->On("UpdateDonor", [&, this](Args a) {
    saved = a[0].Deref();
    std::map<std::string, std::string> row = {{"profile", "3"}};
    for (const auto& [column, member] : kStored) row[column] = Quoted(com::Get(saved, member).ToDisplayString());
    com::Put(saved, "id", InsertDonor(row));
    return Variant(true);
  });
  const std::int32_t eilidh = InsertDonor({{"display", "'Eilidh Fraser'"}, {"title", "'Mrs'"}, {"fName", "'Eilidh'"},
                                           {"lName", "'Fraser'"}, {"profile", "0"}, {"deleted", "0"}});
  const std::int32_t callum = InsertDonor({{"display", "'Callum Fraser'"}, {"title", "'Mr'"}, {"fName", "'Callum'"},
                                           {"lName", "'Fraser'"}, {"profile", "0"}, {"deleted", "0"}});
  const std::int32_t home =
      InsertAddress(eilidh, "Home", "address1, city, zip|'4 Ness Walk', 'Inverness', 'IV3 5SQ'");
  Sql("UPDATE donor_donors SET FKPrimary = " + std::to_string(home) + " WHERE id = " + std::to_string(eilidh));
  const std::int32_t household =
      finder->CreateHousehold(Variant(std::to_string(eilidh) + "," + std::to_string(callum)), Variant("The Frasers"));
  ASSERT_GT(household, 0) << (Reports().empty() ? "" : Reports()[0]);
  EXPECT_EQ(StoredTexts(household),
            "The Frasers|Fraser|Mr and Mrs Fraser|Callum and Eilidh|Mr and Mrs Callum Fraser|Callum and Eilidh Fraser");
  const Variant addresses = com::Get(saved, "Addresses");
  ASSERT_EQ(com::Get(addresses, "Count").ToInt32(), 1);
  const Variant address = com::Call(addresses, "Item", 1);
  EXPECT_EQ(com::Get(address, "Street1").ToString(), "4 Ness Walk");
  EXPECT_EQ(com::Get(address, "City").ToString(), "Inverness");
  EXPECT_EQ(com::Get(address, "Zip").ToString(), "IV3 5SQ");
  EXPECT_EQ(com::Get(saved, "FKprimary").ToInt32(), com::Get(address, "id").ToInt32());
  EXPECT_TRUE(Reports().empty());
}

TEST_F(HouseholdTest, RefusalsTellTheUserAndWriteNothing) {
  const std::string both = std::to_string(ann) + "," + std::to_string(bob);
  const struct {
    std::string ids, name, message;
  } cases[] = {
      {std::to_string(ann), "The Smiths", "Choose two donors or more for the household."},
      {both + ",x", "The Smiths", "Choose two donors or more for the household."},
      {both, "   ", "Type the household's name."},
      {both + "," + std::to_string(gone), "The Smiths",
       "Some of these donors were deleted or have joined a household since the search. Search again."},
  };
  const std::int32_t before = Scalar("SELECT COUNT(*) FROM donor_donors").ToInt32();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ids + " / " + c.name);
    app->shell->errors.clear();
    EXPECT_EQ(finder->CreateHousehold(Variant(c.ids), Variant(c.name)), 0);
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(app->shell->errors[0].message, c.message);
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_donors").ToInt32(), before);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_donor_relationships").ToInt32(), 0);
  // Without the right to edit donors nothing is asked of the database at all.
  app->security->allowAll = false;
  EXPECT_EQ(finder->CreateHousehold(Variant(both), Variant("The Smiths")), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_donors").ToInt32(), before);
}

}  // namespace
}  // namespace donors::contact::testing
