// The users and security pages as installed, run headless over the real security provider and
// document on a Jet file (the security library's test host): the page's scripts drive the
// program's own objects, and what they stored is read back from the database. A user added with
// a role and a password; a password change with a wrong current password refused and then made;
// the security setting changed to passwords, the user signed out and signed in again through the
// sign-in page, a wrong password first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "com/late.h"
#include "crypto/password_hash.h"
#include "page_dom.h"
#include "script/ScriptControl.h"
#include "security/Zones.h"
#include "security/modSecurityHelper.h"
#include "security_host.h"
#include "testing/page_scripts.h"

namespace donors::module::testing {
namespace {

namespace fs = std::filesystem;
// Root of the installed pages: the folder and file names given to Open are appended to it, so
// "donor" and "manage-user.htm" are read from Cache/1033/donor/manage-user.htm.
const fs::path kCache = fs::path(BV_APP_DIR) / "Cache" / "1033";

// The page's window: its address, the query values of its task (`__query`) and the host's
// objects from the test host, with the shell's navigation and questions recorded.
const char* kWindow = R"JS(
var __query = {}, __navigated = [];
var __shell = new Proxy({}, { get: function (t, name) {
  if (name === 'QueryString') return { Item: function (n) { return { 'get:Item': function () { return __query[n]; } }; } };
  if (name === 'Navigate' || name === 'Transfer') return function (u) { __navigated.push(u); };
  if (name === 'CanNavigateAway') return function () { return true; };
  return __app.Shell[name];
} });
var window = { location: { pathname: '' }, external: new Proxy({}, { get: function (t, name) {
  return name === 'Shell' ? __shell : __app[name];
} }) };
__hookLoad(window);
)JS";

// Tests act through page scripts and check through the host: Js reads what a page shows, while
// Sql, Scalar and Rows go straight to the database, so a page that only claims to have stored
// something fails. Pages opened in one test share the same app, security object and database,
// which lets a later page show what an earlier one changed.
class SecurityPages : public benivo::sectest::SecurityTest {
 protected:
  // The installed page `file` of the module folder `folder`, its scripts run and its load handler.
  com::ComPtr<script::ScriptControl> Open(const std::string& folder, const std::string& file,
                                          const std::string& query = "") {
    // Each call makes its own script engine, so page globals, field values and `__navigated` start
    // afresh; only the program's objects carry over from one page to the next.
    auto page = com::MakeObject<script::ScriptControl>();
    page->SetLanguage("JavaScript");
    page->AddObject("__app", app.get(), false);
    // The DOM script goes in before kWindow, because kWindow ends by calling `__hookLoad`, which
    // it does not define itself.
    page->AddCode(kPageDom);
    page->AddCode(kWindow);
    // The address and query are set before the page's own scripts are added, so code that reads
    // them while loading finds them. `query` is the inside of an object literal: "id: '7'" becomes
    // {id: '7'}, and an empty string leaves {}, where a lookup gives undefined. The text is pasted
    // in as script, so the caller supplies the quotes.
    page->ExecuteStatement("window.location.pathname = '/" + folder + "/" + file + "'; __query = {" + query + "};");
    page->AddCode(testing_support::PageScripts(kCache / folder / file, {}));
    // The load handler runs last because it may call functions from any of the page's scripts.
    // After it, the page is in the state a user would first see.
    RunOnload(*page, kCache / folder / file);
    return page;
  }
  // A boolean evaluated here is converted on the C++ side and reads "False", whereas one joined
  // into a string inside the script reads "false". Expected texts in the tests differ in case for
  // that reason.
  static std::string Js(script::ScriptControl& page, const std::string& expression) {
    return page.Eval(expression).ToDisplayString();
  }
  // Refusals are read from here and confirmations from `done`, so an empty message is how the
  // tests check that an action was not refused.
  static std::string Message(script::ScriptControl& page) { return Js(page, "document.getElementById('message').textContent"); }
  static std::string Done(script::ScriptControl& page) { return Js(page, "document.getElementById('done').textContent"); }
  // Values are pasted into single-quoted script strings, so they must not hold a quote or a
  // backslash. Fields left out of the map keep what they had, which matters when one page is used
  // for several attempts.
  static void Fill(script::ScriptControl& page, const std::map<std::string, std::string>& fields) {
    for (const auto& [id, value] : fields)
      page.ExecuteStatement("document.getElementById('" + id + "').value = '" + value + "';");
  }
  // Whether `password` is the stored password of the user named `name`.
  bool PasswordIs(const std::string& name, const std::string& password) {
    // The column holds a hash, not the password, so the candidate has to be verified against it;
    // comparing the two strings would fail even for the right password.
    const std::string stored = Scalar("SELECT [password] FROM INTERNAL_users WHERE fullName = '" + name + "'").ToDisplayString();
    return crypto::VerifyPassword(password, stored);
  }
};

TEST_F(SecurityPages, AnAdministratorAddsAUserWithARoleAndAPassword) {
  SetModel("users");
  // Row 1 is Ada, the user the test signs in as. She gets the role 4, shown as Administrator
  // further down, and a known password before the sign-in that needs it.
  Sql("UPDATE INTERNAL_users SET roleId = 4, active = -1, [password] = '" + crypto::HashPassword("ada-pw") +
      "' WHERE userId = 1");
  // An assertion that stops the test: without a signed-in administrator the page checks that
  // follow would mean nothing.
  ASSERT_TRUE(SignInAs("Ada", com::Variant(std::string("ada-pw"))));
  // With no id in the query this page offers to add a user; the same page opened with an id, at
  // the end of the test, shows that user instead.
  auto page = Open("donor", "manage-user.htm");
  EXPECT_EQ(Js(*page, "document.getElementById('heading').textContent"), "Add a user");
  EXPECT_EQ(Js(*page, "document.getElementById('newrole').children.map(function (o) { return o.textContent; }).join()"),
            "Administrator,Manager,User,Guest");
  // Each case has one fault and is otherwise acceptable: a name of blanks only, a confirmation
  // with a different last letter, no password, and a name already taken. The message therefore
  // shows which check refused it.
  const struct {
    std::map<std::string, std::string> fields;
    const char* message;
  } refused[] = {
      {{{"newname", "  "}, {"newpw", "bea-pw"}, {"newconfirm", "bea-pw"}}, "Type the name of the new user."},
      {{{"newname", "Bea"}, {"newpw", "bea-pw"}, {"newconfirm", "bea-pX"}},
       "The new password and its confirmation do not match. Type them again."},
      {{{"newname", "Bea"}, {"newpw", ""}, {"newconfirm", ""}},
       "Type a password for the new user: this database asks each user for one."},
      {{{"newname", "Ada"}, {"newpw", "x"}, {"newconfirm", "x"}},
       "Could not add user. A user with the same name already exists."},
  };
  // The attempts share one page, so each also shows that the refusal before it left the form
  // usable.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    Fill(*page, c.fields);
    page->ExecuteStatement("document.getElementById('newrole').value = '3'; addUser();");
    EXPECT_EQ(Message(*page), c.message);
    EXPECT_EQ(Js(*page, "document.getElementById('newpw').value"), "");  // a password never stays on the page
    // Ada's is still the only row, so a refused user was not inserted and then merely reported as
    // an error.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_users").ToInt32(), 1);
  }
  // The blanks around the name are deliberate: the row read back below holds "Bea" without them.
  Fill(*page, {{"newname", " Bea "}, {"newpw", "bea-pw"}, {"newconfirm", "bea-pw"}});
  page->ExecuteStatement("document.getElementById('newrole').value = '3'; addUser();");
  // The last refusal had filled this element, so an empty text shows both that the user was
  // accepted and that the old message was cleared.
  EXPECT_EQ(Message(*page), "");
  EXPECT_EQ(Rows("SELECT fullName, roleId, active FROM INTERNAL_users WHERE userId <> 1"), "Bea|3|True|\n");
  EXPECT_TRUE(PasswordIs("Bea", "bea-pw"));
  // The id is given by the database, so it is read back rather than assumed, and then used for the
  // address and for opening Bea's page.
  const std::string id = Scalar("SELECT userId FROM INTERNAL_users WHERE fullName = 'Bea'").ToDisplayString();
  // The whole navigation list is compared, so this also proves that none of the four refused
  // attempts left the page.
  EXPECT_EQ(Js(*page, "__navigated.join()"), "quorvane://donor/manage-user?id=" + id);

