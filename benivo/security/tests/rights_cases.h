// The allowed-task tables over the security models and roles, with stored rights for roles
// and custom users, on both engines. Each test file instantiates the cases for its fixture
// (derived from RightsFixture).
#pragma once

#include <set>

#include "com/enum.h"
#include "com/late.h"
#include "procedures/accessors.h"
#include "crypto/password_hash.h"
#include "security/Zones.h"
#include "security/modSecurityHelper.h"
#include "security_host.h"

namespace benivo::sectest {

// What the modules would declare: two donor operations (delete needs edit), an administrator's
// read-only settings section and a general one, and a guest's mailing.
inline void DeclareZones() {
  // The zones are reached by name through the application object, so an application must already
  // be registered when this runs.
  com::Variant zones = com::Get(modQuorvane::GetApplication(), "Security");
  zones = com::Get(zones, "Zones");
  // The key is stored from "Donors" while the checks ask for "donors/edit", so the cases also rely
  // on keys matching without regard to case. The last argument is the zone's order.
  com::Variant donors = com::Call(zones, "Add", std::string("Donors"), std::string("Donors"), 10);
  com::Variant ops = com::Get(donors, "Operations");
  // The number after the key is the lowest role allowed by default. With 2, role 1 is refused
  // "donors/edit" and role 2 gets it; with 3 for deleting, role 2 is refused that as well.
  com::Variant edit = com::Call(ops, "Add", std::string("Add and edit donors"), std::string("edit"), 2);
  com::Call(com::Get(edit, "Tasks"), "Add", std::string("Donor"), std::string("FullEdit-Donor"));
  com::Variant del = com::Call(ops, "Add", std::string("Delete donors"), std::string("delete"), 3);
  com::Call(com::Get(del, "Tasks"), "Add", std::string("donor"), std::string("delete-donor"));
  // Whoever is refused edit loses delete too. Role 2 cannot show this, being below delete's
  // default role 3 anyway; the custom user with a single stored refusal for edit does, as both
  // operations then appear in the refused set.
  com::Call(del, "AddDependency", std::string("donors"), std::string("EDIT"));
  com::Variant settings = com::Call(zones, "Add", std::string("Settings"), std::string("settings"), 20);
  com::Variant sops = com::Get(settings, "Operations");
  // Default role 4 with the read-only flag set: a stored row cannot open this operation to role 2,
  // and custom users are refused it without any row. The final 40 is its order.
  com::Variant sec = com::Call(sops, "Add", std::string("Edit 'Security and Auditing' section"), std::string("security"),
                               4, true, 40);
  com::Call(com::Get(sec, "Tasks"), "Add", std::string("provider"), std::string("settings-security"));
  com::Call(sops, "Add", std::string("Edit general settings"), std::string("general"), 3);
  // This operation is not listed in kOperations, so Refused() never reports it and the expected
  // sets leave it out.
  com::Call(sops, "Add", std::string("Edit 'Importing, Exporting and Data Management' section"), std::string("database"),
            3);
  // No order is given, so this zone sorts after the ordered ones.
  com::Variant mailings = com::Call(zones, "Add", std::string("Mailings"), std::string("mailings"));
  com::Call(com::Get(mailings, "Operations"), "Add", std::string("Send mailings"), std::string("send"), 1);
}

// Refused() asks about these names and no others. An operation added here must also be added to
// the expected set of each case that refuses it, starting with the case of the empty model, which
// lists them all.
inline const std::vector<std::string> kOperations = {"donors/edit", "donors/delete", "settings/security", "settings/general",
                                              "mailings/send"};

// Adds declared zones and a one-call sign-in to the host fixture. A test usually signs in with a
// model and role, compares Refused() with the expected set and signs out before the next case.
class RightsFixture : public SecurityTest {
 protected:
  void SetUp() override {
    SecurityTest::SetUp();
    // The loader hands each fired key to its listener, so the zones must be declared for this one
    // key only.
    loader->listener = [](const std::string& key) {
      if (key == "security-zones-load") DeclareZones();
    };
    // The base setup already fired this event, but before the listener was in place; only this
    // second firing declares the zones.
    modSecurityHelper::FireSecurityZonesLoad();
  }

  // Signs in a new user of `role` under `model`.
  void SignInWithRole(const std::string& model, std::int32_t role) {
    // The name differs for each pair of model and role because AddUserRow reads the new id back by
    // name. Signing in twice with the same pair in one test would leave two rows under one name.
    const std::string name = "Role " + std::to_string(role) + " in " + (model.empty() ? "none" : model);
    userId = AddUserRow({name, role, true, crypto::HashPassword("pw")});
    // The model is stored before signing in, since the cases read the resulting rights straight
    // afterwards without a refresh. A failed assertion below leaves only this helper; the calling
    // test goes on.
    SetModel(model);
    ASSERT_TRUE(SignInAs(name, com::Variant(std::string("pw"))));
  }

  // Collects the operations the current session may not use. A set compares without regard to
  // order, and an empty one means that everything in kOperations is allowed.
  std::set<std::string> Refused() {
    std::set<std::string> refused;
    for (const auto& op : kOperations)
      if (!security->GetIsAllowed(op)) refused.insert(op);
    return refused;
  }

  // The id of the user added last, needed by tests that store rows for that very user in
  // INTERNAL_usermap.
  std::int32_t userId = 0;
};

}  // namespace benivo::sectest

