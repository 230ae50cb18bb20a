// User accounts and their administration, on both engines: renames, activation, roles,
// passwords, custom refusals, the security model change, adding and deleting users, e-mail
// settings. Every refused change leaves the database as it was. Each test file instantiates
// the cases for its fixture (derived from UsersFixture).
#pragma once

#include <unistd.h>

#include "com/late.h"
#include "crypto/password_hash.h"
#include "datastore/RecordLock.h"
#include "security/MailAccount.h"
#include "security/modSecurityHelper.h"
#include "security_host.h"

namespace benivo::sectest {

// Puts two accounts with known roles and passwords beside Ada, the user with id 1 whom the cases
// find already there, and gives them short ways to sign in, fetch a user and compare database
// states. A case signs in through SignIn, acts through security and the User objects, and then
// reads the tables with Scalar or Rows, so what the objects say and what was stored are checked
// apart. The class names no engine itself: a derived fixture can choose one, as SqlUsers does by
// overriding OnServer().
class UsersFixture : public SecurityTest {
 protected:
  // Runs before each case, while nobody is signed in, so the accounts are there when the session
  // starts. The cases count on this mix: Ada has no password, Bea may administer and Cal may not.
  // Another account added here changes their results, such as the user count of 3 expected after
  // the refused additions, and a second active user with role 4 would let
  // TheLastActiveAdministratorStays take Bea's role away at once.
  void SetUp() override {
    // GoogleTest calls just the overriding SetUp, so the base's has to be called by hand. It goes
    // first because AddUserRow and the members the cases work with belong to SecurityTest, and the
    // two rows need its database in place.
    SecurityTest::SetUp();
    // The values are name, role, active flag and stored password. The row holds the hash, while
    // the cases pass "pw-bea" itself when they sign in or change the password. Role 4 is what lets
    // Bea rename, deactivate and add others under "usersandroles". Bea is the one active user who
    // counts as an administrator, so going down to role 3 or becoming inactive is refused until
    // Cal has been given role 4 too.
    bea = AddUserRow({"Bea", 4, true, crypto::HashPassword("pw-bea")});
    // Role 2 is too little to administer others: signed in under "usersandroles", Cal gets "Access
    // denied" for taking role 4 or for touching another account, yet may still change the name Cal
    // to Cally. It is also the role that SetSecurityModel gives to users without one. The cases
    // that test this therefore set roleId to 0 first and then look for 2; if they started from 2,
    // the check would pass with nothing done.
    cal = AddUserRow({"Cal", 2, true, crypto::HashPassword("pw-cal")});
  }

  // Signs a user in under the security model given by its stored name. The names go with the
  // numbers GetSecurityModel returns: "protected" is 1, "users" is 2 and "usersandroles" is 4.
  // Call it while nobody is signed in, since a second sign-in raises an error, and write the rows
  // the session should start with before it, such as a roleId set to 0. ASSERT_TRUE needs a
  // function returning void, and when it fails it leaves this helper but not the calling case,
  // which goes on with its next line and the failure recorded.
  void SignIn(const std::string& model, const std::string& name, const std::string& password) {
    // Comes before the sign-in so that the session starts under the model the case asks for. A
    // case that changes the model later goes through security->SetSecurityModel instead, because
    // the rights it asks for, its result codes and the steps it has already stored when it stops
    // are what is being tested there.
    SetModel(model);
    // The password goes in as typed, not hashed, wrapped in a string Variant. SignInAs tells a
    // refusal by returning false, as the case of the unwritable Jet file shows, so a wrong name or
    // password is reported here, ahead of the errors it would cause further on.
    ASSERT_TRUE(SignInAs(name, com::Variant(password)));
  }

  // Looks the user up in the session's collection on each call, so the cases use it after SignIn.
  // The collection hands out one object per user: AddingAndDeletingUsers expects the pointer from
  // FromId to equal the one AddUser returned, so a change made through one pointer is seen through
  // the other. To check that a user is gone, the cases call Find, which gives null. The case about
  // rows written by another program asks security->ReadUsers() instead.
  com::ComPtr<User> U(std::int32_t id) { return security->GetUsers()->FromId(id); }