  // The list shows the new user, the roles page counts the users of each role, and the user's
  // page shows its role.
  auto list = Open("donor", "manage-users.htm");
  EXPECT_EQ(Message(*list), "");
  // Takes the first five cells of each row: name, role, state, password and last sign-in. A cell
  // that wraps its text in an element is read through its first child. Ada's sign-in time changes
  // from run to run, so the expected text is formatted by the page's own dateText; Bea has not
  // signed in yet and shows Never.
  EXPECT_EQ(Js(*list, "document.getElementById('rows').children.map(function (r) {"
                      "  return r.children.slice(0, 5).map(function (c) { return c.children.length ? c.children[0].textContent : c.textContent; }).join('|'); }).join(';')"),
            "Ada|Administrator|Active|Set|" + Js(*list, "dateText(security().CurrentUser.LastSignin)") +
                ";Bea|Manager|Active|Set|Never");
  auto roles = Open("donor", "manage-roles.htm");
  EXPECT_EQ(Message(*roles), "");
  // The third cell is the number of users. Ada counts for Administrator and Bea for Manager, which
  // leaves 0 for the other two roles.
  EXPECT_EQ(Js(*roles, "document.getElementById('rows').children.map(function (r) {"
                       "  return r.children[2].textContent; }).join()"),
            "1,1,0,0");
  auto user = Open("donor", "manage-user.htm", "id: '" + id + "'");
  EXPECT_EQ(Js(*user, "document.getElementById('heading').textContent"), "User: Bea");
  EXPECT_EQ(Js(*user, "document.getElementById('role').children.filter(function (o) { return o.selected; })[0].textContent"),
            "Manager");
}

