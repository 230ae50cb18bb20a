// Sign-in and sign-out cases that hold on both engines; each test file instantiates them for
// its fixture (the Jet file, or the PostgreSQL server).
#pragma once

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "crypto/password_hash.h"
#include "security/Zones.h"
#include "security_host.h"

namespace benivo::sectest {

// The people of the sign-in table beside the creator Ada (user 1, no password): Bea active with
// a password, Cal inactive with a password.
// Opens the database as `computer`, writes its whole-database lock row and calls `hold` while
// the connection is still open (in a child process: `hold` never returns).
void HoldDatabaseLock(SecurityTest& test, const std::string& computer, const std::function<void()>& hold);

// One row of the sign-in test that BV_SIGNIN_TESTS defines. The rows are written as positional
// aggregates, and four of the five fields are plain C strings, so two swapped strings still
// compile and only fail, or mislead, when the test runs. For the row { "users", "Bea", nullptr,
// false, "The password is required..." } the loop stores the model "users", calls SignInAs("Bea")
// with a Missing password, expects false and exactly one message box with that text, then checks
// that nobody is signed in and the store is closed.
struct SigninCase {
  // Must not be null: the loop builds a std::string from it for the trace and again for SetModel.
  // It is written to the database before each sign-in, so a row doesn't depend on the model an
  // earlier row left behind. TheStoredModelIsReadWithoutSigningIn runs the same settings through
  // DatabaseSecurityModel, where "protected" reads as 1, "users" as 2 and "usersandroles" as 4.
  // After a sign-out or a refusal the loop expects GetSecurityModel to be 0 whatever was stored
  // here.
  const char* model;     // the setting's value
  // Must not be null, and after a successful sign-in it has to equal the current user's Name()
  // exactly. Ada exists from the start, Bea and Cal are added once before the loop, and "Nobody"
  // has no user row at all. In a row that signs in, the name is pasted unescaped into a quoted SQL
  // literal to look up lastSignin, so it can't contain an apostrophe;
  // NameWithApostropheAndTheLowerIdOfTwins covers such a name with its own statements.
  const char* who;       // the identity's name
  // The plain text as typed; the database holds only the hash that crypto::HashPassword made of it
  // for Bea and Cal. The loop tests the pointer, not the text: nullptr becomes com::Missing(),
  // while any other pointer becomes a string Variant, even if the text is blank. The difference
  // shows in the result, since under "users" a missing password gives "The password is required
  // for this account" and a supplied one that doesn't match gives "The supplied password for this
  // account is not correct".
  const char* password;  // nullptr: none given
  // Compared with what SignInAs answers. When somebody really is signed in, the loop also checks
  // the user's name, that the user list holds 3 entries (Ada, Bea and Cal) and that lastSignin is
  // filled, then signs out so that the next row starts with nobody current. The checks at the end
  // of the loop body run for refused and successful rows alike: no signed-in user, no right to
  // "donors/edit" and no open data store.
  bool signsIn;
  // Matched as the whole text, punctuation included, against the first entry of shell->boxes,
  // which is emptied before each row. A text demands exactly one box, and a different number ends
  // the whole test through ASSERT_EQ, so the rows after it don't run. nullptr demands that no box
  // was shown. In this table a row has a text exactly when signsIn is false. Refusals for a schema
  // version or a maintenance lock don't fit here, because their tests find the message in
  // shell->reports instead.
  const char* box;       // the "Cannot Sign In" message, or nullptr
};

// The rows that SigninOverModelsAndUserStates walks through, the same for both engines. They run
// one after another in a single database, with only the model and the recorded boxes reset in
// between, so the people's rows carry over from case to case. A row with a new person who should
// exist also needs an AddUserRow before the loop, and then the expected user count of 3 changes to
// 4. Don't add an unknown name under "protected": there the sign-in dialog is shown, which this
// loop gives no answers; SelfRegistrationUnderProtection scripts that path.
inline const std::vector<SigninCase>& SigninTable() {
  // Built on the first call and kept until the program ends; as the function is inline, all
  // sources that include this header share one table. Several rows are chosen to isolate one
  // check. Cal signs in with the password "wrong" under the first setting, so neither his inactive
  // state nor the password counts there, yet under "users" he gives his correct "pw-cal" and is
  // still refused, which shows the inactive state alone is enough. "PW-BEA" against the stored
  // "pw-bea" differs in case only and must fail. Ada has no stored password, and under "users"
  // supplying one doesn't let her in.
  static const std::vector<SigninCase> cases = {
      // no security: existing users only, no password asked
      {"", "Bea", nullptr, true, nullptr},
      {"", "Cal", "wrong", true, nullptr},
      {"", "Nobody", nullptr, false, "You are not a user of this database. Please contact the administrator for this database."},
      // protection: no passwords
      {"protected", "Cal", nullptr, true, nullptr},
      {"protected", "Bea", "whatever", true, nullptr},
      // users, and users and roles: active users with their password
      {"users", "Bea", "pw-bea", true, nullptr},
      {"users", "Cal", "pw-cal", false, "Your user account is not active. Please contact the administrator for this database."},
      {"users", "Bea", nullptr, false, "The password is required for this account. Try entering your password."},
      {"users", "Bea", "", false, "The supplied password for this account is not correct. Try re-entering your password."},
      {"users", "Bea", "PW-BEA", false, "The supplied password for this account is not correct. Try re-entering your password."},
      {"users", "Ada", "", false, "The supplied password for this account is not correct. Try re-entering your password."},
      {"users", "Ada", "anything", false, "The supplied password for this account is not correct. Try re-entering your password."},
      {"usersandroles", "Bea", "pw-bea", true, nullptr},
      {"usersandroles", "Cal", "pw-cal", false, "Your user account is not active. Please contact the administrator for this database."},
      {"usersandroles", "Bea", "nope", false, "The supplied password for this account is not correct. Try re-entering your password."},
      {"usersandroles", "Nobody", "x", false, "You are not a user of this database. Please contact the administrator for this database."},
  };
  // A reference to the static vector, so the loop reads the rows without copying them and they
  // stay valid after the return. Were the vector an ordinary local, this reference would dangle.
  // The strings in the rows are literals with the same lifetime; a row built from a temporary
  // std::string's c_str() would be left pointing at freed memory.
  return cases;
}

}  // namespace benivo::sectest