  // Every row of the users, their "assigned to" entries, the stored rights and the model.
  std::string Snapshot() {
    // Turns that state into one text, so that two calls can be compared with EXPECT_EQ. Take the
    // first one after the sign-in and after whatever the case itself writes, or those writes count
    // as differences. In LeavingProtectionKeepsTheStepsBeforeItsEnd, for example, the blank
    // password is answered with 5 but has already moved Cal from role 0 to 2. The snapshot is
    // taken after that call, and so shows that the next one, with differing passwords, writes
    // nothing.
    std::string out;
    // The first two queries return several rows and sort them, since SQL promises no order without
    // ORDER BY and the same rows in another order would read as a change. Users marked deleted are
    // included, and the password and hint columns make a changed password visible too. Of the
    // settings, just the security model is taken, so other rows there, such as those a first
    // sign-in leaves in a server database, do not disturb the comparison. The square brackets let
    // SQL keywords such as default serve as column names.
    for (const char* sql :
         {"SELECT userId, fullName, roleId, active, [password], hint, deleted FROM INTERNAL_users ORDER BY userId",
          "SELECT [value], [visible], [default], FKuserid FROM donor_list_assignedto ORDER BY [value]",
          "SELECT * FROM INTERNAL_usermap", "SELECT * FROM INTERNAL_settings WHERE settingName = 'security'"})
      out += Rows(sql);
    // The four results follow one another without labels, which is enough to test for equality but
    // not to pick out a value; cases that want a single value use Scalar. Compare a snapshot with
    // another one of the same database and not with a fixed text, because stored values differ by
    // engine: RenameRules writes a true [visible] as 1 on the server and as -1 in a Jet file.
    return out;
  }

  // The userId of each added row, filled in by SetUp and used both with U() and in the SQL the
  // cases build. Use these and not fixed numbers; Ada alone is addressed by a literal 1. The
  // starting 0 stands for no user, just as RenameRules gives its 'Front Desk' entry an FKuserid of
  // 0 because it belongs to nobody.
  std::int32_t bea = 0, cal = 0;
};

}  // namespace benivo::sectest

// Defines the cases as TEST_F bodies of Fixture, which has to derive from UsersFixture; used once
// per fixture, inside benivo::sectest, where the names resolve. The body is one logical line: each
// line but the last ends in a backslash, and comments need the block form, because a line comment
// would swallow everything after it. Failures carry the line of the macro's use, so SCOPED_TRACE
// names the table row that failed. A case that sets a caption listener or the mail account source
// clears it again: both outlive the case, and the listener refers to a local counter.
#define BV_USERS_TESTS(Fixture) \
TEST_F(Fixture, RenameRules) { \
  AddUserRow({"Gone", 2, true, ""}); \
  Sql("UPDATE INTERNAL_users SET deleted = 1 WHERE fullName = 'Gone'"); \
  Sql("INSERT INTO donor_list_assignedto ([value], [description], [order], [default], [visible], FKuserid) VALUES " \
      "('Front Desk', '', 99, 0, " + std::string(server ? "1" : "-1") + ", 0)"); \
  SignIn("usersandroles", "Bea", "pw-bea"); \
  struct Case { \
    std::string name; \
    const char* message; \
  }; \
  const std::vector<Case> refused = { \
      {"Cal", "Could not change user name. A user with the same name already exists."}, \
      {" Ada ", "Could not change user name. A user with the same name already exists."}, \
      {"Gone", "Could not change user name. A user with the same name already exists."}, \
      {"Front Desk", "Could not change user name. An 'assigned to' user with the same name already exists."}, \
      {"   ", "User name cannot be empty"}, \
      {std::string(51, 'n'), "User name must be less than 50 characters"}, \
  }; \
  const std::string before = Snapshot(); \
  for (const auto& c : refused) { \
    SCOPED_TRACE(c.name); \
    EXPECT_TRUE(RaisesComError([&] { U(cal)->SetName(c.name); })); \
    EXPECT_EQ(app->shell->reports.back().message, c.message); \
    EXPECT_EQ(U(cal)->Name(), "Cal"); \
  } \
  EXPECT_EQ(Snapshot(), before); \
  int captions = 0; /* every stored rename refreshes the caption */ \
  SetSignedInUserChangedListener([&] { ++captions; }); \
  U(cal)->SetName(std::string(50, 'n')); \
  U(cal)->SetName("Carla O'Neil"); \
  EXPECT_EQ(captions, 2); \
  U(bea)->SetName("Beatrix"); /* the signed-in user: the session's user shows the new name */ \
  EXPECT_EQ(captions, 3); \
  EXPECT_EQ(security->GetCurrentUser()->Name(), "Beatrix"); \
  SetSignedInUserChangedListener(nullptr); \
  EXPECT_EQ(Scalar("SELECT fullName FROM INTERNAL_users WHERE userId = " + std::to_string(cal)).ToDisplayString(), \
            "Carla O'Neil"); \
  EXPECT_EQ(Scalar("SELECT [value] FROM donor_list_assignedto WHERE FKuserid = " + std::to_string(cal)).ToDisplayString(), \
            "Carla O'Neil"); \
} \
 \