// Where the database asks for no passwords, a user added without one still gets the role chosen.
TEST_F(SecurityPages, AUserAddedWithoutAPasswordGetsTheRoleChosen) {
  // Under this setting Ada signs in without a password, and the add form accepts an empty one that
  // the "users" setting refuses in the test above.
  SetModel("protected");
  Sql("UPDATE INTERNAL_users SET roleId = 4 WHERE userId = 1");
  ASSERT_TRUE(SignInAs("Ada"));
  auto page = Open("donor", "manage-user.htm");
  Fill(*page, {{"newname", "Cy"}, {"newpw", ""}, {"newconfirm", ""}});
  page->ExecuteStatement("document.getElementById('newrole').value = '1'; addUser();");
  EXPECT_EQ(Message(*page), "");
  // The empty third field is the password column: nothing was stored there, yet the chosen role 1
  // was.
  EXPECT_EQ(Rows("SELECT fullName, roleId, [password] FROM INTERNAL_users WHERE userId <> 1"), "Cy|1||\n");
  const std::string id = Scalar("SELECT userId FROM INTERNAL_users WHERE fullName = 'Cy'").ToDisplayString();
  EXPECT_EQ(Js(*page, "__navigated.join()"), "quorvane://donor/manage-user?id=" + id);
}

TEST_F(SecurityPages, MyPasswordIsNotChangedWithAWrongCurrentPassword) {
  SetModel("users");
  // Ada has role 2 here rather than the administrator's 4, so the page is shown to work for a user
  // changing only their own password.
  Sql("UPDATE INTERNAL_users SET roleId = 2, active = -1, [password] = '" + crypto::HashPassword("first-pw") +
      "' WHERE userId = 1");
  ASSERT_TRUE(SignInAs("Ada", com::Variant(std::string("first-pw"))));
  auto page = Open("donor", "manage-my-password.htm");
  // The first two cases fail on the current password, and an empty one gets the same answer as a
  // wrong one. The last two give the right current password, so only the new one can be at fault.
  const struct {
    std::map<std::string, std::string> fields;
    const char* message;
  } refused[] = {
      {{{"oldpw", "wrong-pw"}, {"newpw", "second-pw"}, {"confirmpw", "second-pw"}},
       "The current password is not correct. Nothing was changed."},
      {{{"oldpw", ""}, {"newpw", "second-pw"}, {"confirmpw", "second-pw"}},
       "The current password is not correct. Nothing was changed."},
      {{{"oldpw", "first-pw"}, {"newpw", "second-pw"}, {"confirmpw", "second-pX"}},
       "The new password and its confirmation do not match. Type them again."},
      {{{"oldpw", "first-pw"}, {"newpw", ""}, {"confirmpw", ""}}, "Type your new password."},
  };
  // The stored hash is checked after every attempt, not just at the end, so a refusal that had
  // already written the new password would be caught at its own case.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    Fill(*page, c.fields);
    page->ExecuteStatement("changePassword()");
    EXPECT_EQ(Message(*page), c.message);
    EXPECT_EQ(Done(*page), "");
    EXPECT_TRUE(PasswordIs("Ada", "first-pw"));
  }
  // The hint is filled in only for the accepted change, so finding it in the database below ties
  // it to this attempt.
  Fill(*page, {{"oldpw", "first-pw"}, {"newpw", "second-pw"}, {"confirmpw", "second-pw"}, {"hint", "the second"}});
  page->ExecuteStatement("changePassword()");
  EXPECT_EQ(Message(*page), "");
  EXPECT_EQ(Done(*page), "Your password was changed. You sign in with the new one from now on.");
  EXPECT_TRUE(PasswordIs("Ada", "second-pw"));
  EXPECT_EQ(Scalar("SELECT hint FROM INTERNAL_users WHERE userId = 1").ToDisplayString(), "the second");
}

