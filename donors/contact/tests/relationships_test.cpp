// Relationships as mirrored pairs, their roles and the donor groups on a Jet file: mirroring,
// duplicates, updates that leave a lost mirror lost, deletion of one pair and of all a donor's
// rows, the role list with its guarded delete, the group list, memberships and aggregates, and
// saves that write nothing twice.
#include <functional>

#include "com/enum.h"
#include "com/error.h"
#include "contact/Groups.h"
#include "contact/Relationships.h"
#include "fixture.h"
#include "testing/member_names.h"

namespace donors::contact::testing {
namespace {

class RelationshipTest : public ContactFixture {
 protected:
  void SetUp() override {
    ContactFixture::SetUp();
    OpenJet();
    ann = InsertDonor({{"display", "'Ann'"}});
    acme = InsertDonor({{"display", "'Acme'"}, {"profile", "1"}});
    Sql("INSERT INTO donor_list_roles ([type], [value], [order], [visible]) VALUES (1, 'Employee', 10, -1)");
    employee = Scalar("SELECT MAX(id) FROM donor_list_roles").ToInt32();
    Sql("INSERT INTO donor_list_roles ([type], [value], [order], [visible]) VALUES (1, 'Employer', 11, -1)");
    employer = Scalar("SELECT MAX(id) FROM donor_list_roles").ToInt32();
  }
  com::ComPtr<Relationship> New(std::int32_t d, std::int32_t r, std::int32_t dr, std::int32_t rr, const std::string& notes = "") {
    auto rel = com::MakeObject<Relationship>();
    rel->isNew = true, rel->donorId = d, rel->relDonorId = r, rel->donorRoleId = dr, rel->relDonorRoleId = rr, rel->notes = notes;
    return rel;
  }
  std::vector<std::string> Rows() {
    return Column("SELECT FKDonorId & ',' & FKRelatedToId & ',' & DonorRoleId & ',' & DonorRelatedToRoleId & ',' & "
                  "Notes FROM donor_donor_relationships ORDER BY FKDonorId, id");
  }
  std::string Row(std::int32_t d, std::int32_t r, std::int32_t a, std::int32_t b, const std::string& n) {
    return std::to_string(d) + "," + std::to_string(r) + "," + std::to_string(a) + "," + std::to_string(b) + "," + n;
  }
  com::ComPtr<RelationshipManage> manage = com::MakeObject<RelationshipManage>();
  std::int32_t ann = 0, acme = 0, employee = 0, employer = 0;
};

TEST_F(RelationshipTest, AnInsertStoresTheMirroredPairAndEachSideReadsTheOther) {
  auto rel = New(ann, acme, employee, employer, " Ann's since 2020 ");
  EXPECT_TRUE(manage->InsertRelationship(Variant(rel), com::Missing()));
  EXPECT_EQ(Rows(), (std::vector<std::string>{Row(ann, acme, employee, employer, "Ann's since 2020"),
                                              Row(acme, ann, employer, employee, "Ann's since 2020")}));
  EXPECT_FALSE(rel->isNew);  // stored: a second save does not insert it again
  EXPECT_GT(rel->id, 0);
  Variant mine = manage->GetRelationships(ann), theirs = manage->GetRelationships(acme);
  Variant first = com::Call(mine, "Item", 1);
  EXPECT_EQ(com::Get(first, "RelDonorRole").ToString(), "Employer");
  EXPECT_EQ(com::Get(first, "RelDonorName").ToString(), "Acme");
  EXPECT_EQ(com::Get(first, "RelDonorType").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Call(theirs, "Item", 1), "RelDonorRole").ToString(), "Employee");
  // The same four ids, or the mirror direction, are a duplicate.
  EXPECT_FALSE(manage->InsertRelationship(Variant(New(ann, acme, employee, employer)), Variant(false)));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(manage->InsertRelationship(Variant(New(acme, ann, employer, employee)), com::Missing()));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Duplicate Relationship: This relationship already exists"});
  // A related donor marked deleted leaves the list; the row itself still loads.
  Sql("UPDATE donor_donors SET deleted = -1 WHERE id = " + std::to_string(acme));
  EXPECT_EQ(com::Get(manage->GetRelationships(ann), "Count").ToInt32(), 0);
  EXPECT_EQ(com::Get(manage->GetRelationship(Variant(rel->id)), "RelDonorId").ToInt32(), acme);
  EXPECT_EQ(com::Get(manage->GetRelationship(Variant(99999)), "id").ToInt32(), 0);
}

TEST_F(RelationshipTest, AnUpdateRewritesBothRowsAndLeavesALostMirrorLost) {
  auto rel = New(ann, acme, employee, employer, "old");
  manage->InsertRelationship(Variant(rel), com::Missing());
  Variant loaded = manage->GetRelationship(Variant(rel->id));
  com::Put(loaded, "Notes", "new");
  com::Put(loaded, "RelDonorId", ann);  // an update never moves a relationship to other donors
  EXPECT_TRUE(manage->UpdateRelationship(loaded));
  EXPECT_EQ(Rows(), (std::vector<std::string>{Row(ann, acme, employee, employer, "new"),
                                              Row(acme, ann, employer, employee, "new")}));
  // The mirror is lost; the next update rewrites the row it has and adds none.
  Sql("DELETE FROM donor_donor_relationships WHERE FKDonorId = " + std::to_string(acme));
  com::Put(loaded, "Notes", "again");
  EXPECT_TRUE(manage->UpdateRelationship(loaded));
  EXPECT_EQ(Rows(), std::vector<std::string>{Row(ann, acme, employee, employer, "again")});
  // Roles that another relationship of the same donors has: a duplicate.
  manage->InsertRelationship(Variant(New(ann, acme, employer, employee)), com::Missing());
  com::Put(loaded, "DonorRoleId", employer);
  com::Put(loaded, "RelDonorRoleId", employee);
  EXPECT_FALSE(manage->UpdateRelationship(loaded));
  // An update keeps the flags as they were; one whose row is gone writes nothing and succeeds.
  EXPECT_TRUE(com::Get(loaded, "IsDirty").ToBool());
  const auto before = Rows();
  com::Put(loaded, "id", 99999);
  EXPECT_TRUE(manage->UpdateRelationship(loaded));
  EXPECT_EQ(Rows(), before);
}

// A row whose role is gone stays in the donor's list as a blank relationship under its row id,
// as loading it by id answers.
TEST_F(RelationshipTest, ARowWhoseRoleIsGoneListsAsABlankRelationship) {
  auto rel = New(ann, acme, employee, employer);
  manage->InsertRelationship(Variant(rel), com::Missing());
  const std::int32_t row = rel->id;
  Sql("DELETE FROM donor_list_roles WHERE id = " + std::to_string(employer));
  Variant list = manage->GetRelationships(ann);
  ASSERT_EQ(com::Get(list, "Count").ToInt32(), 1);
  Variant blank = com::Call(list, "ItemByKey", std::to_string(row));
  EXPECT_EQ(com::Get(blank, "id").ToInt32(), 0);
  EXPECT_EQ(com::Get(blank, "RelDonorId").ToInt32(), 0);
  EXPECT_FALSE(com::Get(blank, "IsNew").ToBool());
  EXPECT_EQ(com::Get(manage->GetRelationship(Variant(row)), "id").ToInt32(), 0);
}

TEST_F(RelationshipTest, DeletingRemovesThePairAndTheDonorsRowsOnEitherSide) {
  auto rel = New(ann, acme, employee, employer);
  manage->InsertRelationship(Variant(rel), com::Missing());
  EXPECT_TRUE(manage->DeleteRelationship(Variant(rel)));
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(manage->DeleteRelationship(Variant(rel)));  // nothing left to remove: still True
  // A donor's own row without its mirror goes too when the donor's relationships are removed.
  const std::int32_t bob = InsertDonor();
  manage->InsertRelationship(Variant(New(ann, bob, employee, employer)), com::Missing());
  manage->InsertRelationship(Variant(New(acme, ann, employer, employee)), com::Missing());
  Sql("DELETE FROM donor_donor_relationships WHERE FKDonorId = " + std::to_string(bob));
  // Without the edit right each relationship another donor holds about Ann is refused with its
  // own box, nothing goes, and the answer is True.
  app->security->allowAll = false;
  app->security->allowed.insert("donors/delete");
  EXPECT_TRUE(manage->DeleteDonorRelationships(Variant(ann)));
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(Boxes(), std::vector<std::string>(1, "Not Authorized To Delete Relationship: Based on your current security "
                                                 "settings, you are not authorized to delete a relationship.  Contact "
                                                 "your database administrator"));
  app->security->allowed.insert("donors/edit");
  EXPECT_TRUE(manage->DeleteDonorRelationships(Variant(ann)));
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_FALSE(manage->DeleteDonorRelationships(Variant(" ")));
  EXPECT_EQ(app->shell->errors.back().code, 1720);
}

TEST_F(RelationshipTest, ARelationshipListIsSavedOnceAndItsDeletionsGo) {
  Variant list = manage->GetRelationships(ann);
  std::vector<std::int32_t> keys;
  for (auto rel : {New(ann, acme, employee, employer), New(ann, InsertDonor(), employee, employer)}) {
    Variant key(0);
    com::Call(list, "Add", Variant(rel), com::Ref(key));
    keys.push_back(key.ToInt32());
  }
  EXPECT_EQ(keys, (std::vector<std::int32_t>{-1, -2}));  // new items take the free negative keys
  EXPECT_TRUE(com::Call(list, "ItemByKey", "-2").IsObject());
  EXPECT_TRUE(manage->UpdateRelationships(list));
  EXPECT_TRUE(manage->UpdateRelationships(list));  // nothing is inserted twice, no duplicate box
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Rows().size(), 4u);
  Variant loaded = manage->GetRelationships(ann);
  com::Call(loaded, "RemoveAll");
  EXPECT_TRUE(manage->UpdateRelationships(loaded));
  EXPECT_TRUE(Rows().empty());
  // The deleted items stay; saving again finds no rows and still succeeds.
  EXPECT_EQ(com::Get(com::Get(loaded, "DeletedItems"), "Count").ToInt32(), 2);
  EXPECT_TRUE(manage->UpdateRelationships(loaded));
  EXPECT_EQ(app->document->forceUpdates, 4);
  // Without the edit right nothing is written.
  app->security->allowAll = false;
  EXPECT_FALSE(manage->InsertRelationship(Variant(New(ann, acme, employee, employer)), com::Missing()));
  EXPECT_EQ(Boxes().back(),
            "Not Authorized To Add Relationship: Based on your current security settings, you are not authorized to "
            "add a relationship.  Contact your database administrator");
  EXPECT_EQ(manage->RoleTypeToText(Variant(3)).ToString(), "Family");
  EXPECT_TRUE(manage->RoleTypeToText(Variant(2)).IsEmpty());
}