TEST_F(Fixture, ActivationAndRoles) { \
  SignIn("usersandroles", "Bea", "pw-bea"); \
  auto ada = U(1); \
  EXPECT_FALSE(ada->CanActivate());  /* no password */ \
  ada->SetActive(0); \
  EXPECT_TRUE(RaisesComError([&] { ada->SetActive(-1); })); \
  EXPECT_EQ(app->shell->reports.back().message, \
            "Cannot activate this user if there is an empty name, no role assigned or no password"); \
  EXPECT_EQ(ada->Active(), 0); \
  U(cal)->SetActive(0); \
  EXPECT_EQ(Scalar("SELECT [visible] FROM donor_list_assignedto WHERE FKuserid = " + std::to_string(cal)).ToBool(), false); \
  U(cal)->SetActive(-1); \
  EXPECT_TRUE(RaisesComError([&] { U(cal)->SetRole(5); })); \
  EXPECT_EQ(app->shell->reports.back().message, "Invalid value specified for Role"); \
  U(cal)->SetRole(-1); \
  EXPECT_EQ(Scalar("SELECT roleId FROM INTERNAL_users WHERE userId = " + std::to_string(cal)).ToInt32(), -1); \
  U(cal)->SetRole(0); \
  EXPECT_FALSE(U(cal)->CanActivate()); \
} \
 \
TEST_F(Fixture, RefusedAdministrationLeavesTheDatabaseUnchanged) { \
  SignIn("usersandroles", "Cal", "pw-cal"); \
  const std::string before = Snapshot(); \
  com::Variant pw("x"), same("x"); \
  const std::vector<std::pair<const char*, std::function<void()>>> attempts = { \
      {"promote oneself", [&] { U(cal)->SetRole(4); }}, \
      {"rename another", [&] { U(bea)->SetName("Boss"); }}, \
      {"deactivate another", [&] { U(bea)->SetActive(0); }}, \
      {"reset a password", [&] { U(1)->ResetPassword(pw, same); }}, \
      {"refuse an operation", [&] { U(1)->AllowCustomOperation("donors", "edit", false); }}, \
      {"add a user", [&] { security->AddUser(com::Variant("Mallory")); }}, \
      {"add a user with a password", [&] { security->AddUserWithPassword(com::Variant("Mallory"), pw, same); }}, \
      {"delete a user", [&] { security->DeleteUser(com::Variant(1)); }}, \
  }; \
  for (const auto& [what, attempt] : attempts) { \
    SCOPED_TRACE(what); \
    EXPECT_TRUE(RaisesComError([&] { attempt(); })); \
    EXPECT_EQ(app->shell->reports.back().message, "Access denied"); \
    EXPECT_EQ(app->shell->reports.back().code, 1717); \
  } \
  EXPECT_EQ(security->SetSecurityModel(1, com::Missing(), com::Missing(), com::Missing()).ToInt32(), 4); \
  /* differing passwords are told before the right is asked */ \
  com::Variant other("y"); \
  EXPECT_TRUE(RaisesComError([&] { security->AddUserWithPassword(com::Variant("Mallory"), pw, other); })); \
  EXPECT_EQ(app->shell->reports.back().message, "The passwords you entered did not match. Please correct them and try again."); \
  EXPECT_EQ(Snapshot(), before); \
  EXPECT_EQ(security->GetUsers()->Count(), 3); \
  /* one's own name may change */ \
  U(cal)->SetName("Cally"); \
} \
 \