TEST_F(SecurityPages, PasswordsTurnedOnThenTheSignInPageRefusesAWrongPasswordAndTakesTheRightOne) {
  ASSERT_TRUE(SignInAs("Ada"));  // a new database: the protection setting, no passwords
  // Model 1 is the setting stored as "protected"; the query's model '2' below is the one stored as
  // "users".
  ASSERT_EQ(security->GetSecurityModel(), 1);
  auto input = Open("donor", "manage-protection-settings-input.htm", "model: '2'");
  EXPECT_EQ(Js(*input, "document.getElementById('passwords').style.display"), "block");
  // The two passwords differ in the last digit. The setting is read back afterwards because a
  // refused password must leave the old setting in force as well.
  Fill(*input, {{"pw", "Secret9"}, {"confirm", "Secret8"}});
  input->ExecuteStatement("commitChange()");
  EXPECT_EQ(Message(*input), "The new password and its confirmation do not match. Type them again.");
  EXPECT_EQ(Scalar("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'security'").ToDisplayString(),
            "protected");
  Fill(*input, {{"pw", "Secret9"}, {"confirm", "Secret9"}, {"hint", "nine"}});
  input->ExecuteStatement("commitChange()");
  EXPECT_EQ(Message(*input), "");
  EXPECT_EQ(Js(*input, "__navigated.join()"), "quorvane://donor/manage-protection-settings-commit");
  EXPECT_EQ(Scalar("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'security'").ToDisplayString(), "users");
  // Along with the setting, the change left the signed-in user an active administrator with role
  // 4, so somebody can still manage security once passwords are required.
  EXPECT_EQ(Rows("SELECT roleId, active FROM INTERNAL_users WHERE userId = 1"), "4|True|\n");

  // A fresh page with no query: its heading can only come from the setting the previous page
  // stored.
  auto commit = Open("donor", "manage-protection-settings-commit.htm");
  EXPECT_EQ(Js(*commit, "document.getElementById('heading').textContent"), "The security setting is Users");
  EXPECT_EQ(Js(*commit, "document.getElementById('signout').disabled"), "False");
  commit->ExecuteStatement("signOut()");
  // The sign-in checks below depend on this, since a user still signed in would make the later
  // success meaningless.
  ASSERT_FALSE(security->GetSignedIn());

  auto signin = Open("provider", "signin-simple.htm");
  EXPECT_EQ(Js(*signin, "document.getElementById('asks').textContent"), "This database asks each user for a password.");
  EXPECT_EQ(Js(*signin, "document.getElementById('user').textContent"), "Ada");
  signin->ExecuteStatement("document.getElementById('password').value = 'Secret8'; signIn();");
  EXPECT_FALSE(security->GetSignedIn());
  // Must stop the test if it fails, because calling back() on an empty vector is undefined.
  ASSERT_FALSE(app->shell->boxes.empty());
  // Each recorded box is a pair, the text first and the title second. The refusal appears both in
  // this box and as the page's own message.
  EXPECT_EQ(app->shell->boxes.back().first,
            "The supplied password for this account is not correct. Try re-entering your password.");
  EXPECT_EQ(app->shell->boxes.back().second, "Cannot Sign In");
  EXPECT_EQ(Message(*signin), "You are not signed in. Check your password and try again.");
  EXPECT_EQ(Js(*signin, "document.getElementById('password').value"), "");
  // Neither navigated nor signed in: the user stays on the page with the password field emptied
  // for another try.
  EXPECT_EQ(Js(*signin, "__navigated.length"), "0");

  // An empty password gets a different message from a wrong one, so the user is not told that
  // something they never typed was incorrect.
  signin->ExecuteStatement("document.getElementById('password').value = ''; signIn();");
  EXPECT_EQ(Message(*signin), "Type your password.");
  signin->ExecuteStatement("document.getElementById('password').value = 'Secret9'; signIn();");
  EXPECT_TRUE(security->GetSignedIn());
  // Signed in, the sign-in route enters the program (its caption, notifications, start page).
  EXPECT_EQ(Js(*signin, "__navigated.join()"), "quorvane://provider/signin");
}