// A macro, because TEST_F needs the fixture's type name and the same bodies must run on each
// engine. Comments inside have to use the block form: the lines are joined before comments are
// removed, so a line comment would swallow the rest of the macro.
#define BV_RIGHTS_TESTS(Fixture) \
TEST_F(Fixture, RefusalsForEachModelAndRole) { \
  struct Case { \
    const char* model; \
    std::int32_t role; \
    std::set<std::string> refused; \
  }; \
  const std::vector<Case> cases = { \
      {"usersandroles", 1, {"donors/edit", "donors/delete", "settings/security", "settings/general"}}, \
      {"usersandroles", 2, {"donors/delete", "settings/security", "settings/general"}}, \
      {"usersandroles", 3, {"settings/security"}}, \
      {"usersandroles", 4, {}}, \
      {"usersandroles", -1, {"settings/security"}}, \
      {"users", 1, {"settings/security"}}, \
      {"users", 3, {"settings/security"}}, \
      {"users", 4, {}}, \
      /* the protection model answers every zone/operation pair with yes; its pages are guarded */ \
      {"protected", 2, {}}, \
      {"", 4, {"donors/edit", "donors/delete", "settings/security", "settings/general", "mailings/send"}}, \
  }; \
  for (const auto& c : cases) { \
    SCOPED_TRACE(std::string(c.model) + " role " + std::to_string(c.role)); \
    SignInWithRole(c.model, c.role); \
    EXPECT_EQ(Refused(), c.refused); \
    security->SignOut(); \
  } \
} \
 \
TEST_F(Fixture, StoredRowsOfRolesAndCustomUsers) { \
  Sql("INSERT INTO INTERNAL_rolemap (mapRoleId, mapZoneKey, mapOperationKey, mapRightId) VALUES (2, 'donors', 'edit', 0)"); \
  /* a row for a read-only operation changes nothing */ \
  Sql("INSERT INTO INTERNAL_rolemap (mapRoleId, mapZoneKey, mapOperationKey, mapRightId) VALUES (2, 'settings', " \
      "'security', 1)"); \
  Sql("INSERT INTO INTERNAL_rolemap (mapRoleId, mapZoneKey, mapOperationKey, mapRightId) VALUES (2, 'settings', " \
      "'general', 1)"); \
  SignInWithRole("usersandroles", 2); \
  EXPECT_EQ(Refused(), (std::set<std::string>{"donors/edit", "donors/delete", "settings/security"})); \
  EXPECT_FALSE(security->GetIsAllowed("DONORS/Edit")); \
  EXPECT_FALSE(security->GetIsAllowed("  donors/edit ")); /* blanks around a name do not slip past a refusal */ \
  EXPECT_FALSE(security->GetIsAllowed("quorvane://donor/fulledit-donor?id=5&x=1")); \
  EXPECT_FALSE(security->GetIsAllowed("quorvane://Donor/FullEdit-Donor")); \
  EXPECT_TRUE(security->GetIsAllowed("quorvane://donor/search-donors")); \
  EXPECT_TRUE(security->GetIsAllowed("   ")); \
  EXPECT_TRUE(security->GetIsAllowed("no such/operation")); \
  security->SignOut(); \
 \
  SignInWithRole("usersandroles", -1); \
  Sql("INSERT INTO INTERNAL_usermap (mapUserId, mapZoneKey, mapOperationKey) VALUES (" + std::to_string(userId) + \
      ", 'donors', 'edit')"); \
  security->RefreshAllowedTasks(); \
  EXPECT_EQ(Refused(), (std::set<std::string>{"donors/edit", "donors/delete", "settings/security"})); \
} \
 \
TEST_F(Fixture, RightsOfARoleWrittenByAnAdministratorOnly) { \
  SignInWithRole("usersandroles", 4); \
  auto edit = modSecurityHelper::GetZones()->Lookup("donors")->Operations()->Lookup("edit"); \
  edit->AllowForRole(2, false); \
  edit->AllowForRole(2, true); \
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_rolemap WHERE mapRoleId = 2").ToInt32(), 1); \
  EXPECT_EQ(Scalar("SELECT mapRightId FROM INTERNAL_rolemap WHERE mapRoleId = 2 AND mapZoneKey = 'donors' AND " \
                   "mapOperationKey = 'edit'").ToInt32(), \
            1); \
  edit->AllowForRole(1, true); \
  auto del = modSecurityHelper::GetZones()->Lookup("donors")->Operations()->Lookup("delete"); \
  EXPECT_FALSE(del->IsAllowedForRole(2, 0, com::Missing())); \
  EXPECT_TRUE(del->IsAllowedForRole(3, 0, com::Missing())); \
  EXPECT_TRUE(del->IsAllowedForRole(0, 0, com::Missing())); \
  EXPECT_TRUE(edit->IsAllowedForRole(1, 0, com::Missing()));  /* its stored row */ \
  security->SignOut(); \
 \
  SignInWithRole("usersandroles", 3); \
  EXPECT_TRUE(RaisesComError([&] { edit->AllowForRole(2, false); })); \
  EXPECT_EQ(app->shell->reports.back().message, "Access denied"); \
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_rolemap WHERE mapRoleId = 2").ToInt32(), 1); \
}
