// The zones tree, the allowed-task tables over the security models and roles, stored rights
// for roles and custom users, and the rights check's own rules, on a Jet file.
#include <functional>
#include <limits>
#include <tuple>

#include "com/enum.h"
#include "rights_cases.h"
#include "testing/slot_order.h"

namespace benivo::sectest {
namespace {

class RightsTest : public RightsFixture {};
BV_RIGHTS_TESTS(RightsTest)

TEST_F(RightsTest, NobodyCurrentMeansNoRights) {
  for (const char* name : {"donors/edit", "mailings/send", "quorvane://donor/fulledit-donor"})
    EXPECT_FALSE(security->GetIsAllowed(name)) << name;
  EXPECT_TRUE(security->GetIsAllowed(""));
  EXPECT_THROW(security->RefreshAllowedTasks(), com::ComError);
  EXPECT_EQ(app->shell->reports.back().message, "Cannot refresh allowed tasks if you're not signed in");
}

TEST_F(RightsTest, ZonesKeepTheirOrderKeysAndFirstDeclaration) {
  auto zones = com::MakeObject<Zones>();
  auto a = zones->Add(com::Variant("A"), com::Variant("a"), com::Variant(20));
  auto b = zones->Add(com::Variant("B"), com::Variant("b"), com::Missing());
  auto c = zones->Add(com::Variant("C"), com::Variant("c"), com::Variant(10));
  auto again = zones->Add(com::Variant("Other name"), com::Variant("A"), com::Variant(1));
  EXPECT_EQ(again.get(), a.get());
  EXPECT_EQ(a->Name(), "A");
  EXPECT_EQ(a->Order(), "1000020");
  EXPECT_EQ(b->Order(), "9000001");
  EXPECT_EQ(c->Order(), "1000010");
  EXPECT_EQ(zones->Add(com::Variant("D"), com::Variant("d"), com::Variant(0))->Order(), "9000003");
  zones->Sort(com::Variant("Order"));
  com::Variant sorted = zones->SortedItems();
  std::vector<std::string> keys;
  for (const auto& item : com::Items(sorted)) keys.push_back(com::Get(item, "Key").ToDisplayString());
  EXPECT_EQ(keys, (std::vector<std::string>{"c", "a", "b", "d"}));
  EXPECT_EQ(com::Get(zones->Item(1), "Key").ToDisplayString(), "a");
  // the collection's not-found (5) and out-of-range (9) errors
  for (const auto& [what, call, number] : std::vector<std::tuple<const char*, std::function<void()>, std::int32_t>>{
           {"unknown key", [&] { zones->ItemByKey(com::Variant("zz")); }, 5},
           {"past the end", [&] { zones->Item(9); }, 9},
           {"position 0", [&] { zones->Item(0); }, 9},
           {"unknown operation", [&] { a->Operations()->ItemByKey(com::Variant("zz")); }, 5}}) {
    try {
      call();
      ADD_FAILURE() << what;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), number) << what;
    }
  }

  auto tasks = com::MakeObject<ZoneTasks>();
  auto task = tasks->Add("Donor", "FullEdit-Donor");
  EXPECT_EQ(task->Key(), "donor/fulledit-donor");
  EXPECT_EQ(tasks->Add("donor", "fulledit-donor").get(), task.get());
}

// An order left out, Empty or 0 is no order (after the ordered ones, in the order of adding); a
// number or a text that reads as one is ordered; Null is no number and fails, adding nothing.
// Zones and their operations read it alike, also when called by name without it.
TEST_F(RightsTest, AnOmittedOrZeroOrderIsUnorderedAndANullOneFails) {
  const struct {
    const char* what;
    com::Variant order;
    const char* stored;  // nullptr: fails with 94
  } cases[] = {
      {"omitted", com::Missing(), "9000001"}, {"Empty", com::Variant(), "9000001"},
      {"0", com::Variant(0), "9000001"},      {"5", com::Variant(5), "1000005"},
      {"text 7", com::Variant("7"), "1000007"}, {"Null", com::Variant::Null(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto zones = com::MakeObject<Zones>();
    auto first = zones->Add(com::Variant("First"), com::Variant("first"), com::Missing());
    auto ops = first->Operations();
    ops->Add(com::Variant("First"), com::Variant("first"), com::Missing(), com::Missing(), com::Missing());
    const std::function<std::string()> adds[] = {
        [&] { return zones->Add(com::Variant("Z"), com::Variant("z"), c.order)->Order(); },
        [&] { return ops->Add(com::Variant("Z"), com::Variant("z"), com::Missing(), com::Missing(), c.order)->Order(); },
    };
    for (const auto& add : adds) {
      if (c.stored) {
        EXPECT_EQ(add(), c.stored);
        continue;
      }
      try {
        add();
        ADD_FAILURE() << "added";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 94);
      }
    }
    EXPECT_EQ(zones->Count(), c.stored ? 2 : 1);
    EXPECT_EQ(ops->Count(), c.stored ? 2 : 1);
  }
  auto zones = com::MakeObject<Zones>();
  com::Call(zones, "Add", "First", "first");
  EXPECT_EQ(com::Get(com::Call(zones, "Add", "Z", "z"), "Order").ToString(), "9000001");

  // An operation's default role and read-only flag convert the same way: Empty is 0 and False,
  // Null fails.
  auto ops = com::MakeObject<ZoneOperations>("z");
  auto plain = ops->Add(com::Variant("Plain"), com::Variant("plain"), com::Variant(), com::Variant(), com::Missing());
  EXPECT_EQ(plain->DefaultRole(), roleNone);
  EXPECT_FALSE(plain->ReadOnly());
  for (const auto& [role, fixed] : {std::pair{com::Variant::Null(), com::Missing()}, {com::Variant(2), com::Variant::Null()}}) {
    try {
      ops->Add(com::Variant("Null"), com::Variant("null"), role, fixed, com::Missing());
      ADD_FAILURE() << "added";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 94);
    }
  }
  EXPECT_EQ(ops->Count(), 1);
}