TEST_F(RelationshipTest, RolesListByTypeAndADeleteInUseTakesItsRelationships) {
  auto roles = com::MakeObject<AttributeManage>();
  Variant family = roles->GetRoles(com::Missing(), Variant(3));
  std::vector<std::string> names;
  com::ForEach(family, [&](const Variant& r) { names.push_back(com::Get(r, "Name").ToString()); });
  EXPECT_EQ(names, (std::vector<std::string>{"Parents", "Household", "Child", "Partner", "Household Member"}));
  EXPECT_EQ(com::Call(family, "ToString").ToString(), "Parents, Household, Child, Partner, Household Member");
  EXPECT_TRUE(roles->GetNewAttribute(Variant("group")).IsNothing());
  Variant fresh = roles->GetNewAttribute(Variant("Role"));
  EXPECT_TRUE(com::Get(fresh, "Visible").ToBool());
  EXPECT_TRUE(com::Get(fresh, "IsDirty").ToBool());
  // A new role saved with its list takes its id and stays new: saving the list again inserts it
  // again, which its unique name refuses with the error report.
  com::Put(fresh, "Name", " Mentor");
  com::Put(fresh, "roletype", 0);
  Variant key(0);
  com::Call(family, "Add", fresh, com::Ref(key));
  EXPECT_TRUE(roles->UpdateRoles(family));
  EXPECT_EQ(Column("SELECT [value] FROM donor_list_roles WHERE [type] = 0"), std::vector<std::string>{"Mentor"});
  EXPECT_EQ(com::Get(fresh, "id").ToInt32(), Scalar("SELECT id FROM donor_list_roles WHERE [value] = 'Mentor'").ToInt32());
  EXPECT_TRUE(com::Get(fresh, "IsNew").ToBool());
  EXPECT_TRUE(com::Get(fresh, "IsDirty").ToBool());
  EXPECT_TRUE(Reports().empty()) << Reports().front();
  EXPECT_TRUE(roles->UpdateRoles(family));
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].rfind("Error Source::InsertRole::", 0), 0u) << Reports()[0];
  EXPECT_EQ(Column("SELECT [value] FROM donor_list_roles WHERE [type] = 0"), std::vector<std::string>{"Mentor"});
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  // A role in use goes with both rows of every relationship that uses it, without a question.
  manage->InsertRelationship(Variant(New(ann, acme, employee, employer)), com::Missing());
  EXPECT_EQ(Rows().size(), 2u);
  Variant role = roles->GetRole(employee, com::Missing());
  const std::size_t asked = app->shell->prompts.size();
  EXPECT_TRUE(roles->DeleteRole(role));
  EXPECT_EQ(app->shell->prompts.size(), asked);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Scalar("SELECT COUNT(*) FROM donor_list_roles WHERE id = " + std::to_string(employee)).ToInt32() == 0);
}