TEST_F(Fixture, TheLastActiveAdministratorStays) { \
  SignIn("usersandroles", "Bea", "pw-bea"); \
  const std::string before = Snapshot(); \
  EXPECT_TRUE(RaisesComError([&] { U(bea)->SetRole(3); })); \
  EXPECT_TRUE(RaisesComError([&] { U(bea)->SetActive(0); })); \
  EXPECT_EQ(Snapshot(), before); \
  U(cal)->SetRole(4); \
  U(bea)->SetRole(3); \
  EXPECT_EQ(Scalar("SELECT roleId FROM INTERNAL_users WHERE userId = " + std::to_string(bea)).ToInt32(), 3); \
} \
 \
TEST_F(Fixture, PasswordCodes) { \
  SignIn("usersandroles", "Bea", "pw-bea"); \
  auto v = [](const char* s) { return com::Variant(std::string(s)); }; \
  com::Variant a = v("pw-cal"), b = v("new"), c = v("new"), h = v("the usual"); \
  EXPECT_EQ(U(cal)->ChangePassword(a, b, c, h).ToInt32(), 3);  /* not the current user */ \
  com::Variant wrong = v("PW-BEA"), mismatch = v("other"), empty = v(""), emptyToo = v(""); \
  EXPECT_EQ(U(bea)->ChangePassword(wrong, b, c, h).ToInt32(), 2); \
  com::Variant right = v("pw-bea"); \
  EXPECT_EQ(U(bea)->ChangePassword(right, b, mismatch, h).ToInt32(), 1); \
  EXPECT_EQ(U(bea)->ChangePassword(right, empty, emptyToo, h).ToInt32(), 0);  /* the empty password is one too */ \
  EXPECT_TRUE(crypto::VerifyPassword( \
      "", Scalar("SELECT [password] FROM INTERNAL_users WHERE userId = " + std::to_string(bea)).ToDisplayString())); \
  EXPECT_TRUE(U(bea)->HasPassword().ToBool()); \
  EXPECT_EQ(U(bea)->ChangePassword(right, b, c, h).ToInt32(), 2); \
  EXPECT_EQ(U(bea)->ChangePassword(empty, b, c, h).ToInt32(), 0); \
  EXPECT_EQ(Scalar("SELECT hint FROM INTERNAL_users WHERE userId = " + std::to_string(bea)).ToDisplayString(), "the usual"); \
  EXPECT_EQ(U(cal)->ResetPassword(b, c).ToInt32(), 0); \
  EXPECT_EQ(Scalar("SELECT hint FROM INTERNAL_users WHERE userId = " + std::to_string(cal)).ToDisplayString(), ""); \
  const std::string stored = \
      Scalar("SELECT [password] FROM INTERNAL_users WHERE userId = " + std::to_string(cal)).ToDisplayString(); \
  EXPECT_TRUE(crypto::IsPasswordHash(stored)); \
  EXPECT_EQ(stored.find("new"), std::string::npos); \
  EXPECT_EQ(U(cal)->HasPassword().ToBool(), true); \
  EXPECT_FALSE(U(1)->HasPassword().ToBool()); \
} \
 \
TEST_F(Fixture, CustomRefusalsAreOneLowerCaseRowEach) { \
  SignIn("usersandroles", "Bea", "pw-bea"); \
  U(cal)->AllowCustomOperation("Donors", "EDIT", false); \
  U(cal)->AllowCustomOperation("donors", "edit", false); \
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_usermap").ToInt32(), 1); \
  EXPECT_EQ(Scalar("SELECT mapZoneKey FROM INTERNAL_usermap").ToDisplayString(), "donors"); \
  EXPECT_EQ(Scalar("SELECT mapOperationKey FROM INTERNAL_usermap").ToDisplayString(), "edit"); \
  U(cal)->AllowCustomOperation("DONORS", "Edit", true); \
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_usermap").ToInt32(), 0); \
} \
 \