// Late binders see the tree's members in these slots and no others; the collections answer
// their enumerator by the name NewEnum, and for-each walks them in the order of adding.
TEST_F(RightsTest, TheTreesMembersInTheirSlots) {
  auto zones = com::MakeObject<Zones>();
  auto zone = zones->Add(com::Variant("Donors"), com::Variant("donors"), com::Variant(10));
  auto ops = zone->Operations();
  auto op = ops->Add(com::Variant("Edit"), com::Variant("edit"), com::Missing(), com::Missing(), com::Missing());
  auto tasks = op->Tasks();
  auto task = tasks->Add("donor", "fulledit-donor");
  const std::pair<com::ComPtr<com::Object>, std::string> cases[] = {
      {zones, "Add Count Item ItemByKey NewEnum SortedItems Sort"},
      {zone, "Key Name Order Operations"},
      {ops, "Add Count Item ItemByKey NewEnum ZoneKey SortedItems Sort"},
      {op, "Key Name Order DefaultRole Tasks ZoneKey ReadOnly IsAllowedForRole AllowForRole AddDependency Dependencies"},
      {tasks, "Add Count Item ItemByKey NewEnum"},
      {task, "Key Name Module"},
  };
  for (const auto& [object, order] : cases) testing_support::ExpectOnlyMembers(object->Table(), order);
  zones->Add(com::Variant("Mailings"), com::Variant("mailings"), com::Missing());
  for (com::Object* collection : {static_cast<com::Object*>(zones.get()), static_cast<com::Object*>(ops.get()),
                                  static_cast<com::Object*>(tasks.get())}) {
    EXPECT_EQ(com::DispIdOf(collection, "NewEnum"), com::DISPID_NEWENUM) << collection->Table().ClassName();
    EXPECT_EQ(com::DispIdOf(collection, "ItemByKey"), com::DISPID_VALUE) << collection->Table().ClassName();
  }
  std::vector<std::string> keys;
  com::ForEach(com::Variant(com::ComPtr<com::IDispatch>(zones)),
               [&](const com::Variant& z) { keys.push_back(com::Get(z, "Key").ToDisplayString()); });
  EXPECT_EQ(keys, (std::vector<std::string>{"donors", "mailings"}));
}

// The stored order is a Long: the largest order that fits is kept, a larger one overflows and
// adds nothing.
TEST_F(RightsTest, AnOrderPastTheLongOverflows) {
  auto zones = com::MakeObject<Zones>();
  const std::int32_t largest = std::numeric_limits<std::int32_t>::max() - 1000000;
  EXPECT_EQ(zones->Add(com::Variant("A"), com::Variant("a"), com::Variant(largest))->Order(), "2147483647");
  try {
    zones->Add(com::Variant("B"), com::Variant("b"), com::Variant(largest + 1));
    ADD_FAILURE() << "an order past the Long was stored";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 6);
  }
  EXPECT_EQ(zones->Count(), 1);
  auto ops = zones->Lookup("a")->Operations();
  EXPECT_THROW(ops->Add(com::Variant("X"), com::Variant("x"), com::Missing(), com::Missing(), com::Variant(largest + 1)),
               com::ComError);
  EXPECT_EQ(ops->Count(), 0);
}

