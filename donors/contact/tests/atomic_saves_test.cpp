// Every multi-row write is one transaction: a failure injected at each pass of a save leaves the
// database as it was before the save began, and the failure reaches the caller or its report.
#include <functional>

#include "com/enum.h"
#include "com/error.h"
#include "contact/ContactManage.h"
#include "contact/Groups.h"
#include "contact/Relationships.h"
#include "donors/DonorManage.h"
#include "fixture.h"

namespace donors::contact::testing {
namespace {

// Seeds two donors with roles, groups, an address and one related pair in a Jet database, then
// runs eight saves, each with a fault armed on a chosen statement. For each case the test takes
// State() as the baseline, arms the fault, runs the save, disarms the fault and compares State()
// again. The cases share one database, so each starts from what the one before it left. The save
// lambdas reach the fixture through an AtomicSaveTest&, so the names and helpers they use have to
// be public.
class AtomicSaveTest : public ContactFixture {
 public:
  using ContactFixture::app;
  using ContactFixture::Scalar;
  using ContactFixture::Sql;
  void SetUp() override {
    ContactFixture::SetUp();
    OpenJet();
    ann = InsertDonor({{"display", "'Ann'"}});
    bob = InsertDonor({{"display", "'Bob'"}});
    Sql("INSERT INTO donor_list_roles ([type], [value], [visible]) VALUES (0, 'Friend', -1)");
    // MAX(id) gives the row just inserted only while ids grow and nothing else inserts in between,
    // so each id is read before the next insert into the same table.
    role = Scalar("SELECT MAX(id) FROM donor_list_roles").ToInt32();
    Sql("INSERT INTO donor_list_roles ([type], [value], [visible]) VALUES (0, 'Other', -1)");
    other = Scalar("SELECT MAX(id) FROM donor_list_roles").ToInt32();
    Sql("INSERT INTO donor_list_group ([value], [order], [visible]) VALUES ('Board', 1, -1)");
    board = Scalar("SELECT MAX(id) FROM donor_list_group").ToInt32();
    Sql("INSERT INTO donor_list_group ([value], [order], [visible]) VALUES ('Gala', 2, -1)");
    gala = Scalar("SELECT MAX(id) FROM donor_list_group").ToInt32();
    // Ann's Board membership gives the group delete a row to remove before its own DELETE fails.
    Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (" + std::to_string(ann) + ", " +
        std::to_string(board) + ")");
    home = InsertAddress(ann, "Home", "zip|'62704'");
    // Home is both the primary and the mailing address, so deleting it concerns the donor's own
    // columns as well as the address row.
    Sql("UPDATE donor_donors SET FKPrimary = " + std::to_string(home) + ", FKMailing = " + std::to_string(home) +
        " WHERE id = " + std::to_string(ann));
    auto rel = com::MakeObject<Relationship>();
    rel->isNew = true, rel->donorId = ann, rel->relDonorId = bob, rel->donorRoleId = role, rel->relDonorRoleId = role;
    relationships->InsertRelationship(Variant(rel), com::Missing());
    // The id is read after the insert because the save writes it back into rel.
    pair = rel->id;
  }
  // Everything these saves touch, as text.
  std::string State() {
    std::string out;
    // Jet's & treats Null as empty text, so a row with empty columns still yields a line. With id
    // 7, donors 3 and 4 and notes x, the first query gives 7:3:4:x. The fixed order keeps two
    // snapshots comparable as plain strings.
    for (const char* q :
         {"SELECT id & ':' & FKDonorId & ':' & FKRelatedToId & ':' & Notes FROM donor_donor_relationships ORDER BY id",
          "SELECT FKdonorId & ':' & FKGroupId FROM donor_donorgroups ORDER BY id",
          "SELECT id & ':' & [value] FROM donor_list_group ORDER BY id",
          "SELECT id & ':' & [name] FROM donor_contactInfo_addresses ORDER BY id",
          "SELECT id & ':' & FKPrimary & ':' & FKMailing & ':' & addressName FROM donor_donors ORDER BY id",
          "SELECT id & ':' & [value] FROM donor_list_roles ORDER BY id"})
      for (const auto& row : Column(q)) out += row + "\n";
    return out;
  }
  Variant Donor(std::int32_t id) { return com::MakeObject<donors::DonorManage>()->GetDonor(id, com::Missing()); }