TEST_F(Fixture, LeavingProtectionKeepsTheStepsBeforeItsEnd) { \
  Sql("UPDATE INTERNAL_users SET roleId = 0 WHERE userId = " + std::to_string(cal)); \
  Sql("UPDATE INTERNAL_users SET active = 0 WHERE userId = " + std::to_string(cal)); \
  SignIn("protected", "Ada", ""); \
  auto v = [](const char* s) { return com::Variant(std::string(s)); }; \
  auto setting = [&] { \
    return Scalar("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'security'").ToDisplayString(); \
  }; \
  const std::string adaBefore = Rows("SELECT roleId, active, [password], hint FROM INTERNAL_users WHERE userId = 1"); \
  /* a blank password ends it, but the users without a role have one already */ \
  EXPECT_EQ(security->SetSecurityModel(2, v("  "), v("  "), v("")).ToInt32(), 5); \
  EXPECT_EQ(Scalar("SELECT roleId FROM INTERNAL_users WHERE userId = " + std::to_string(cal)).ToInt32(), 2); \
  EXPECT_EQ(Rows("SELECT roleId, active, [password], hint FROM INTERNAL_users WHERE userId = 1"), adaBefore); \
  EXPECT_EQ(setting(), "protected"); \
  const std::string before = Snapshot(); \
  EXPECT_EQ(security->SetSecurityModel(2, v("secret"), v("Secret"), v("")).ToInt32(), 1); \
  EXPECT_EQ(Snapshot(), before);  /* differing passwords write nothing more */ \
  /* an invalid model is reported after Ada has her password and role */ \
  EXPECT_TRUE(RaisesComError([&] { security->SetSecurityModel(0, v("secret"), v("secret"), v("")); })); \
  EXPECT_EQ(app->shell->reports.back().message, "The security model enumeration is not valid: 0"); \
  EXPECT_EQ(Scalar("SELECT roleId FROM INTERNAL_users WHERE userId = 1").ToInt32(), 4); \
  EXPECT_TRUE(Scalar("SELECT active FROM INTERNAL_users WHERE userId = 1").ToBool()); \
  EXPECT_TRUE(crypto::VerifyPassword("secret", Scalar("SELECT [password] FROM INTERNAL_users WHERE userId = 1").ToDisplayString())); \
  EXPECT_EQ(setting(), "protected"); \
  EXPECT_EQ(security->GetSecurityModel(), 1); \
  EXPECT_EQ(security->SetSecurityModel(1, com::Missing(), com::Missing(), com::Missing()).ToInt32(), 0); \
 \
  /* a user without a role whom another program added after this sign-in gets one too */ \
  const std::int32_t dee = AddUserRow({"Dee", 0, false, ""}); \
  EXPECT_EQ(security->SetSecurityModel(2, v("secret"), v("secret"), v("a hint")).ToInt32(), 0); \
  EXPECT_EQ(security->GetSecurityModel(), 2); \
  EXPECT_EQ(Scalar("SELECT roleId FROM INTERNAL_users WHERE userId = " + std::to_string(dee)).ToInt32(), 2); \
  EXPECT_EQ(Scalar("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'security'").ToDisplayString(), "users"); \
  EXPECT_EQ(security->GetCurrentUser()->Role(), 4); \
  EXPECT_EQ(Scalar("SELECT roleId FROM INTERNAL_users WHERE userId = 1").ToInt32(), 4); \
  EXPECT_TRUE(Scalar("SELECT active FROM INTERNAL_users WHERE userId = 1").ToBool()); \
  EXPECT_TRUE(crypto::VerifyPassword("secret", Scalar("SELECT [password] FROM INTERNAL_users WHERE userId = 1").ToDisplayString())); \
  EXPECT_EQ(Scalar("SELECT roleId FROM INTERNAL_users WHERE userId = " + std::to_string(cal)).ToInt32(), 2); \
  EXPECT_FALSE(Scalar("SELECT [visible] FROM donor_list_assignedto WHERE FKuserid = " + std::to_string(cal)).ToBool()); \
  EXPECT_TRUE(Scalar("SELECT [visible] FROM donor_list_assignedto WHERE FKuserid = 1").ToBool()); \
 \
  /* back to protection: every user's default entry shows again */ \
  EXPECT_EQ(security->SetSecurityModel(1, com::Missing(), com::Missing(), com::Missing()).ToInt32(), 0); \
  EXPECT_TRUE(Scalar("SELECT [visible] FROM donor_list_assignedto WHERE FKuserid = " + std::to_string(cal)).ToBool()); \
} \
 \
