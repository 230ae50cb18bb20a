// The area password: turning it on, changing and turning it off, the older plain form, and the
// navigation guard's prompt, whose answer the core checks itself.
#include <string>
#include <vector>

#include "crypto/password_hash.h"
#include "security/NavigationGuard.h"
#include "security/Protection.h"
#include "security/Zones.h"
#include "security/modSecurityHelper.h"
#include "security_host.h"

namespace benivo::sectest {
namespace {

// Shared ground for the tests below: one administrator-only page, one ordinary page, and Ada
// signed in under the protection model. The helpers wrap plain strings in variants and pass them
// to the Protection object, while Setting reads the table itself, so a test can compare what the
// object reports with what was stored. The protection member belongs to the current sign-in; a
// test that signs out and in again fetches it anew.
class ProtectionTest : public SecurityTest {
 protected:
  void SetUp() override {
    SecurityTest::SetUp();
    // an administrator-only page and an ordinary one
    auto ops = modSecurityHelper::GetZones()->Add(com::Variant("Settings"), com::Variant("settings"), com::Missing())->Operations();
    // The task pair "provider" and "settings-security" is what ties adminPage to this operation.
    // It differs from the ordinary one in its level, 4 against 2, and in the fourth argument,
    // which is given as true here and left out there.
    ops->Add(com::Variant("Security"), com::Variant("security"), com::Variant(4), com::Variant(true), com::Missing())
        ->Tasks()->Add("provider", "settings-security");
    ops->Add(com::Variant("General"), com::Variant("general"), com::Variant(2), com::Missing(), com::Missing())
        ->Tasks()->Add("provider", "settings-general");
    ASSERT_TRUE(SignInAs("Ada"));  // a new file is under the protection model
    protection = security->GetProtection();
  }

  // Gives the result code of EnableProtection: 0 when the password was stored, 1 when password and
  // confirmation differ, 2 when protection is already on and the original password does not
  // verify.
  com::Variant Enable(const char* original, const char* pw, const char* confirmed, const char* hint = "") {
    com::Variant a{std::string(original)}, b{std::string(pw)}, c{std::string(confirmed)}, d{std::string(hint)};
    return protection->EnableProtection(a, b, c, d);
  }
  // 0 means turned off, 1 that the password was wrong and protection stays on.
  com::Variant Disable(const char* pw) {
    com::Variant a{std::string(pw)};
    return protection->DisableProtection(a);
  }
  bool Verify(const char* pw) {
    com::Variant a{std::string(pw)};
    return protection->VerifyPassword(a);
  }
  // Reads the row with SQL, past the Protection object, so hashes and cleared values are seen as
  // they are stored.
  com::Variant Setting(const char* name) {
    return Scalar(std::string("SELECT settingValue FROM INTERNAL_settings WHERE settingName = '") + name + "'");
  }

