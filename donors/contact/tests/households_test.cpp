// Finding households on a Jet file: donors who share a last name and a first address line and
// postcode (case and blanks aside) and belong to no household are offered together; making the
// household stores one household donor and links each member in the family roles, in one
// transaction; refusals tell the user and write nothing.
#include "com/late.h"
#include "contact/Households.h"
#include "fixture.h"

namespace donors::contact::testing {
namespace {

// The donor manager as far as a household is made through it: a new donor with the members the
// finder sets, stored by UpdateDonor as a row of donor_donors (the donor save itself is the
// donors' own tests' business).
class NewDonor : public com::Object {
 public:
  std::int32_t id = 0, profile = 0;
  std::string lName, display;
  std::int32_t GetId() const { return id; }
  void SetId(std::int32_t v) { id = v; }
  std::int32_t GetProfile() const { return profile; }
  void SetProfile(std::int32_t v) { profile = v; }
  std::string GetLName() const { return lName; }
  void SetLName(const std::string& v) { lName = v; }
  std::string GetDisplay() const { return display; }
  void SetDisplay(const std::string& v) { display = v; }
  const com::DispatchTable& Table() const override {
    using D = NewDonor;
    static const auto t = com::DispatchTable::Build<D>("Donor")
                              .Property("id", &D::GetId, &D::SetId)
                              .Property("Profile", &D::GetProfile, &D::SetProfile)
                              .Property("LName", &D::GetLName, &D::SetLName)
                              .Property("Display", &D::GetDisplay, &D::SetDisplay)
                              .Done();
    return t;
  }
};
class StoringDonorManage : public com::Object {
 public:
  ContactFixture* fixture = nullptr;
  Variant GetNewDonor() { return Variant(com::MakeObject<NewDonor>()); }
  bool UpdateDonor(const Variant& donor, const Variant&, const Variant&, const Variant&);
  const com::DispatchTable& Table() const override {
    using M = StoringDonorManage;
    static const auto t = com::DispatchTable::Build<M>("DonorManage")
                              .Method("GetNewDonor", &M::GetNewDonor)
                              .Method("UpdateDonor", &M::UpdateDonor)
                              .Done();
    return t;
  }
};

class HouseholdTest : public ContactFixture {
 protected:
  void SetUp() override {
    ContactFixture::SetUp();
    OpenJet();
    StartCodes();
    manage->fixture = this;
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
    return InsertDonor({{"display", "'" + display + "'"}, {"lName", "'" + last + "'"}, {"address1", "'" + line + "'"},
                        {"city", "'Berlin'"}, {"zip", "'" + zip + "'"}, {"profile", "0"}, {"deleted", deleted}});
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
  com::ComPtr<StoringDonorManage> manage = com::MakeObject<StoringDonorManage>();
  friend class StoringDonorManage;
  std::int32_t ann = 0, bob = 0, gone = 0;
};

bool StoringDonorManage::UpdateDonor(const Variant& donor, const Variant&, const Variant&, const Variant&) {
  auto* d = dynamic_cast<NewDonor*>(donor.RawDispatch());
  d->id = static_cast<HouseholdTest*>(fixture)->InsertDonor(
      {{"display", "'" + d->display + "'"}, {"lName", "'" + d->lName + "'"}, {"profile", std::to_string(d->profile)}});
  return true;
}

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
