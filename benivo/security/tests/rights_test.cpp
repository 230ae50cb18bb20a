// The zones tree, the allowed-task tables over the security models and roles, stored rights
// for roles and custom users, and the rights check's own rules.
#include <set>

#include "com/enum.h"
#include "com/late.h"
#include "procedures/accessors.h"
#include "crypto/password_hash.h"
#include "security/Zones.h"
#include "security/modSecurityHelper.h"
#include "security_host.h"

namespace benivo::sectest {
namespace {

// What the modules would declare: two donor operations (delete needs edit), an administrator's
// read-only settings section and a general one, and a guest's mailing.
void DeclareZones() {
  com::Variant zones = com::Get(modQuorvane::GetApplication(), "Security");
  zones = com::Get(zones, "Zones");
  com::Variant donors = com::Call(zones, "Add", std::string("Donors"), std::string("Donors"), 10);
  com::Variant ops = com::Get(donors, "Operations");
  com::Variant edit = com::Call(ops, "Add", std::string("Add and edit donors"), std::string("edit"), 2);
  com::Call(com::Get(edit, "Tasks"), "Add", std::string("Donor"), std::string("FullEdit-Donor"));
  com::Variant del = com::Call(ops, "Add", std::string("Delete donors"), std::string("delete"), 3);
  com::Call(com::Get(del, "Tasks"), "Add", std::string("donor"), std::string("delete-donor"));
  com::Call(del, "AddDependency", std::string("donors"), std::string("EDIT"));
  com::Variant settings = com::Call(zones, "Add", std::string("Settings"), std::string("settings"), 20);
  com::Variant sops = com::Get(settings, "Operations");
  com::Variant sec = com::Call(sops, "Add", std::string("Edit 'Security and Auditing' section"), std::string("security"),
                               4, true, 40);
  com::Call(com::Get(sec, "Tasks"), "Add", std::string("provider"), std::string("settings-security"));
  com::Call(sops, "Add", std::string("Edit general settings"), std::string("general"), 3);
  com::Variant mailings = com::Call(zones, "Add", std::string("Mailings"), std::string("mailings"));
  com::Call(com::Get(mailings, "Operations"), "Add", std::string("Send mailings"), std::string("send"), 1);
}

const std::vector<std::string> kOperations = {"donors/edit", "donors/delete", "settings/security", "settings/general",
                                              "mailings/send"};

class RightsTest : public SecurityTest {
 protected:
  void SetUp() override {
    SecurityTest::SetUp();
    loader->listener = [](const std::string& key) {
      if (key == "security-zones-load") DeclareZones();
    };
    modSecurityHelper::FireSecurityZonesLoad();
  }

  // Signs in a new user of `role` under `model`.
  void SignInWithRole(const std::string& model, std::int32_t role) {
    const std::string name = "Role " + std::to_string(role) + " in " + (model.empty() ? "none" : model);
    userId = AddUserRow({name, role, true, crypto::HashPassword("pw")});
    SetModel(model);
    ASSERT_TRUE(SignInAs(name, com::Variant(std::string("pw"))));
  }

  std::set<std::string> Refused() {
    std::set<std::string> refused;
    for (const auto& op : kOperations)
      if (!security->GetIsAllowed(op)) refused.insert(op);
    return refused;
  }