/* An administrator asking for a model that is none: the users without a role keep the role */ \
/* they were given, and nothing else changes. */ \
TEST_F(Fixture, AnInvalidModelKeepsOnlyTheRolesGiven) { \
  Sql("UPDATE INTERNAL_users SET roleId = 0 WHERE userId = " + std::to_string(cal)); \
  SignIn("usersandroles", "Bea", "pw-bea"); \
  EXPECT_TRUE(RaisesComError([&] { security->SetSecurityModel(0, com::Missing(), com::Missing(), com::Missing()); })); \
  EXPECT_EQ(app->shell->reports.back().message, "The security model enumeration is not valid: 0"); \
  EXPECT_EQ(Scalar("SELECT roleId FROM INTERNAL_users WHERE userId = " + std::to_string(cal)).ToInt32(), 2); \
  EXPECT_EQ(Scalar("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'security'").ToDisplayString(), \
            "usersandroles"); \
  EXPECT_EQ(security->GetSecurityModel(), 4); \
} \
 \
TEST_F(Fixture, AddingAndDeletingUsers) { \
  SignIn("usersandroles", "Bea", "pw-bea"); \
  auto v = [](const char* s) { return com::Variant(std::string(s)); }; \
  auto dan = security->AddUser(v("Dan")); \
  EXPECT_EQ(dan->Role(), 2); \
  EXPECT_EQ(security->GetUsers()->FromId(dan->id()).get(), dan.get()); \
  EXPECT_NE(dan->AssignToId(), 0); \
  /* differing passwords: a user error without a code; the call fails unless the page handles */ \
  /* the stop, and then it answers nobody */ \
  for (const bool handled : {false, true}) { \
    SCOPED_TRACE(handled ? "the page handles the stop" : "the page does not handle the stop"); \
    app->shell->pageHandlesStop = handled; \
    com::ComPtr<User> added; \
    EXPECT_EQ(RaisesComError([&] { added = security->AddUserWithPassword(v("Eli"), v("a"), v("b")); }), !handled); \
    EXPECT_FALSE(added); \
    EXPECT_EQ(app->shell->reports.back().message, \
              "The passwords you entered did not match. Please correct them and try again."); \
    EXPECT_EQ(app->shell->reports.back().code, -1); \
    EXPECT_TRUE(Scalar("SELECT userId FROM INTERNAL_users WHERE fullName = 'Eli'").IsEmpty()); \
  } \
  app->shell->pageHandlesStop = false; \
  /* the empty password is a password like any other: stored as its hash, and the user active */ \
  auto fay = security->AddUserWithPassword(v("Fay"), v(""), v("")); \
  EXPECT_EQ(fay->Active(), -1); \
  EXPECT_TRUE(crypto::VerifyPassword( \
      "", Scalar("SELECT [password] FROM INTERNAL_users WHERE userId = " + std::to_string(fay->id())).ToDisplayString())); \
  auto eli = security->AddUserWithPassword(v("Eli"), v("pw-eli"), v("pw-eli")); \
  EXPECT_EQ(eli->Active(), -1); \
  EXPECT_TRUE(crypto::VerifyPassword( \
      "pw-eli", Scalar("SELECT [password] FROM INTERNAL_users WHERE userId = " + std::to_string(eli->id())).ToDisplayString())); \
  EXPECT_TRUE(RaisesComError([&] { security->AddUser(v("eli")); }));  /* the same name */ \
 \
  /* Bea has signed in, Dan never did */ \
  EXPECT_TRUE(RaisesComError([&] { security->DeleteUser(com::Variant(bea)); })); \
  EXPECT_NE(security->GetUsers()->Find(bea), nullptr); \
  security->DeleteUser(com::Variant(dan->id())); \
  EXPECT_EQ(security->GetUsers()->Find(dan->id()), nullptr); \
  EXPECT_TRUE(Scalar("SELECT userId FROM INTERNAL_users WHERE fullName = 'Dan'").IsEmpty()); \
} \
 \