TEST_F(RelationshipTest, ARoleListSaveAnswersTrueAndEachWriteTellsItsOwnFailure) {
  auto roles = com::MakeObject<AttributeManage>();
  Sql("UPDATE donor_list_roles SET visible = 0 WHERE [value] = 'Child'");
  Variant visible = roles->GetRoles(Variant(true), Variant(3)), all = roles->GetRoles(Variant(false), Variant(3));
  EXPECT_EQ(com::Get(visible, "Count").ToInt32() + 1, com::Get(all, "Count").ToInt32());
  // Visible is True when omitted: the hidden role stays out.
  EXPECT_EQ(com::Get(roles->GetRoles(com::Missing(), Variant(3)), "Count").ToInt32(), com::Get(visible, "Count").ToInt32());
  // The text of the visible roles leaves the hidden one out; an empty list gives empty text.
  EXPECT_EQ(com::Call(all, "ToString").ToString(), "Parents, Household, Partner, Household Member");
  EXPECT_EQ(com::Call(Variant(NewRelationshipRoles()), "ToString").ToString(), "");
  // A second role of the same type and name breaks the unique index: reported, and still the
  // save answers True; a removed role stays among the deleted items after the save.
  Variant twin = roles->GetNewAttribute(Variant("role"));
  com::Put(twin, "Name", "Parents");
  com::Put(twin, "roletype", 3);
  Variant key(0);
  com::Call(all, "Add", twin, com::Ref(key));
  com::Call(all, "Remove", 5);  // Household Member
  EXPECT_TRUE(roles->UpdateRoles(all));
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].rfind("Error Source::InsertRole::", 0), 0u) << Reports()[0];
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_list_roles WHERE [value] = 'Household Member'").ToInt32(), 0);
  EXPECT_EQ(com::Get(com::Get(all, "DeletedItems"), "Count").ToInt32(), 1);
  // Something that is not a role list is told the same way, and the answer stays True.
  EXPECT_TRUE(roles->UpdateRoles(Variant("roles")));
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_EQ(Reports()[1].rfind("Error Source::UpdateRoles::", 0), 0u) << Reports()[1];
  // A role added and removed before it was stored has nothing to delete.
  Variant fresh = roles->GetNewAttribute(Variant("role"));
  Variant freshKey(0);
  com::Call(visible, "Add", fresh, com::Ref(freshKey));
  com::Call(visible, "RemoveByKey", freshKey.ToDisplayString());
  EXPECT_EQ(com::Get(com::Get(visible, "DeletedItems"), "Count").ToInt32(), 0);
  EXPECT_FALSE(com::Call(visible, "Contains", freshKey).ToBool());
  EXPECT_TRUE(com::Call(visible, "ItemByKey", 12345).IsEmpty());
}