  std::int32_t userId = 0;
};

TEST_F(RightsTest, RefusalsForEachModelAndRole) {
  struct Case {
    const char* model;
    std::int32_t role;
    std::set<std::string> refused;
  };
  const std::vector<Case> cases = {
      {"usersandroles", 1, {"donors/edit", "donors/delete", "settings/security", "settings/general"}},
      {"usersandroles", 2, {"donors/delete", "settings/security", "settings/general"}},
      {"usersandroles", 3, {"settings/security"}},
      {"usersandroles", 4, {}},
      {"usersandroles", -1, {"settings/security"}},
      {"users", 1, {"settings/security"}},
      {"users", 3, {"settings/security"}},
      {"users", 4, {}},
      // the protection model answers every zone/operation pair with yes; its pages are guarded
      {"protected", 2, {}},
      {"", 4, {"donors/edit", "donors/delete", "settings/security", "settings/general", "mailings/send"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " role " + std::to_string(c.role));
    SignInWithRole(c.model, c.role);
    EXPECT_EQ(Refused(), c.refused);
    security->SignOut();
  }
}

TEST_F(RightsTest, StoredRowsOfRolesAndCustomUsers) {
  Sql("INSERT INTO INTERNAL_rolemap (mapRoleId, mapZoneKey, mapOperationKey, mapRightId) VALUES (2, 'donors', 'edit', 0)");
  // a row for a read-only operation changes nothing
  Sql("INSERT INTO INTERNAL_rolemap (mapRoleId, mapZoneKey, mapOperationKey, mapRightId) VALUES (2, 'settings', "
      "'security', 1)");
  Sql("INSERT INTO INTERNAL_rolemap (mapRoleId, mapZoneKey, mapOperationKey, mapRightId) VALUES (2, 'settings', "
      "'general', 1)");
  SignInWithRole("usersandroles", 2);
  EXPECT_EQ(Refused(), (std::set<std::string>{"donors/edit", "donors/delete", "settings/security"}));
  EXPECT_FALSE(security->GetIsAllowed("DONORS/Edit"));
  EXPECT_FALSE(security->GetIsAllowed("quorvane://donor/fulledit-donor?id=5&x=1"));
  EXPECT_FALSE(security->GetIsAllowed("quorvane://Donor/FullEdit-Donor"));
  EXPECT_TRUE(security->GetIsAllowed("quorvane://donor/search-donors"));
  EXPECT_TRUE(security->GetIsAllowed("   "));
  EXPECT_TRUE(security->GetIsAllowed("no such/operation"));
  security->SignOut();

  SignInWithRole("usersandroles", -1);
  Sql("INSERT INTO INTERNAL_usermap (mapUserId, mapZoneKey, mapOperationKey) VALUES (" + std::to_string(userId) +
      ", 'donors', 'edit')");
  security->RefreshAllowedTasks();
  EXPECT_EQ(Refused(), (std::set<std::string>{"donors/edit", "donors/delete", "settings/security"}));
}

TEST_F(RightsTest, RightsOfARoleWrittenByAnAdministratorOnly) {
  SignInWithRole("usersandroles", 4);
  auto edit = modSecurityHelper::GetZones()->Lookup("donors")->Operations()->Lookup("edit");
  edit->AllowForRole(2, false);
  edit->AllowForRole(2, true);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_rolemap WHERE mapRoleId = 2").ToInt32(), 1);
  EXPECT_EQ(Scalar("SELECT mapRightId FROM INTERNAL_rolemap WHERE mapRoleId = 2 AND mapZoneKey = 'donors' AND "
                   "mapOperationKey = 'edit'").ToInt32(),
            1);
  edit->AllowForRole(1, true);
  auto del = modSecurityHelper::GetZones()->Lookup("donors")->Operations()->Lookup("delete");
  EXPECT_FALSE(del->IsAllowedForRole(2, 0, com::Missing()));
  EXPECT_TRUE(del->IsAllowedForRole(3, 0, com::Missing()));
  EXPECT_TRUE(del->IsAllowedForRole(0, 0, com::Missing()));
  EXPECT_TRUE(edit->IsAllowedForRole(1, 0, com::Missing()));  // its stored row
  security->SignOut();

  SignInWithRole("usersandroles", 3);
  EXPECT_THROW(edit->AllowForRole(2, false), com::ComError);
  EXPECT_EQ(app->shell->reports.back().message, "Access denied");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_rolemap WHERE mapRoleId = 2").ToInt32(), 1);
}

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
  EXPECT_THROW(zones->ItemByKey(com::Variant("zz")), com::ComError);
  EXPECT_THROW(zones->Item(9), com::ComError);

  auto tasks = com::MakeObject<ZoneTasks>();
  auto task = tasks->Add("Donor", "FullEdit-Donor");
  EXPECT_EQ(task->Key(), "donor/fulledit-donor");
  EXPECT_EQ(tasks->Add("donor", "fulledit-donor").get(), task.get());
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

}  // namespace
}  // namespace benivo::sectest