TEST_F(RightsTest, DependenciesAreTransitiveAndEndOnACycle) {
  auto zones = modSecurityHelper::GetZones();
  auto ops = zones->Add(com::Variant("Z"), com::Variant("z"), com::Missing())->Operations();
  auto x = ops->Add(com::Variant("X"), com::Variant("x"), com::Missing(), com::Missing(), com::Missing());
  auto y = ops->Add(com::Variant("Y"), com::Variant("y"), com::Missing(), com::Missing(), com::Missing());
  auto w = ops->Add(com::Variant("W"), com::Variant("w"), com::Missing(), com::Missing(), com::Missing());
  x->AddDependency(com::Variant("Z"), com::Variant("Y"));
  y->AddDependency(com::Variant("z"), com::Variant("w"));
  w->AddDependency(com::Variant("z"), com::Variant("x"));  // back to the start
  auto deps = x->Dependencies();
  ASSERT_EQ(deps->Count(), 2u);
  EXPECT_EQ(std::string(*deps->KeyOf(1)), "z/y");
  EXPECT_EQ(std::string(*deps->KeyOf(2)), "z/w");
  try {
    x->AddDependency(com::Variant("z"), com::Variant("y"));
    ADD_FAILURE() << "a second identical dependency was accepted";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 457);
  }
  // a refused operation refuses everything on the cycle
  SignInWithRole("usersandroles", 2);
  EXPECT_TRUE(security->GetIsAllowed("z/x"));
  Sql("INSERT INTO INTERNAL_rolemap (mapRoleId, mapZoneKey, mapOperationKey, mapRightId) VALUES (2, 'z', 'w', 0)");
  security->RefreshAllowedTasks();
  EXPECT_FALSE(security->GetIsAllowed("z/x"));
  EXPECT_FALSE(security->GetIsAllowed("z/y"));
}

// Each dependency is followed at once by its own ones, before the next dependency of the same
// operation; one reached twice is listed where it was first reached.
TEST_F(RightsTest, DependenciesListEachOneFollowedByItsOwn) {
  auto zones = modSecurityHelper::GetZones();
  auto ops = zones->Add(com::Variant("Z"), com::Variant("z"), com::Missing())->Operations();
  auto op = [&](const char* key) {
    return ops->Add(com::Variant(key), com::Variant(key), com::Missing(), com::Missing(), com::Missing());
  };
  auto a = op("a"), b = op("b"), c = op("c"), d = op("d"), e = op("e");
  a->AddDependency(com::Variant("z"), com::Variant("b"));
  a->AddDependency(com::Variant("z"), com::Variant("c"));
  b->AddDependency(com::Variant("z"), com::Variant("d"));
  d->AddDependency(com::Variant("z"), com::Variant("e"));
  c->AddDependency(com::Variant("z"), com::Variant("d"));
  auto deps = a->Dependencies();
  std::vector<std::string> keys;
  for (std::size_t i = 1; i <= deps->Count(); ++i) keys.push_back(std::string(*deps->KeyOf(i)));
  EXPECT_EQ(keys, (std::vector<std::string>{"z/b", "z/d", "z/e", "z/c"}));
}

// A dependency on an operation nobody declared fails the build only where it has to be read:
// an operation refused by its own rule is not looked at for its dependencies.
TEST_F(RightsTest, AnUndeclaredDependencyMattersOnlyForOperationsNotRefusedYet) {
  auto ops = modSecurityHelper::GetZones()->Add(com::Variant("Z"), com::Variant("z"), com::Missing())->Operations();
  auto admin = ops->Add(com::Variant("Admin"), com::Variant("admin"), com::Variant(4), com::Missing(), com::Missing());
  auto plain = ops->Add(com::Variant("Plain"), com::Variant("plain"), com::Missing(), com::Missing(), com::Missing());
  admin->AddDependency(com::Variant("z"), com::Variant("missing"));
  SignInWithRole("usersandroles", 2);
  EXPECT_FALSE(security->GetIsAllowed("z/admin"));
  EXPECT_TRUE(security->GetIsAllowed("z/plain"));

  plain->AddDependency(com::Variant("z"), com::Variant("missing"));
  EXPECT_THROW(security->RefreshAllowedTasks(), com::ComError);
  // the session keeps its previous table
  EXPECT_FALSE(security->GetIsAllowed("z/admin"));
  EXPECT_TRUE(security->GetIsAllowed("z/plain"));
}