TEST_F(Fixture, EmailSettingsKeepThePasswordProtected) { \
  SignIn("usersandroles", "Bea", "pw-bea"); \
  auto user = U(bea); \
  com::Variant configured(true), type(std::int32_t{2}), smtp("smtp.example.org"), port(std::int32_t{587}), \
      auth(true), login("bea"), password("mail-secret"), ssl(true); \
  user->SetEmailPreferences(configured, type, smtp, port, auth, login, password, ssl); \
  const std::string stored = document->Preferences("mailing", "email-config-password", com::Missing()).ToDisplayString(); \
  EXPECT_EQ(stored.rfind("bvsec1:", 0), 0u); \
  EXPECT_EQ(stored.find("mail-secret"), std::string::npos); \
  com::Variant a, b, c, d, e, f, g, h; \
  user->GetEmailPreferences(a, b, c, d, e, f, g, h); \
  EXPECT_EQ(g.ToDisplayString(), ""); /* never given back: only the mail layer opens it */ \
  EXPECT_EQ(c.ToDisplayString(), "smtp.example.org"); \
  mail::SetStoredAccountSource(security::SignedInMailAccount); \
  EXPECT_EQ(mail::StoredServer().password, "mail-secret"); \
  /* a value an earlier version wrote is read too */ \
  document->SetPreferences("mailing", "email-config-password", com::Missing(), \
                           com::Variant(modSecurityHelper::EncryptText("older", std::to_string(bea)))); \
  EXPECT_EQ(mail::StoredServer().password, "older"); \
  user->GetEmailPreferences(a, b, c, d, e, f, g, h); \
  EXPECT_EQ(g.ToDisplayString(), ""); \
  com::Variant none(""); \
  user->SetEmailPreferences(configured, type, smtp, port, auth, login, none, ssl); \
  EXPECT_EQ(mail::StoredServer().password, "older"); /* given empty for the same server and login: kept */ \
  mail::SetStoredAccountSource({}); \
} \
 \
TEST_F(Fixture, TheMailObjectSendsWithTheSignedInUsersSettings) { \
  SignIn("usersandroles", "Bea", "pw-bea"); \
  auto user = U(bea); \
  com::Variant configured(true), type(std::int32_t{2}), smtp("smtp.example.org"), port(std::int32_t{587}), \
      auth(true), login("bea"), password("mail-secret"), ssl(true); \
  user->SetEmailPreferences(configured, type, smtp, port, auth, login, password, ssl); \
  auto account = security::SignedInMailAccount(); \
  ASSERT_TRUE(account); \
  EXPECT_EQ(account->host, "smtp.example.org"); \
  EXPECT_EQ(account->port, 587); \
  EXPECT_EQ(account->security, mail::Security::StartTls); \
  EXPECT_EQ(account->userName, "bea"); \
  EXPECT_EQ(account->protectedPassword.rfind("bvsec1:", 0), 0u); \
  mail::SetStoredAccountSource(security::SignedInMailAccount); \
  EXPECT_EQ(mail::StoredServer().password, "mail-secret"); \
  mail::SetStoredAccountSource({}); \
  com::Variant tls(std::int32_t{465}), no(false); \
  user->SetEmailPreferences(configured, type, smtp, tls, auth, login, password, ssl); \
  EXPECT_EQ(security::SignedInMailAccount()->security, mail::Security::Tls); \
  user->SetEmailPreferences(configured, type, smtp, port, no, login, password, no); \
  EXPECT_EQ(security::SignedInMailAccount()->security, mail::Security::None); \
  EXPECT_EQ(security::SignedInMailAccount()->protectedPassword, ""); \
  user->SetEmailPreferences(no, type, smtp, port, auth, login, password, ssl); \
  EXPECT_FALSE(security::SignedInMailAccount()); \
} \
 \
