// The contact classes on a SQL Server database (the test run's PostgreSQL server behind the
// provider): ranked loading in the SQL Server dialect, the stored contact columns through the
// database's procedures, writes, mirrored relationships and group aggregates.
#include <gtest/gtest.h>

#include "com/enum.h"
#include "com/error.h"
#include "contact/ContactManage.h"
#include "contact/Groups.h"
#include "contact/Relationships.h"
#include "donors/DonorManage.h"
#include "fixture_pg.h"

namespace donors::contact::testing {
namespace {

class ContactPgTest : public ContactFixture {
 protected:
  // The base SetUp comes first because it makes the app and the folder that OpenServerDocument
  // takes. The 1 is stored as the provider's document type, where OpenJet stores 0.
  void SetUp() override {
    ContactFixture::SetUp();
    UseDocument(OpenServerDocument(*app, dir, "Contacts"), 1);
  }

  // Keeps the order of the list, so comparing the result checks the ranking as well as the
  // contents.
  std::vector<std::int32_t> Ids(const Variant& list) {
    std::vector<std::int32_t> out;
    com::ForEach(list, [&](const Variant& r) { out.push_back(com::Get(r, "id").ToInt32()); });
    return out;
  }
  // Made when the test object is constructed, which is before SetUp has set the application; use
  // it in test bodies, not in other member initialisers.
  com::ComPtr<ContactManage> manage = com::MakeObject<ContactManage>();
};

TEST_F(ContactPgTest, RankedLoadingAndTheStoredColumns) {
  const std::int32_t donor = InsertDonor();
  const std::int32_t work = InsertAddress(donor, "Work");
  // State 18 is a new database's Illinois.
  const std::int32_t winter =
      InsertAddress(donor, "Winter", "Seasonal, address1, address2, city, FKstate, zip|1, '12 Elm', 'Apt 4', 'Springfield', 18, '62704'");
  const std::int32_t mail = InsertAddress(donor, "Mail");
  // Points the donor's mailing address at Winter and its second address at Mail, leaving Work with
  // no rank.
  Sql("UPDATE donor_donors SET FKMailing = " + std::to_string(winter) + ", FKAddress2 = " + std::to_string(mail) +
      " WHERE id = " + std::to_string(donor));
  // Inserted as work, winter, mail, but expected as winter, mail, work: the mailing address, the
  // second address, then the rest. Sorting by id alone would put work first.
  EXPECT_EQ(Ids(manage->GetAddresses(Variant(donor))), (std::vector<std::int32_t>{winter, mail, work}));
  const std::int32_t p = InsertPhone(donor, "Cell", "555");
  Sql("UPDATE donor_donors SET FKPhone = " + std::to_string(p) + " WHERE id = " + std::to_string(donor));
  // The donor is loaded after the statements that set its address and phone keys, so d comes from
  // the finished row.
  Variant d = com::MakeObject<donors::DonorManage>()->GetDonor(donor, com::Missing());
  manage->UpdateDonorContactInformation(Variant(donor), d, Variant(true), com::Missing(), com::Missing());
  // Seven columns are added into one text, so a NULL in one of them would make the whole sum NULL
  // and show as "<null>". The closing bar therefore shows that dpbc is an empty string and not
  // NULL. State 18 appears as IL, and the two street lines are joined by a carriage return and
  // line feed.
  EXPECT_EQ(Column("SELECT address + '|' + citystate + '|' + addressName + '|' + state + '|' + phone + '|' + "
                   "addressName2 + '|' + dpbc FROM donor_donors WHERE id = " + std::to_string(donor)),
            std::vector<std::string>{"12 Elm\r\nApt 4|Springfield, IL 62704|Winter|IL|555|Mail|"});
  // The part after << runs just when the check fails, so front() isn't called on an empty list.
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

// The SQL Server form of the carry-over: an update from a join with the event's gifts.
TEST_F(ContactPgTest, TheEventLinkReachesEveryGiftOfTheEvent) {
  ExpectTheEventLinkReachesOnlyTheEventsGifts(InsertDonor());
}

TEST_F(ContactPgTest, AfterAnImportOnlyTheImportedDonorsAreRefreshed) {
  // The blanks and the lower case in ' imported ' are deliberate test data: the donor must still
  // count as imported. The map's values are SQL expressions, which is why texts carry their own
  // quotes and GETDATE() has none.
  const std::int32_t fresh = InsertDonor({{"lastAction", "' imported '"}, {"dateLastAction", "GETDATE()"}});
  const std::int32_t edited = InsertDonor({{"lastAction", "'Edited'"}, {"dateLastAction", "GETDATE()"}});
  // Both donors get a phone and point at it, so the last action is what sets them apart.
  for (std::int32_t d : {fresh, edited}) {
    const std::int32_t p = InsertPhone(d, "Cell", "555");
    Sql("UPDATE donor_donors SET FKPhone = " + std::to_string(p) + " WHERE id = " + std::to_string(d));
  }
  manage->UpdateDonorsContactInformation(Variant(true), com::Missing(), com::Missing(), com::Missing(), com::Missing(),
                                         com::Missing());
  // The edited donor's phone column stays NULL, shown as "-", although it has a phone record to
  // copy from.
  EXPECT_EQ(Column("SELECT COALESCE(phone, '-') FROM donor_donors ORDER BY id"), (std::vector<std::string>{"555", "-"}));
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

TEST_F(ContactPgTest, WritesRelationshipsAndGroups) {
  const std::int32_t ann = InsertDonor({{"display", "'Ann'"}}), bob = InsertDonor({{"display", "'Bob'"}});
  auto a = com::MakeObject<Address>();
  // The apostrophe checks that a quote in the text gets through the INSERT; an unescaped one would
  // end the SQL string early.
  a->donorId = ann, a->displayName = "O'Neil", a->seasonal = true;
  const std::int32_t id = manage->InsertAddress(Variant(a));
  EXPECT_GT(id, 0);
  EXPECT_TRUE(Scalar("SELECT Seasonal FROM donor_contactInfo_addresses WHERE id = " + std::to_string(id)).ToBool());
  // Role ids are looked up by name, so the test doesn't depend on the order in which a new
  // database numbers them.
  const std::int32_t household = Scalar("SELECT id FROM donor_list_roles WHERE [value] = 'Household'").ToInt32();
  const std::int32_t member = Scalar("SELECT id FROM donor_list_roles WHERE [value] = 'Household Member'").ToInt32();
  auto rels = com::MakeObject<RelationshipManage>();
  auto rel = com::MakeObject<Relationship>();
  // Ann is the member and Bob stands for the household.
  rel->isNew = true, rel->donorId = ann, rel->relDonorId = bob, rel->donorRoleId = member, rel->relDonorRoleId = household;
  EXPECT_TRUE(rels->InsertRelationship(Variant(rel), com::Missing()));
  // Read from Bob's side, the other donor is Ann, so her role comes back as RelDonorRole. The test
  // inserted just Ann's side; this row is the mirror InsertRelationship made.
  EXPECT_EQ(com::Get(com::Call(rels->GetRelationships(bob), "Item", 1), "RelDonorRole").ToString(), "Household Member");
  EXPECT_FALSE(rels->InsertRelationship(Variant(rel), Variant(false)));  // a duplicate
  auto groups = com::MakeObject<GroupManage>();
  Sql("INSERT INTO donor_list_group ([value], [order]) VALUES ('Board', 1)");
  Variant all = groups->GetGroups(com::Missing());
  // Passing the full list puts Ann in every group, here the single group Board, whose name then
  // lands in her aggregate row.
  EXPECT_TRUE(groups->UpdateDonorGroups(all, ann));
  EXPECT_EQ(Scalar("SELECT GroupNameString FROM donor_ext_aggregates WHERE FKDonorId = " + std::to_string(ann)).ToString(),
            "Board");
  // A second group of the same name: the store refuses it as a duplicate.
  auto g = com::MakeObject<Group>();
  g->SetIsNew(true);
  // Differs from the existing 'Board' in case alone and still counts as a duplicate.
  g->name = "board";
  EXPECT_TRUE(groups->InsertGroup(Variant(g), Variant(true), com::Missing()).IsEmpty());
  // Boxes gathers over the whole test, so a count of 1 also shows that the duplicate relationship
  // above raised no box.
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

}  // namespace
}  // namespace donors::contact::testing