  // These are built with the fixture, before SetUp calls OpenJet.
  com::ComPtr<RelationshipManage> relationships = com::MakeObject<RelationshipManage>();
  com::ComPtr<GroupManage> groups = com::MakeObject<GroupManage>();
  com::ComPtr<ContactManage> contacts = com::MakeObject<ContactManage>();
  com::ComPtr<AttributeManage> roles = com::MakeObject<AttributeManage>();
  // A member rather than a local of the test, so that a save can replace it after changing the
  // data on purpose.
  std::string baseline;
  std::int32_t other = 0;
  std::int32_t ann = 0, bob = 0, role = 0, board = 0, gala = 0, home = 0, pair = 0;
};

TEST_F(AtomicSaveTest, AFailureAtAnyPassLeavesNothingHalfWritten) {
  struct Case {
    const char* name;
    const char* failOn;
    // Counted from 1 among statements matching failOn: 2 lets the first row's write through and
    // fails the mirror row's, so there is something to roll back.
    int failAt;
    std::function<void(AtomicSaveTest&)> save;
  } cases[] = {
      {"a new pair's mirror row", "INSERT INTO donor_donor_relationships", 2,
       [](AtomicSaveTest& t) {
         auto rel = com::MakeObject<Relationship>();
         rel->isNew = true, rel->donorId = t.bob, rel->relDonorId = t.ann, rel->donorRoleId = t.role;
         rel->relDonorRoleId = t.other, rel->notes = "x";
         t.relationships->InsertRelationship(Variant(rel), com::Missing());
       }},
      {"an update's mirror row", "UPDATE donor_donor_relationships", 2,
       [](AtomicSaveTest& t) {
         Variant loaded = t.relationships->GetRelationship(Variant(t.pair));
         com::Put(loaded, "Notes", "changed");
         t.relationships->UpdateRelationship(loaded);
       }},
      {"a list save's insert after its update", "INSERT INTO donor_donor_relationships", 1,
       [](AtomicSaveTest& t) {
         Variant list = t.relationships->GetRelationships(t.ann);
         // Editing a stored item makes the list save issue an update, which the failing insert of
         // the added item must then undo.
         com::Put(com::Call(list, "Item", 1), "Notes", "edited");
         auto rel = com::MakeObject<Relationship>();
         rel->isNew = true, rel->donorId = t.ann, rel->relDonorId = t.bob, rel->donorRoleId = t.other;
         rel->relDonorRoleId = t.other;
         Variant key(0);
         com::Call(list, "Add", Variant(rel), com::Ref(key));
         t.relationships->UpdateRelationships(list);
       }},
      {"memberships before their aggregates", "donor_ext_aggregates", 1,
       [](AtomicSaveTest& t) {
         Variant all = t.groups->GetGroups(com::Missing());
         t.groups->UpdateDonorGroups(all, t.ann);
       }},
      {"a group's memberships before the group", "DELETE FROM donor_list_group", 1,
       [](AtomicSaveTest& t) { t.groups->DeleteGroup(t.groups->GetGroup(t.board, com::Missing()), com::Missing()); }},
      {"an address delete before the donor's columns", "exec sp_donor_contactInfo_update", 1,
       [](AtomicSaveTest& t) {
         Variant d = t.Donor(t.ann);
         t.contacts->DeleteAddress(com::Call(com::Get(d, "Addresses"), "ItemByKey", t.home), d, Variant(true));
       }},
      {"the mailing link before the donor's columns", "exec sp_donor_contactInfo_update", 1,
       [](AtomicSaveTest& t) {
         // Starting from 0 makes a link left behind visible; with FKMailing still at home, it
         // could look the same as the baseline.
         t.Sql("UPDATE donor_donors SET FKMailing = 0 WHERE id = " + std::to_string(t.ann));
         // Retaken because the change above is setup, not part of the save, and must survive the
         // rollback.
         t.baseline = t.State();
         t.contacts->UpdateDonorMailingAddressById(Variant(t.ann), com::Missing(), com::Missing());
       }},
      {"a role's relationships before the role", "DELETE FROM donor_list_roles", 1,
       [](AtomicSaveTest& t) {
         // The answer is queued before DeleteRole runs, so that its prompt does not stop the
         // delete short of the fault.
         t.app->shell->promptAnswers = {6};
         t.roles->DeleteRole(t.roles->GetRole(t.role, com::Missing()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    baseline = State();
    app->document->failOn = c.failOn;
    app->document->failAt = c.failAt;
    app->document->seen = 0;
    // Reports pile up across cases, so only growth past this count belongs to the current save.
    const std::size_t reportsBefore = app->shell->errors.size();
    bool raised = false;
    try {
      c.save(*this);
    } catch (const com::ComError& e) {
      raised = true;
      // Checking the text keeps an unrelated ComError from passing as the armed fault.
      EXPECT_NE(e.description().find("injected"), std::string::npos) << e.description();
    }
    // Disarmed before State() runs again, so the comparison's own queries cannot trip it.
    app->document->failOn.clear();
    // Equality also catches a save that goes on issuing matching statements after the failure.
    EXPECT_EQ(app->document->seen, c.failAt) << "the fault was not reached";
    EXPECT_TRUE(raised || app->shell->errors.size() > reportsBefore) << "the failure was neither raised nor told";
    EXPECT_EQ(State(), baseline);
  }
}

}  // namespace
}  // namespace donors::contact::testing