// A table follows dependencies only when asked with true; an id that is given names the user
// whose refusals are read, even when it is Empty (user 0), and only a missing one is the
// current user.
TEST_F(RightsTest, ATableFollowsDependenciesOnlyWhenAskedAndReadsTheUserItIsGiven) {
  auto ops = modSecurityHelper::GetZones()->Add(com::Variant("Z"), com::Variant("z"), com::Missing())->Operations();
  ops->Add(com::Variant("Admin"), com::Variant("admin"), com::Variant(4), com::Missing(), com::Missing());
  auto plain = ops->Add(com::Variant("Plain"), com::Variant("plain"), com::Missing(), com::Missing(), com::Missing());
  ops->Add(com::Variant("Other"), com::Variant("other"), com::Missing(), com::Missing(), com::Missing());
  plain->AddDependency(com::Variant("z"), com::Variant("admin"));
  SignInWithRole("usersandroles", -1);
  Sql("INSERT INTO INTERNAL_usermap (mapUserId, mapZoneKey, mapOperationKey) VALUES (0, 'z', 'other')");
  const struct {
    const char* what;
    std::int32_t role;
    com::Variant userId, enforce;
    std::set<std::string> refused;
  } cases[] = {
      {"role, flag missing", 2, com::Missing(), com::Missing(), {"operation/z-admin"}},
      {"role, flag false", 2, com::Missing(), com::Variant(false), {"operation/z-admin"}},
      {"role, flag Empty", 2, com::Missing(), com::Variant(), {"operation/z-admin"}},
      {"role, flag true", 2, com::Missing(), com::Variant(true), {"operation/z-admin", "operation/z-plain"}},
      {"custom, current user", -1, com::Missing(), com::Variant(true), {}},
      {"custom, Empty id", -1, com::Variant(), com::Variant(true), {"operation/z-other"}},
      {"custom, id 0", -1, com::Variant(0), com::Variant(false), {"operation/z-other"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto table = modSecurityHelper::BuildAllowedTasks(securityUsersAndRoles, c.role, c.userId, c.enforce);
    std::set<std::string> refused;
    for (const char* key : {"operation/z-admin", "operation/z-plain", "operation/z-other"})
      if (table->Exists(key)) refused.insert(key);
    EXPECT_EQ(refused, c.refused);
  }
  EXPECT_THROW(modSecurityHelper::BuildAllowedTasks(securityUsersAndRoles, -1, com::Variant::Null(), com::Missing()),
               com::ComError);
}

// The stored rights are read under every model: a store that cannot answer fails the refresh
// under the users model too, and the session keeps its previous table.
TEST_F(RightsTest, AStoreErrorReadingTheRightsFailsTheRefreshUnderEveryModel) {
  for (const char* model : {"users", "protected"}) {
    SCOPED_TRACE(model);
    SignInWithRole(model, 3);
    Sql("DROP TABLE INTERNAL_rolemap");
    EXPECT_THROW(security->RefreshAllowedTasks(), com::ComError);
    EXPECT_EQ(security->GetIsAllowed("settings/security"), std::string(model) == "protected");
    Sql("CREATE TABLE INTERNAL_rolemap (mapRoleId INTEGER, mapZoneKey TEXT(255), mapOperationKey TEXT(255), "
        "mapRightId INTEGER)");
    security->SignOut();
  }
}

// Backing up and compacting the open file ask only for a signed-in user, under every model and
// role (the pages that offer them are the data-management section's); the database password
// stays the administrator's.
TEST_F(RightsTest, BackupAndCompactionAskOnlyASignedInUser) {
  struct Case { const char* model; std::int32_t role; };
  const Case cases[] = {{"protected", 2}, {"protected", 1}, {"users", 1},
                        {"usersandroles", 2}, {"usersandroles", 3}, {"usersandroles", 4}};
  const std::string archive = (dir / "copy.bbf").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " role " + std::to_string(c.role));
    SignInWithRole(c.model, c.role);
    std::filesystem::remove(archive);
    com::Variant temp, in, out, why;
    EXPECT_TRUE(document->Backup(archive, com::Variant(true), temp, com::Missing()));
    EXPECT_TRUE(std::filesystem::exists(archive));
    // (the host's document refresh after a compaction is not part of this test's host: the
    // sizes tell that the compaction ran)
    document->Compact(com::Variant(false), com::Missing(), com::Missing(), in, out, why, com::Missing());
    EXPECT_FALSE(in.IsEmpty()) << why.ToDisplayString();
    EXPECT_NE(why.ToDisplayString(), "Access denied");
    // the database password stays the administrator's under every model
    EXPECT_EQ(RaisesComError([&] { document->Protected(); }), c.role != 4);
    security->SignOut();
  }
  // Signed out, neither runs.
  std::filesystem::remove(archive);
  com::Variant temp;
  EXPECT_TRUE(RaisesComError([&] { document->Backup(archive, com::Variant(true), temp, com::Missing()); }));
  EXPECT_FALSE(std::filesystem::exists(archive));
}

}  // namespace
}  // namespace benivo::sectest