  com::ComPtr<Protection> protection;
  // The query part shows that the page is matched to its operation without regard to what follows
  // the question mark.
  const std::string adminPage = "quorvane://provider/settings-security?tab=2";
  const std::string page = "quorvane://provider/settings-general";
};

TEST_F(ProtectionTest, OnChangedAndOff) {
  EXPECT_FALSE(protection->Protected());
  EXPECT_TRUE(security->GetIsAllowed(adminPage));
  EXPECT_EQ(Enable("", "Open1", "Open2").ToInt32(), 1);
  EXPECT_FALSE(protection->Protected());
  EXPECT_EQ(Enable("", "Open1", "Open1", "the usual").ToInt32(), 0);
  EXPECT_TRUE(protection->Protected());
  // Turning protection on leaves the user inside the area, so no prompt follows for the one who
  // has just chosen the password.
  EXPECT_TRUE(protection->InProtectedArea());
  EXPECT_EQ(protection->Hint(), "the usual");
  EXPECT_EQ(Setting("protection_protected").ToDisplayString(), "1");
  EXPECT_TRUE(crypto::IsPasswordHash(Setting("protection_pw").ToDisplayString()));
  // GetIsAllowed refuses the page even though the user is inside the area. The stay counts only in
  // IsNavigationAllowed.
  EXPECT_FALSE(security->GetIsAllowed(adminPage));
  EXPECT_TRUE(security->GetIsAllowed(page));
  EXPECT_TRUE(security->GetIsAllowed("settings/security"));  // pairs are always allowed here

  // Once protection is on, a new password needs the old one, compared by letter case: neither ""
  // nor "open1" stands for "Open1". Both refusals leave the stored password as it was, which the
  // next Verify shows.
  EXPECT_EQ(Enable("", "Next", "Next").ToInt32(), 2);
  EXPECT_EQ(Enable("open1", "Next", "Next").ToInt32(), 2);
  EXPECT_TRUE(Verify("Open1"));
  EXPECT_EQ(Disable("wrong").ToInt32(), 1);
  EXPECT_EQ(Disable("Open1").ToInt32(), 0);
  EXPECT_FALSE(protection->Protected());
  EXPECT_FALSE(protection->InProtectedArea());
  EXPECT_TRUE(Setting("protection_pw").IsEmpty());
  EXPECT_TRUE(Setting("protection_hint").IsEmpty());
  // The password and hint are emptied, but the on/off row stays with the value 0.
  EXPECT_EQ(Setting("protection_protected").ToDisplayString(), "0");
  EXPECT_TRUE(security->GetIsAllowed(adminPage));
}

// Whatever password and hint are given, the first turning on takes them: an empty password is a
// password like any other, and the hint is stored as typed.
TEST_F(ProtectionTest, TheFirstTurningOnTakesAnyPasswordAndHint) {
  struct Case {
    const char* name;
    const char* password;
    const char* hint;
    // A password that must fail for this case, so that Verify is not merely accepting everything.
    const char* wrong;
  };
  const Case cases[] = {
      {"empty password", "", "", "x"},
      {"a hint holding the password", "Open1", "OPEN1", "open1"},
      {"a hint with blanks", "Open1", "  the usual  ", ""},
  };
  // Each round must end with protection off, because Enable with an empty original succeeds only
  // then. The Disable at the end prepares the next round.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Disable("").ToInt32(), 0);  // nothing stored: the empty password verifies
    EXPECT_FALSE(protection->Protected());
    EXPECT_EQ(Enable("", c.password, c.password, c.hint).ToInt32(), 0);
    EXPECT_TRUE(protection->Protected());
    EXPECT_TRUE(protection->InProtectedArea());
    EXPECT_EQ(protection->Hint(), c.hint);
    EXPECT_TRUE(Verify(c.password));
    EXPECT_FALSE(Verify(c.wrong));
    // In the first case the stored password is itself empty and Verify("") is true, yet the change
    // is still refused with 2. Such a password can be turned off but not replaced directly.
    EXPECT_EQ(Enable("", "Next", "Next").ToInt32(), 2);  // an empty original never verifies
    ASSERT_EQ(Disable(c.password).ToInt32(), 0);
  }
}

TEST_F(ProtectionTest, APageCannotWriteTheProtectionRows) {
  ASSERT_EQ(Enable("", "Open1", "Open1").ToInt32(), 0);
  for (const char* name : {"protection_protected", "protection_pw", "protection_hint"}) {
    SCOPED_TRACE(name);
    // This is the way a page would write a setting. The refusal is both thrown and reported to the
    // shell, and the checks after the loop show that the rows kept their values.
    EXPECT_THROW(document->SetSetting(name, com::Variant(std::string("0"))), com::ComError);
    EXPECT_EQ(app->shell->reports.back().message, "Access denied");
  }
  EXPECT_EQ(Setting("protection_protected").ToDisplayString(), "1");
  EXPECT_TRUE(Verify("Open1"));
}

TEST_F(ProtectionTest, OlderPlainPasswordStillOpensAndIsReplacedByAHash) {
  // The rows are written with SQL because SetSetting refuses these names. The password is stored
  // as plain text, as the older form had it.
  Sql("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('protection_pw', 'Plain9')");
  Sql("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('protection_protected', '1')");
  security->SignOut();
  ASSERT_TRUE(SignInAs("Ada"));
  protection = security->GetProtection();
  EXPECT_TRUE(protection->Protected());
  EXPECT_TRUE(Verify("Plain9"));
  EXPECT_FALSE(Verify("plain9"));
  EXPECT_FALSE(Verify(""));
  // The plain password serves as the original once more; the change then stores a hash in its
  // place.
  EXPECT_EQ(Enable("Plain9", "Hashed1", "Hashed1").ToInt32(), 0);
  EXPECT_TRUE(crypto::VerifyPassword("Hashed1", Setting("protection_pw").ToDisplayString()));
}

TEST_F(ProtectionTest, OnlyTheProtectionModelHasIt) {
  Sql("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('protection_protected', 'x')");
  EXPECT_FALSE(protection->Protected());  // not a number: off
  security->SignOut();
  // The row now says on, so the false result further down comes from the users model and not from
  // the stored value.
  Sql("UPDATE INTERNAL_settings SET settingValue = '1' WHERE settingName = 'protection_protected'");
  const std::int32_t bea = AddUserRow({"Bea", 2, true, crypto::HashPassword("pw")});
  (void)bea;
  SetModel("users");
  ASSERT_TRUE(SignInAs("Bea", com::Variant(std::string("pw"))));
  protection = security->GetProtection();
  EXPECT_FALSE(protection->Protected());
  EXPECT_THROW(Enable("", "a", "a"), com::ComError);
  EXPECT_EQ(app->shell->reports.back().message, "Access denied");
  EXPECT_THROW(protection->RemoveProtection(), com::ComError);  // not an administrator
  // The refused removal has not touched the row.
  EXPECT_EQ(Setting("protection_protected").ToDisplayString(), "1");
}

// One answer of the user to the prompt: OK with the typed text, or Cancel.
struct PromptCase {
  const char* name;
  // Kept apart from the typed text, so that a cancelled prompt is refused even with the right
  // password in it.
  bool confirm;
  const char* typed;
  bool allowed;
};
const std::vector<PromptCase>& PromptCases() {
  static const std::vector<PromptCase> cases = {
      {"cancel with the right password typed", false, "Open1", false},
      {"right", true, "Open1", true},
      {"wrong", true, "wrong", false},
      {"empty", true, "", false},
      {"wrong letter case", true, "open1", false},
  };
  return cases;
}

// Runs every case through the prompt in use (the dialog page, or the window over an open dialog):
// the prompt shows once, and the navigation goes ahead only on the right password; a wrong one
// refuses it like Cancel.
class PromptTest : public ProtectionTest {
 protected:
  // Turns protection on once, then plays each answer against the same stored password. The open
  // state of the dialog decides which prompt the guard uses.
  void RunCases(bool overDialog) {
    ASSERT_EQ(Enable("", "Open1", "Open1").ToInt32(), 0);
    auto& dialog = *app->shell->dialog;
    dialog.isOpen = overDialog;
    for (const auto& c : PromptCases()) {
      SCOPED_TRACE(c.name);
      // Enable and every allowed case leave the user inside the area, where no prompt appears.
      // Without this reset the count of shown prompts would be 0 instead of 1.
      protection->SetInProtectedArea(com::Variant(false));
      int shown = 0;
      // Plays the user while the prompt page loads: the window answers through session values, the
      // dialog through its return value and clipboard.
      context->page = [&](const std::string& file) {
        EXPECT_EQ(file, overDialog ? "window-protected-input.htm" : "dialog-password.htm");
        ++shown;
        if (overDialog) {
          // the window says yes whatever was typed; only the typed text counts
          app->session->values["ProtectedInputWindow-ReturnValue"] = com::Variant(c.confirm);
          app->session->values["ProtectedInputWindow-Password"] = com::Variant(std::string(c.typed));
        } else {
          dialog.returnValue = com::Variant(c.confirm);
          dialog.clipboard->values["pwd"] = com::Variant(std::string(c.typed));
        }
      };
      // The counter runs on across the cases, so each case compares with its own starting value.
      const int clears = dialog.clears;
      EXPECT_EQ(IsNavigationAllowed(*security, adminPage), c.allowed);
      EXPECT_EQ(shown, 1);
      EXPECT_EQ(protection->InProtectedArea(), c.allowed);
      if (overDialog) {
        // The typed password must not stay behind in the session after the check.
        EXPECT_EQ(app->session->values["ProtectedInputWindow-Password"].ToDisplayString(), "");
        EXPECT_EQ(context->loads.back().kind, "window");
        EXPECT_EQ(context->loads.back().width, 400);
        EXPECT_EQ(context->loads.back().height, 200);
      } else {
        EXPECT_EQ(dialog.clears, clears + 1);  // whatever the outcome
        EXPECT_EQ(context->loads.back().title, "Enter Password");
        EXPECT_EQ(context->loads.back().width, 400);
        EXPECT_EQ(context->loads.back().height, 225);
      }
    }
  }
};

TEST_F(PromptTest, TheDialogAsksOnceAndAWrongPasswordRefuses) { RunCases(false); }
TEST_F(PromptTest, TheWindowOverADialogAsksOnceAndCannotVouchForThePassword) { RunCases(true); }

TEST_F(ProtectionTest, InsideTheAreaNoPromptAndLeavingItEndsTheStay) {
  ASSERT_EQ(Enable("", "Open1", "Open1").ToInt32(), 0);
  // Enable has already put the user inside the area. Signing in again leaves that stay behind, so
  // the next navigation has to earn its own.
  security->SignOut();
  ASSERT_TRUE(SignInAs("Ada"));
  protection = security->GetProtection();
  auto& dialog = *app->shell->dialog;
  context->page = [&](const std::string&) {
    dialog.returnValue = com::Variant(true);
    dialog.clipboard->values["pwd"] = com::Variant(std::string("Open1"));
  };
  EXPECT_TRUE(IsNavigationAllowed(*security, adminPage));
  EXPECT_TRUE(protection->InProtectedArea());
  // inside the area no prompt; another page leaves it, except the overview
  const auto prompts = context->loads.size();
  EXPECT_TRUE(IsNavigationAllowed(*security, adminPage));
  EXPECT_TRUE(IsNavigationAllowed(*security, "quorvane://donor/manage-overview"));
  EXPECT_TRUE(protection->InProtectedArea());
  // This has to come last: the ordinary page ends the stay, and adminPage after it would ask for
  // the password again.
  EXPECT_TRUE(IsNavigationAllowed(*security, page));
  EXPECT_FALSE(protection->InProtectedArea());
  // The count was taken after the first entry, so equality means that none of the three later
  // navigations loaded a prompt.
  EXPECT_EQ(context->loads.size(), prompts);
}

TEST_F(ProtectionTest, UsersModelsRefuseWithAMessage) {
  security->SignOut();
  AddUserRow({"Bea", 2, true, crypto::HashPassword("pw")});
  SetModel("usersandroles");
  ASSERT_TRUE(SignInAs("Bea", com::Variant(std::string("pw"))));
  EXPECT_TRUE(IsNavigationAllowed(*security, page));
  EXPECT_FALSE(IsNavigationAllowed(*security, adminPage));
  // Exactly one box for two navigations: the allowed page shows none, and the refused one shows a
  // message where the protection model would ask for a password. The assertion also guards the
  // index that follows.
  ASSERT_EQ(app->shell->boxes.size(), 1u);
  EXPECT_EQ(app->shell->boxes[0].first,
            "Based on your current security settings, you are not authorized to this operation.  Contact your database "
            "administrator.");
}

}  // namespace
}  // namespace benivo::sectest