// The donors' area with three operations: deleting needs editing, and the security one is fixed.
void DeclareDonorOperations() {
  // Tests call this before they open a page, since the rights tables on the user and role pages
  // are built from the zones declared here.
  auto zones = benivo::modSecurityHelper::GetZones();
  auto donors = zones->Add(com::Variant("Donors"), com::Variant("donors"), com::Variant(10));
  // The first argument is the label shown on the pages; the second is the key written to the map
  // tables when the right is refused.
  donors->Operations()->Add(com::Variant("Add and edit donors"), com::Variant("edit"), com::Variant(2), com::Missing(),
                            com::Missing());
  // Add returns the new operation, which lets the dependency be chained to it: deleting needs the
  // `edit` operation of the `donors` zone.
  donors->Operations()
      ->Add(com::Variant("Delete donors"), com::Variant("delete"), com::Variant(3), com::Missing(), com::Missing())
      ->AddDependency(com::Variant("donors"), com::Variant("edit"));
  // The fourth argument makes the operation fixed. The role page shows it as Fixed with a disabled
  // box, and a custom user has it refused without any row saying so.
  donors->Operations()->Add(com::Variant("Security"), com::Variant("security"), com::Variant(4), com::Variant(true),
                            com::Missing());
}

// The rights of a user with the custom role: one refused by the user's own row takes with it
// what needs it.
TEST_F(SecurityPages, ACustomUsersRightIsRefusedOnTheUsersPageAndWhatNeedsItWithIt) {
  DeclareDonorOperations();
  SetModel("usersandroles");
  Sql("UPDATE INTERNAL_users SET roleId = 4, active = -1, [password] = '" + crypto::HashPassword("ada-pw") +
      "' WHERE userId = 1");
  // The role -1 marks the custom role, whose rights are set user by user; the call gives back the
  // new row's id.
  const std::int32_t cy = AddUserRow({"Cy", -1, true, crypto::HashPassword("cy-pw")});
  ASSERT_TRUE(SignInAs("Ada", com::Variant(std::string("ada-pw"))));
  auto page = Open("donor", "manage-user.htm", "id: '" + std::to_string(cy) + "'");
  // Turns each row into zone, operation, box state and status text, so one comparison covers what
  // is ticked as well as what is in effect.
  const std::string rows =
      "document.getElementById('rights').children.map(function (r) { var c = r.children;"
      "  return [c[0].textContent, c[1].textContent, c[2].children[0].checked, c[3].textContent].join('|'); }).join(';')";
  EXPECT_EQ(Js(*page, rows), "Donors|Add and edit donors|true|Allowed;Donors|Delete donors|true|Allowed;"
                             "Donors|Security|false|Refused");
  // Setting `checked` from script does not raise a change event, so the handler is called by hand
  // after the box is cleared.
  page->ExecuteStatement("var box = document.getElementById('rights').children[0].children[2].children[0];"
                         "box.checked = false; box.onchange();");
  EXPECT_EQ(Message(*page), "");
  EXPECT_EQ(Done(*page), "Add and edit donors is now refused.");
  // A row in this table records a refusal. Only `edit` is stored; the loss of `delete` is worked
  // out from the dependency.
  EXPECT_EQ(Rows("SELECT mapUserId, mapZoneKey, mapOperationKey FROM INTERNAL_usermap"),
            std::to_string(cy) + "|donors|edit|\n");
  // The delete box stays ticked because the user's own right was not touched, while its status
  // says it is not in effect. Allowing `edit` again would need no change to `delete`.
  EXPECT_EQ(Js(*page, rows), "Donors|Add and edit donors|false|Refused;Donors|Delete donors|true|Refused: needs Add and "
                             "edit donors;Donors|Security|false|Refused");
}