// Each keyed list answers its own members in their order: relationships have no Contains and no
// ToString, none of the three names its class, and the enumerator is answered by the name NewEnum
// (and by the enumerator's DISPID, which For Each uses) with no second enumerator beside it.
TEST_F(RelationshipTest, EachKeyedListAnswersItsOwnMembersInOrder) {
  using Names = std::vector<std::string>;
  const Names head{"Add", "Remove", "RemoveByKey", "Item", "ItemByKey", "Count", "NewEnum", "RemoveAll"};
  auto with = [&](Names tail) {
    Names all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  const struct {
    const char* list;
    com::ComPtr<EntityList> made;
    Names members;
  } cases[] = {
      {"Relationships", NewRelationships(), with({"DeletedItems"})},
      {"RelationshipRoles", NewRelationshipRoles(), with({"Contains", "DeletedItems", "ToString"})},
      {"Groups", NewGroups(), with({"Contains", "DeletedItems", "ToString"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(testing_support::MemberNames(*c.made), c.members);
    const Variant list(c.made);
    Variant key(7);
    c.made->Add(Variant(std::string("a")), key);
    EXPECT_TRUE(com::Get(list, "NewEnum").IsObject());
    int seen = 0;
    Variant item;
    std::uint32_t fetched = 0;
    auto forEach = com::EnumeratorOf(list);
    while (forEach->Next(1, &item, &fetched) == com::S_OK && fetched == 1) ++seen;
    EXPECT_EQ(seen, 1);
    // Remove takes a 16-bit position: one outside 1 to Count does nothing, one past 16 bits
    // overflows; the item stays either way.
    for (std::int32_t outside : {0, 2}) com::Call(list, "Remove", outside);
    std::int32_t number = 0;
    try {
      com::Call(list, "Remove", 40000);
    } catch (const com::ComError& e) {
      number = e.number();
    }
    EXPECT_EQ(number, 6);
    EXPECT_EQ(c.made->Count(), 1);
  }
}

TEST_F(RelationshipTest, GroupsMembershipsAndTheirAggregates) {
  auto groups = com::MakeObject<GroupManage>();
  Variant list = groups->GetGroups(com::Missing());
  std::vector<com::ComPtr<Group>> made;
  for (const char* name : {"A", "B", "C"}) {
    auto g = com::MakeObject<Group>();
    g->SetIsNew(true);
    g->name = name, g->visible = std::string(name) != "B";
    Variant key(0);
    com::Call(list, "Add", Variant(g), com::Ref(key));
    made.push_back(g);
  }
  EXPECT_TRUE(groups->UpdateGroups(list, com::Missing(), com::Missing(), com::Missing()));
  EXPECT_EQ(Column("SELECT [value] & ':' & [order] FROM donor_list_group ORDER BY id"),
            (std::vector<std::string>{"A:1", "B:2", "C:3"}));
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  // The list is not reloaded: the groups stay new, without their ids, and saving it again
  // inserts them again, which the unique names refuse.
  EXPECT_TRUE(made[0]->isNew);
  EXPECT_EQ(made[0]->id, 0);
  EXPECT_FALSE(groups->UpdateGroups(list, com::Missing(), com::Missing(), com::Missing()));
  EXPECT_EQ(Reports().size(), 3u);
  EXPECT_EQ(Reports()[0].rfind("Error Source::InsertGroup::", 0), 0u) << Reports()[0];
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_list_group").ToInt32(), 3);
  EXPECT_EQ(com::Call(list, "ToString", com::Missing()).ToString(), "A, C");
  EXPECT_EQ(com::Call(list, "ToString", true).ToString(), "A, B, C");
  for (auto& g : made) g->id = Scalar("SELECT id FROM donor_list_group WHERE [value] = '" + g->name + "'").ToInt32();
  // Memberships: replaced as a whole, aggregates follow.
  Variant mine = groups->GetGroups(com::Missing());
  EXPECT_TRUE(groups->UpdateDonorGroups(mine, ann));
  const std::string ids = "~" + std::to_string(made[0]->id) + "~~" + std::to_string(made[1]->id) + "~~" +
                          std::to_string(made[2]->id) + "~";
  EXPECT_EQ(Column("SELECT FKGroupIdString & '|' & GroupNameString FROM donor_ext_aggregates WHERE FKDonorId = " +
                   std::to_string(ann)),
            std::vector<std::string>{ids + "|A, B, C"});
  const auto lastRow = Scalar("SELECT MAX(id) FROM donor_donorgroups").ToInt32();
  com::Call(mine, "RemoveByKey", std::to_string(made[1]->id));
  EXPECT_TRUE(groups->UpdateDonorGroups(mine, ann));
  // The groups that stay are inserted afresh, after the rows they replace.
  EXPECT_GT(Scalar("SELECT MIN(id) FROM donor_donorgroups").ToInt32(), lastRow);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_donorgroups").ToInt32(), 2);
  EXPECT_EQ(groups->GroupDonorCount(made[1]->id), 0);
  // A rename reaches every member's names; a duplicate name is told and changes nothing.
  made[0]->SetName(Variant("Board"));
  EXPECT_TRUE(groups->UpdateGroup(Variant(made[0]), com::Missing(), com::Missing(), com::Missing()));
  EXPECT_EQ(Scalar("SELECT GroupNameString FROM donor_ext_aggregates WHERE FKDonorId = " + std::to_string(ann)).ToString(),
            "Board, C");
  made[2]->SetName(Variant("Board"));
  EXPECT_FALSE(groups->UpdateGroup(Variant(made[2]), Variant(true), com::Missing(), com::Missing()));
  EXPECT_EQ(Boxes().back(),
            "Duplicate Group: The group name 'Board' already exists and was not updated.\r\nIt may be hidden or have been "
            "added by someone else.");
  EXPECT_FALSE(groups->DeleteDonorGroups(0, com::Missing()));
}

// Only an argument left out stands for "all": an Empty donor is donor 0, who has no groups, and
// an Empty collection of groups is no collection, told as the failure it is without a write.
TEST_F(RelationshipTest, OnlyALeftOutArgumentStandsForEveryGroup) {
  auto groups = com::MakeObject<GroupManage>();
  Sql("INSERT INTO donor_list_group ([value], [order], [visible]) VALUES ('Board', 1, -1)");
  Sql("INSERT INTO donor_list_group ([value], [order], [visible]) VALUES ('Friends', 2, -1)");
  const std::string board = std::to_string(Scalar("SELECT MIN(id) FROM donor_list_group").ToInt32());
  Sql("INSERT INTO donor_donorgroups (FKDonorId, FKGroupId) VALUES (" + std::to_string(ann) + ", " + board + ")");
  const struct {
    const char* what;
    Variant donor;
    std::int32_t count;
  } cases[] = {{"left out", com::Missing(), 2}, {"Empty", Variant(), 0}, {"Ann", Variant(ann), 1}, {"Acme", Variant(acme), 0}};
  for (const auto& c : cases)
    EXPECT_EQ(com::Get(groups->GetGroups(c.donor), "Count").ToInt32(), c.count) << c.what;

  const std::string aggregates = "SELECT GroupNameString FROM donor_ext_aggregates WHERE FKDonorId = " + std::to_string(ann);
  EXPECT_FALSE(groups->UpdateDonorGroupsAggregates(ann, Variant()));
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().back().rfind("Error Source::UpdateDonorGroupsAggregates::", 0), 0u) << Reports().back();
  EXPECT_TRUE(Column(aggregates).empty());
  EXPECT_TRUE(groups->UpdateDonorGroupsAggregates(ann, com::Missing()));
  EXPECT_EQ(Column(aggregates), std::vector<std::string>{"Board"});
}

// A donor's group aggregates: the row is inserted first and updated only where the donor has one
// already, whose other figures stay; an insert refused for another reason is told in the
// database's words and nothing more is written.
TEST_F(RelationshipTest, TheGroupAggregatesAreInsertedFirstAndUpdatedWhereTheRowStands) {
  auto groups = com::MakeObject<GroupManage>();
  Sql("INSERT INTO donor_list_group ([value], [order], [visible]) VALUES ('Board', 1, -1)");
  const std::string board = std::to_string(Scalar("SELECT MAX(id) FROM donor_list_group").ToInt32());
  Sql("INSERT INTO donor_donorgroups (FKDonorId, FKGroupId) VALUES (" + std::to_string(ann) + ", " + board + ")");
  // The statements on the aggregates since `from`, by their first word.
  const auto written = [&](std::size_t from) {
    std::vector<std::string> out;
    const auto& all = app->document->statements;
    for (std::size_t i = from; i < all.size(); ++i)
      if (all[i].find("donor_ext_aggregates") != std::string::npos) out.push_back(all[i].substr(0, all[i].find(' ')));
    return out;
  };
  const auto row = [&](std::int32_t donor) {
    return Column("SELECT FKGroupIdString & '|' & GroupNameString & '|' & TotalDonations FROM donor_ext_aggregates "
                  "WHERE FKDonorId = " + std::to_string(donor));
  };
  std::size_t from = app->document->statements.size();
  EXPECT_TRUE(groups->UpdateDonorGroupsAggregates(ann, com::Missing()));
  EXPECT_EQ(written(from), std::vector<std::string>{"INSERT"});
  EXPECT_EQ(row(ann), std::vector<std::string>{"~" + board + "~|Board|0"});

  Sql("UPDATE donor_ext_aggregates SET TotalDonations = 50 WHERE FKDonorId = " + std::to_string(ann));
  from = app->document->statements.size();
  EXPECT_TRUE(groups->UpdateDonorGroupsAggregates(ann, groups->GetGroups(Variant(acme))));  // no groups
  EXPECT_EQ(written(from), (std::vector<std::string>{"INSERT", "UPDATE"}));
  EXPECT_EQ(row(ann), std::vector<std::string>{"||50"});

  app->document->failOn = "INSERT INTO donor_ext_aggregates";
  from = app->document->statements.size();
  EXPECT_TRUE(groups->UpdateDonorGroupsAggregates(acme, com::Missing()));
  EXPECT_EQ(written(from), std::vector<std::string>{"INSERT"});
  ASSERT_FALSE(app->shell->errors.empty());
  EXPECT_EQ(app->shell->errors.back().message.rfind("An injected failure at: INSERT INTO donor_ext_aggregates", 0), 0u);
  EXPECT_EQ(app->shell->errors.back().code, 1717);
  EXPECT_TRUE(row(acme).empty());
}

// The role writers check no right: without "settings/customize" they insert, update and delete
// roles, and no box is shown.
TEST_F(RelationshipTest, RoleWritersCheckNoRight) {
  auto roles = com::MakeObject<AttributeManage>();
  app->security->allowAll = false;
  const Variant R(roles);
  Variant role = roles->GetNewAttribute(Variant("role"));
  com::Put(role, "Name", "Mentor");
  EXPECT_TRUE(com::Call(R, "InsertRole", role).ToBool());
  const std::int32_t id = com::Get(role, "id").ToInt32();
  ASSERT_GT(id, 0);
  com::Put(role, "Name", "Coach");
  EXPECT_TRUE(com::Call(R, "UpdateRole", role).ToBool());
  EXPECT_EQ(Scalar("SELECT [value] FROM donor_list_roles WHERE id = " + std::to_string(id)).ToString(), "Coach");
  const Variant work = roles->GetRoles(com::Missing(), Variant(1));
  com::Put(com::Call(work, "Item", 1), "Description", "changed");
  EXPECT_TRUE(com::Call(R, "UpdateRoles", work).ToBool());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_list_roles WHERE [description] = 'changed'").ToInt32(), 1);
  EXPECT_TRUE(com::Call(R, "DeleteRole", role).ToBool());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_list_roles WHERE id = " + std::to_string(id)).ToInt32(), 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Reports().empty());
}

// Without their rights the group writers refuse, each with its own box, and write nothing: the
// group list needs "settings/customize", memberships "donors/edit".
TEST_F(RelationshipTest, GroupWritersRefuseWithoutTheirRights) {
  auto groups = com::MakeObject<GroupManage>();
  Sql("INSERT INTO donor_list_group ([value], [order], [visible]) VALUES ('Board', 1, -1)");
  const std::int32_t board = Scalar("SELECT MAX(id) FROM donor_list_group").ToInt32();
  Sql("INSERT INTO donor_donorgroups (FKGroupId, FKDonorId) VALUES (" + std::to_string(board) + ", " +
      std::to_string(ann) + ")");
  const Variant group = groups->GetGroup(board, com::Missing());
  com::Put(group, "Name", "Trustees");
  const Variant fresh = groups->GetNewGroup();
  com::Put(fresh, "Name", "Gala");
  const Variant mine = groups->GetGroups(com::Missing());
  const auto stored = [&] {
    std::vector<std::string> rows = Column("SELECT [value] FROM donor_list_roles ORDER BY id");
    for (const std::string& sql : {std::string("SELECT [value] FROM donor_list_group ORDER BY id"),
                                   std::string("SELECT FKGroupId & ',' & FKDonorId FROM donor_donorgroups")})
      for (std::string& row : Column(sql)) rows.push_back(std::move(row));
    return rows;
  };
  const std::vector<std::string> before = stored();
  app->security->allowAll = false;
  const Variant G(groups), none = com::Missing();
  const std::string listBox = "Change Donor Groups: Based on your current security settings, you are not authorized "
                              "to change the donor groups.";
  const std::string memberBox = "Update Donor: Based on your current security settings, you are not authorized to "
                                "change a donor's groups.";
  const struct {
    const char* member;
    std::function<Variant()> call;
    std::string refused, box;
  } cases[] = {
      {"InsertGroup", [&] { return com::Call(G, "InsertGroup", fresh, none, none); }, "", listBox},
      {"UpdateGroup", [&] { return com::Call(G, "UpdateGroup", group, none, none, none); }, "False", listBox},
      {"DeleteGroup", [&] { return com::Call(G, "DeleteGroup", group, none); }, "False", listBox},
      {"InsertDonorGroup", [&] { return com::Call(G, "InsertDonorGroup", group, ann, none, none); }, "", memberBox},
      {"DeleteDonorGroup", [&] { return com::Call(G, "DeleteDonorGroup", group, ann, none); }, "False", memberBox},
      {"DeleteDonorGroups", [&] { return com::Call(G, "DeleteDonorGroups", ann, none); }, "False", memberBox},
      {"UpdateDonorGroups", [&] { return com::Call(G, "UpdateDonorGroups", Variant(NewGroups()), ann); }, "False",
       memberBox},
  };
  const std::size_t ran = app->document->statements.size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    const std::size_t boxes = Boxes().size();
    EXPECT_EQ(c.call().ToString(), c.refused);
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back(), "Not Authorized To " + c.box + "  Contact your database administrator");
  }
  EXPECT_EQ(app->document->statements.size(), ran);
  app->security->allowAll = true;
  EXPECT_EQ(stored(), before);
}

// The id text holds every group; the names only whole ones that keep the text below 256
// characters, so a name that does not fit is skipped and a later, shorter one still follows.
TEST(GroupAggregateTexts, WholeNamesWithinTheColumnsWidth) {
  auto groupsOf = [](const std::vector<std::string>& names) {
    auto list = NewGroups();
    for (std::size_t i = 0; i < names.size(); ++i) {
      auto g = com::MakeObject<Group>();
      g->id = static_cast<std::int32_t>(i + 1), g->name = names[i];
      Variant key(g->id);
      list->Add(Variant(g), key);
    }
    return Variant(list);
  };
  std::vector<std::string> thirty;
  std::string eleven;
  for (int i = 1; i <= 30; ++i) {
    thirty.push_back(std::string(20, static_cast<char>('a' + i % 26)));
    if (i <= 11) eleven += (i > 1 ? ", " : "") + thirty.back();
  }
  const auto [ids, names] = GroupManage::AggregateTexts(groupsOf(thirty));
  EXPECT_EQ(ids.substr(0, 6), "~1~~2~");
  EXPECT_EQ(ids.size(), 9 * 3u + 21 * 4u);  // all thirty ids
  EXPECT_EQ(names, eleven);                 // eleven whole names, 240 characters
  const struct {
    std::vector<std::string> names;
    std::string text;
  } cases[] = {
      {{std::string(250, 'L'), "Short", "Tiny"}, std::string(250, 'L')},
      {{std::string(240, 'L'), std::string(20, 'M'), "Tiny"}, std::string(240, 'L') + ", Tiny"},
      {{std::string(256, 'L'), "Short"}, ", Short"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.size());
    EXPECT_EQ(GroupManage::AggregateTexts(groupsOf(c.names)).second, c.text);
  }
}

// The group text: the shown names joined by ", ", hidden ones only when asked, blanks trimmed
// from the whole text; an empty name keeps its place between the separators.
TEST(GroupText, ShownNamesJoinedInOrder) {
  const struct {
    std::vector<std::pair<std::string, bool>> groups;  // name, visible
    bool showHidden;
    std::string text;
  } cases[] = {
      {{{"A", true}, {"B", false}, {"C", true}}, false, "A, C"},
      {{{"A", true}, {"B", false}, {"C", true}}, true, "A, B, C"},
      {{{"B", false}}, false, ""},
      {{}, true, ""},
      {{{"", true}, {"B", true}}, false, ", B"},
      {{{"A", true}, {"", true}, {"C", true}}, false, "A, , C"},
      {{{" A", true}, {"C ", true}}, false, "A, C"},
  };
  for (const auto& c : cases) {
    auto list = NewGroups();
    std::int32_t id = 0;
    for (const auto& [name, visible] : c.groups) {
      auto g = com::MakeObject<Group>();
      g->id = ++id, g->name = name, g->visible = visible;
      Variant key(g->id);
      list->Add(Variant(g), key);
    }
    SCOPED_TRACE(c.text);
    EXPECT_EQ(com::Call(Variant(list), "ToString", c.showHidden).ToString(), c.text);
  }
}

}  // namespace
}  // namespace donors::contact::testing