// The shared tests for `Fixture` (derived from SecurityTest).
#define BV_SIGNIN_TESTS(Fixture)                                                                                      \
  TEST_F(Fixture, SigninOverModelsAndUserStates) {                                                                    \
    AddUserRow({"Bea", 4, true, crypto::HashPassword("pw-bea")});                                                     \
    AddUserRow({"Cal", 2, false, crypto::HashPassword("pw-cal")});                                                    \
    for (const auto& c : SigninTable()) {                                                                             \
      SCOPED_TRACE(std::string(c.model) + " / " + c.who + " / " + (c.password ? c.password : "(none)"));              \
      SetModel(c.model);                                                                                              \
      app->shell->boxes.clear();                                                                                      \
      const bool in = SignInAs(c.who, c.password ? com::Variant(std::string(c.password)) : com::Missing());           \
      EXPECT_EQ(in, c.signsIn);                                                                                       \
      if (c.box) {                                                                                                    \
        ASSERT_EQ(app->shell->boxes.size(), 1u);                                                                      \
        EXPECT_EQ(app->shell->boxes[0].first, c.box);                                                                 \
        EXPECT_EQ(app->shell->boxes[0].second, "Cannot Sign In");                                                     \
      } else {                                                                                                        \
        EXPECT_TRUE(app->shell->boxes.empty());                                                                       \
      }                                                                                                               \
      if (in) {                                                                                                       \
        EXPECT_EQ(security->GetCurrentUser()->Name(), c.who);                                                         \
        EXPECT_EQ(security->GetUsers()->Count(), 3);                                                                  \
        EXPECT_FALSE(Scalar("SELECT lastSignin FROM INTERNAL_users WHERE fullName = '" + std::string(c.who) + "'")   \
                         .IsNull());                                                                                  \
        security->SignOut();                                                                                          \
      }                                                                                                               \
      /* nobody is current and nothing of the refused database's rights is left */                                   \
      EXPECT_FALSE(security->GetSignedIn());                                                                          \
      EXPECT_EQ(security->GetSecurityModel(), 0);                                                                     \
      EXPECT_FALSE(security->GetIsAllowed("donors/edit"));                                                            \
      EXPECT_FALSE(document->DataStore());                                                                            \
    }                                                                                                                 \
  }                                                                                                                   \
                                                                                                                      \
  TEST_F(Fixture, TheStoredModelIsReadWithoutSigningIn) {                                                             \
    const std::pair<const char*, std::int32_t> cases[] = {                                                            \
        {"", 0}, {"protected", 1}, {"users", 2}, {"usersandroles", 4}};                                               \
    for (const auto& [setting, model] : cases) {                                                                      \
      SCOPED_TRACE(setting);                                                                                          \
      SetModel(setting);                                                                                              \
      app->shell->boxes.clear();                                                                                      \
      EXPECT_EQ(security->DatabaseSecurityModel(), model);                                                            \
      /* nothing was shown, nobody signed in, and the store is closed again */                                        \
      EXPECT_TRUE(app->shell->boxes.empty());                                                                         \
      EXPECT_FALSE(security->GetSignedIn());                                                                          \
      EXPECT_FALSE(document->DataStore());                                                                            \
    }                                                                                                                 \
  }                                                                                                                   \
                                                                                                                      \
  TEST_F(Fixture, SchemaVersionsRefusedOrUpgraded) {                                                                  \
    struct Case {                                                                                                     \
      const char* version;                                                                                            \
      bool upgrades;                                                                                                  \
      const char* message;                                                                                            \
    };                                                                                                                \
    const std::string contact = "\r\n\r\nPlease contact Tessaly support for assistance.";                             \
    const std::vector<Case> cases = {                                                                                 \
        {"32", false, "This database may not be used with this version of Benivo."},                                 \
        {"21", false, server ? "This database may not be used with this version of Benivo."                          \
                             : "This is an older Benivo and cannot be upgraded to this version of Benivo."},          \
        {"abc", false, server ? "This database may not be used with this version of Benivo."                         \
                              : "This is an older Benivo and cannot be upgraded to this version of Benivo."},         \
        {"28", !server, server ? "This database may not be used with this version of Benivo." : nullptr},            \
        {"30", true, nullptr},                                                                                        \
        {nullptr, false, "The Benivo database you have selected is not compatible with this version of Benivo."},    \
    };                                                                                                                \
    for (const auto& c : cases) {                                                                                     \
      SCOPED_TRACE(c.version ? c.version : "(no row)");                                                               \
      Sql("DELETE FROM INTERNAL_settings WHERE settingName = 'db_schema'");                                           \
      if (c.version)                                                                                                  \
        Sql(std::string("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_schema', '") +        \
            c.version + "')");                                                                                        \
      services->upgrades.clear();                                                                                     \
      app->shell->reports.clear();                                                                                    \
      const bool in = SignInAs("Ada");                                                                                \
      EXPECT_EQ(in, c.message == nullptr);                                                                            \
      EXPECT_EQ(services->upgrades.size(), c.upgrades ? 1u : 0u);                                                     \
      if (c.message) {                                                                                                \
        ASSERT_EQ(app->shell->reports.size(), 1u);                                                                    \
        EXPECT_EQ(app->shell->reports[0].kind, "user");                                                               \
        EXPECT_EQ(app->shell->reports[0].message, c.message + contact);                                               \
        EXPECT_EQ(app->shell->lastError->code, -1); /* told once, without a code */                                   \
      }                                                                                                               \
      if (in) security->SignOut();                                                                                    \
      EXPECT_FALSE(document->DataStore());                                                                            \
    }                                                                                                                 \
  }                                                                                                                   \
                                                                                                                      \
  TEST_F(Fixture, NameWithApostropheAndTheLowerIdOfTwins) {                                                           \
    /* twins are left only in a database of an older build, without the unique index on the name */                  \
    Sql("DROP INDEX uq_INTERNAL_users_fullName ON INTERNAL_users");                                                   \
    const std::int32_t first = AddUserRow({"O'Brien", 2, true, ""});                                                 \
    Sql("INSERT INTO INTERNAL_users (fullName, roleId, deleted) VALUES ('O''Brien', 2, 0)");                          \
    ASSERT_TRUE(SignInAs("O'Brien"));                                                                                 \
    EXPECT_EQ(security->GetCurrentUser()->id(), first);                                                               \
    EXPECT_EQ(security->GetCurrentUser()->AssignToId(),                                                               \
              Scalar("SELECT id FROM donor_list_assignedto WHERE FKuserid = " + std::to_string(first)).ToInt32());    \
  }                                                                                                                   \
                                                                                                                      \
  TEST_F(Fixture, SignInAndOutAnnounceThemselvesAndCleanUp) {                                                         \
    ASSERT_TRUE(SignInAs("Ada"));                                                                                     \
    EXPECT_EQ(loader->fired, (std::vector<std::string>{"application-signin"}));                                       \
    Sql("INSERT INTO INTERNAL_locks ([key], [record], [user], computername, [process]) VALUES ('donor', 5, 1, '" +    \
        RecordLock::OwnComputerName() + "', 1)");                                                                     \
    security->SignOut();                                                                                              \
    EXPECT_EQ(loader->fired.back(), "application-signout");                                                           \
    EXPECT_EQ(app->shell->navigations, (std::vector<std::string>{"quorvane://provider/signout"}));                    \
    EXPECT_EQ(services->releases, 1);                                                                                 \
    EXPECT_FALSE(app->notifications->enabled);                                                                        \
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_locks").ToInt32(), 0);                                            \
    EXPECT_EQ(security->GetUsers()->Count(), 0);                                                                      \
    EXPECT_FALSE(security->GetCurrentUser());                                                                         \
    /* signing out twice is misuse */                                                                                 \
    EXPECT_TRUE(RaisesComError([&] { security->SignOut(); }));                                                                 \
    EXPECT_EQ(app->shell->reports.back().message, "You are not signed in.");                                          \
  }                                                                                                                   \
                                                                                                                      \
  TEST_F(Fixture, SelfRegistrationUnderProtection) {                                                                  \
    SetModel("protected");                                                                                            \
    services->dialogs->signinAnswers = {std::string("  "), std::string("Dee")};                                       \
    ASSERT_TRUE(SignInAs("Stranger"));                                                                                \
    EXPECT_EQ(services->dialogs->signinShown, 2);                                                                     \
    EXPECT_EQ(security->GetCurrentUser()->Name(), "Dee");                                                             \
    EXPECT_EQ(app->preferences->identities->current->name, "Dee");                                                    \
    security->SignOut();                                                                                              \
    services->dialogs->signinAnswers = {std::nullopt};                                                                \
    app->shell->reports.clear();                                                                                      \
    EXPECT_FALSE(SignInAs("Someone Else"));                                                                           \
    EXPECT_TRUE(app->shell->reports.empty());                                                                         \
    EXPECT_TRUE(app->shell->boxes.empty());                                                                           \
    EXPECT_FALSE(document->DataStore());                                                                              \
  }                                                                                                                   \
                                                                                                                      \
  TEST_F(Fixture, OlderPasswordFormSignsInAndIsRehashed) {                                                            \
    const std::int32_t id = AddUserRow({"Eve", 2, true, ""});                                                         \
    Sql("UPDATE INTERNAL_users SET [password] = '" + modSecurityHelper::EncryptText("old-pw", std::to_string(id)) +  \
        "' WHERE userId = " + std::to_string(id));                                                                    \
    SetModel("users");                                                                                                \
    ASSERT_TRUE(SignInAs("Eve", com::Variant(std::string("old-pw"))));                                                \
    const std::string stored = Scalar("SELECT [password] FROM INTERNAL_users WHERE userId = " + std::to_string(id))  \
                                   .ToDisplayString();                                                                \
    EXPECT_TRUE(crypto::IsPasswordHash(stored));                                                                      \
    EXPECT_TRUE(crypto::VerifyPassword("old-pw", stored));                                                            \
  }                                                                                                                   \
                                                                                                                      \
  TEST_F(Fixture, AnotherProcessSeesAUsersChanges) {                                                                  \
    const std::int32_t bea = AddUserRow({"Bea", 4, true, crypto::HashPassword("pw-bea")});                            \
    const std::int32_t cal = AddUserRow({"Cal", 2, true, crypto::HashPassword("pw-cal")});                            \
    SetModel("usersandroles");                                                                                        \
    ASSERT_TRUE(SignInAs("Bea", com::Variant(std::string("pw-bea"))));                                                \
    auto user = security->GetUsers()->FromId(cal);                                                                    \
    user->SetName("Carla");                                                                                           \
    user->SetRole(3);                                                                                                 \
    const pid_t child = ::fork();                                                                                     \
    if (child == 0) {                                                                                                 \
      /* a program of its own: its own connection, reading what was committed */                                      \
      bool ok = false;                                                                                                \
      try {                                                                                                           \
        ok = Scalar("SELECT fullName FROM INTERNAL_users WHERE userId = " + std::to_string(cal)).ToDisplayString() == \
                 "Carla" &&                                                                                           \
             Scalar("SELECT roleId FROM INTERNAL_users WHERE userId = " + std::to_string(cal)).ToInt32() == 3 &&      \
             Scalar("SELECT [value] FROM donor_list_assignedto WHERE FKuserid = " + std::to_string(cal))             \
                     .ToDisplayString() == "Carla";                                                                   \
      } catch (...) {                                                                                                 \
      }                                                                                                               \
      ::_exit(ok ? 0 : 1);                                                                                            \
    }                                                                                                                 \
    int status = 0;                                                                                                   \
    ::waitpid(child, &status, 0);                                                                                     \
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);                                                       \
    (void)bea;                                                                                                        \
  } \
                                                                                                                      \
  TEST_F(Fixture, RefusedWhileLockedForMaintenance) {                                                                 \
    int fds[2];                                                                                                       \
    ASSERT_EQ(::pipe(fds), 0);                                                                                        \
    const pid_t child = ::fork();                                                                                     \
    if (child == 0) {                                                                                                 \
      /* another computer holds the whole-database lock and stays connected */                                        \
      ::close(fds[0]);                                                                                                \
      ::setenv("BV_COMPUTER_NAME", "MAINTENANCE-PC", 1);                                                              \
      char ok = 'n';                                                                                                  \
      try {                                                                                                           \
        HoldDatabaseLock(*this, "MAINTENANCE-PC", [&] {                                                               \
          ok = 'y';                                                                                                   \
          (void)!::write(fds[1], &ok, 1);                                                                             \
          for (;;) ::pause();                                                                                         \
        });                                                                                                           \
      } catch (...) {                                                                                                 \
      }                                                                                                               \
      (void)!::write(fds[1], &ok, 1);                                                                                 \
      ::_exit(1);                                                                                                     \
    }                                                                                                                 \
    ::close(fds[1]);                                                                                                  \
    char ok = 0;                                                                                                      \
    ASSERT_EQ(::read(fds[0], &ok, 1), 1);                                                                             \
    ::close(fds[0]);                                                                                                  \
    EXPECT_EQ(ok, 'y');                                                                                               \
    EXPECT_FALSE(SignInAs("Ada"));                                                                                    \
    ::kill(child, SIGKILL);                                                                                           \
    ::waitpid(child, nullptr, 0);                                                                                     \
    ASSERT_FALSE(app->shell->reports.empty());                                                                        \
    EXPECT_EQ(app->shell->reports.back().message,                                                                     \
              "The database you are attempting to sign in to is currently locked for maintenance.");                  \
    EXPECT_EQ(app->shell->reports.back().code, -1);                                                                   \
    EXPECT_FALSE(document->DataStore());                                                                              \
  }