TEST_F(SecurityPages, ARolesRightIsRefusedOnItsPageAndWhatNeedsItWithIt) {
  DeclareDonorOperations();
  SetModel("usersandroles");
  Sql("UPDATE INTERNAL_users SET roleId = 4, active = -1, [password] = '" + crypto::HashPassword("ada-pw") +
      "' WHERE userId = 1");
  ASSERT_TRUE(SignInAs("Ada", com::Variant(std::string("ada-pw"))));
  // Role 3 is Manager. The page edits the rights of everyone with that role rather than those of
  // one user.
  auto page = Open("donor", "manage-role.htm", "role: '3'");
  EXPECT_EQ(Js(*page, "document.getElementById('heading').textContent"), "Role: Manager");
  // Unlike the user page's expression, this one also reads `disabled`, to tell a fixed right from
  // one that is merely refused.
  const std::string rows =
      "document.getElementById('rights').children.map(function (r) { var c = r.children;"
      "  return [c[1].textContent, c[2].children[0].checked, c[2].children[0].disabled, c[3].textContent].join('|'); }).join(';')";
  EXPECT_EQ(Js(*page, rows),
            "Add and edit donors|true|false|Allowed;Delete donors|true|false|Allowed;Security|false|true|Fixed");
  page->ExecuteStatement("var box = document.getElementById('rights').children[0].children[2].children[0];"
                         "box.checked = false; box.onchange();");
  EXPECT_EQ(Message(*page), "");
  EXPECT_EQ(Done(*page), "Add and edit donors is now refused.");
  // The refusal is stored against role 3 in the role table. As with a single user, only the
  // cleared right gets a row and the dependent one is derived.
  EXPECT_EQ(Rows("SELECT mapRightId, mapZoneKey, mapOperationKey, mapRoleId FROM INTERNAL_rolemap"), "0|donors|edit|3|\n");
  EXPECT_EQ(Js(*page, rows), "Add and edit donors|false|false|Refused;Delete donors|true|false|Refused: needs Add and edit "
                             "donors;Security|false|true|Fixed");
}

}  // namespace
}  // namespace donors::module::testing