/* The hint a password change gives is stored as given, also one that resembles the password. */ \
TEST_F(Fixture, TheHintIsStoredAsGiven) { \
  SignIn("usersandroles", "Bea", "pw-bea"); \
  auto v = [](const std::string& s) { return com::Variant(s); }; \
  const std::pair<const char*, const char*> cases[] = { \
      {"Secret9", "Secret9"}, {"Secret9", "secret9"}, {"Secret8", "it is Secret8!"}, {"Secret7", "my cat's name"}}; \
  std::string current = "pw-bea"; \
  for (const auto& [pw, hint] : cases) { \
    SCOPED_TRACE(hint); \
    com::Variant old = v(current), a = v(pw), b = v(pw), h = v(hint); \
    EXPECT_EQ(U(bea)->ChangePassword(old, a, b, h).ToInt32(), 0); \
    EXPECT_EQ(Scalar("SELECT hint FROM INTERNAL_users WHERE userId = " + std::to_string(bea)).ToDisplayString(), hint); \
    current = pw; \
  } \
} \
 \
TEST_F(Fixture, LeavingProtectionStoresTheHintGiven) { \
  SignIn("protected", "Ada", ""); \
  auto v = [](const char* s) { return com::Variant(std::string(s)); }; \
  EXPECT_EQ(security->SetSecurityModel(2, v("secret"), v("secret"), v("Secret")).ToInt32(), 0); \
  EXPECT_EQ(security->GetSecurityModel(), 2); \
  EXPECT_EQ(Scalar("SELECT hint FROM INTERNAL_users WHERE fullName = 'Ada'").ToDisplayString(), "Secret"); \
} \
 \
/* Users another program adds, renames or deletes are seen as the database has them, through \
   App.Security.Users, without signing out; the session's own user stays one object. A donor \
   held by a user who joined after this sign-in is refused with her name. */ \
TEST_F(Fixture, UsersAreReadFromTheDatabase) { \
  SignIn("usersandroles", "Bea", "pw-bea"); \
  const com::Variant provider{com::ComPtr<com::IDispatch>(security)}; \
  const std::int32_t dee = AddUserRow({"Dee", 2, true, ""}); /* rows the session did not make */ \
  Sql("UPDATE INTERNAL_users SET fullName = 'Carla' WHERE userId = " + std::to_string(cal)); \
  auto name = [&](std::int32_t id) { \
    return com::Get(com::Call(com::Get(provider, "Users"), "FromId", id), "Name").ToDisplayString(); \
  }; \
  EXPECT_EQ(name(dee), "Dee"); \
  EXPECT_EQ(name(cal), "Carla"); \
  EXPECT_EQ(security->ReadUsers()->FromId(bea).get(), security->GetCurrentUser().get()); \
  Sql("INSERT INTO INTERNAL_locks ([key], [record], [user], computername, [process]) VALUES ('donor', 5, " + \
      std::to_string(dee) + ", '" + RecordLock::OwnComputerName() + "', " + std::to_string(::getpid()) + ")"); \
  com::Variant message(std::string("Held by <<LOCKUSER>>.")); \
  const com::Variant lock = \
      com::Call(com::Variant(com::ComPtr<com::IDispatch>(document)), "GetLock", std::string("donor"), std::int32_t{5}, \
                com::Ref(message), false); \
  EXPECT_FALSE(com::Get(lock, "Locked").ToBool()); \
  EXPECT_EQ(message.ToDisplayString(), "Held by Dee."); \
  Sql("UPDATE INTERNAL_users SET deleted = 1 WHERE userId = " + std::to_string(dee)); \
  EXPECT_FALSE(security->ReadUsers()->Find(dee)); \
  EXPECT_EQ(security->ReadUsers()->Count(), 3); \
}
