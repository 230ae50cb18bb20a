// The core's pages on the script engine (page_harness.h): what each page asks of the program
// for a user's gesture — the calls, the navigation, the dialog's clipboard and answer — and
// what it shows when the input is wrong or the program refuses, in one table of cases.
#include <gtest/gtest.h>

#include <exception>
#include <utility>
#include <vector>

#include "core/ProviderRoutes.h"
#include "page_harness.h"

namespace benivo::testcore {
namespace {

// One row of the table: a page, the state it opens in, one gesture and what must have come of it.
// `page` and `setup` go to the PageRun constructor, `action` to Run, and `log` and `checks` are
// compared afterwards. The members are filled by position, so their order is part of every row.
// The plain pointers are enough because the rows are written with string literals, which last as
// long as the program.
struct PageCase {
  // Used in the failure trace alone, never to find or choose a row. As all rows share one test,
  // this sentence is what tells a maintainer which behaviour broke, so it says what the page
  // should do, not which function is called.
  const char* name;
  // A file name in the pages folder. Many rows may name the same page: about-benivo.htm, for
  // instance, opens anew for every row about Enter, Escape and the caption, so what one row did to
  // its elements is gone in the next.
  const char* page;
  const char* setup;   // program answers, before the page's scripts
  // May hold several statements, and may be empty when loading the page is the whole behaviour, as
  // with the import preview that has no file. It fills fields through byId and then calls the
  // function the page's button would call. Variables it declares are global, so a row can keep an
  // intermediate value for its checks: `proposed` holds the backup path the page offered before
  // the row typed another over it.
  const char* action;  // the gesture, after the page's onload
  // Compared whole, so a call too many, one missing or two in the wrong order all fail the row; ""
  // says that nothing was recorded. It starts with the loading, not with the gesture: the rows for
  // import-mapping.htm begin with "fields donors" and the "rows 3" line from the onload. Writes to
  // settings, session, preferences and clipboard leave no line here, so those are looked at
  // through `checks`.
  const char* log;     // every call the page made, in order
  // Evaluated in the order given, after the log has been read, so an expression that itself calls
  // the program cannot spoil the comparison of the log. A value of "" also matches a property that
  // does not exist: that is how a row shows that a refused backup left no fakeClip.backuppath.
  // Expressions with a regular expression test yield "true" or "false" as text.
  std::vector<std::pair<const char*, const char*>> checks;  // expression, its text afterwards
};

constexpr const char* kMessage = "byId('message').textContent";
// choose-database.htm reports in two places: what openServer refuses, such as the port 54a,
// appears here, while openChosen, for a database file, reports in kMessage. A row that looks at
// the wrong one reads an empty text.
constexpr const char* kServerMessage = "byId('servermessage').textContent";
// An Access table chosen on the import's first step.
#define IMPORT_MDB_SOURCE \
  "fakeSession['import-source-file'] = '/tmp/d.mdb'; fakeSession['import-source-type'] = '3';" \
  "fakeSession['import-source-table'] = 'Donors';"

// The About box open as the dialog's page, opened without a caption.
#define ABOUT_DIALOG \
  "hostDialog.IsOpen = true; hostDialog.Page = 'About-Benivo.htm'; hostDialog.Title = '';" \
  "location.pathname = '/opt/benivo/Cache/1033/provider/about-benivo.htm';"

// The table is kept apart from the test that runs it, and handed out by reference so that its rows
// are not copied. It is grouped by the part of the program the pages belong to, and within a group
// an accepted gesture usually stands near the ways the same page refuses. The refusing rows check
// two things: the message, and a log that stops before the step that must not happen. For the port
// 99999, above the limit of 65535, upsize-database.htm records nothing at all.
const std::vector<PageCase>& Cases() {
  // Built at the first call and kept from then on, so references to its rows stay valid. Some
  // expected figures are worked out by the page from what a row's answers give. In
  // import-perform.htm, 3 records with 1 not imported make 2 imported, and 2 problems less the 1
  // not imported leave 1 with a warning. In import-smartimport25.htm, 4 records with 1 not
  // imported give the 3 found that are kept in the session for the next step.
  static const std::vector<PageCase> cases = {
      // ---- the keys and caption of a dialog page ----
      {"Enter on the dialog's page presses its default button", "about-benivo.htm", ABOUT_DIALOG, "OnPageEnter();",
       "click ok", {}},
      {"Enter is a field's or a button's own while it has the keyboard", "about-benivo.htm", ABOUT_DIALOG,
       "document.activeElement = { tagName: 'input' }; OnPageEnter();"
       "document.activeElement = { tagName: 'BUTTON' }; OnPageEnter();", "", {}},
      {"Enter presses no disabled button", "about-benivo.htm", ABOUT_DIALOG, "byId('ok').disabled = true; OnPageEnter();",
       "", {}},
      {"Escape closes a dialog page without a Cancel unanswered", "about-benivo.htm", ABOUT_DIALOG, "OnPageEscape();",
       "dialog closed false", {}},
      {"Escape presses the page's Cancel", "about-benivo.htm", ABOUT_DIALOG,
       "makeElement({ tag: 'button', id: 'cancel' }); OnPageEscape();", "click cancel", {}},
      {"Escape asks the page's own OnPageCancel first", "about-benivo.htm", ABOUT_DIALOG,
       "makeElement({ tag: 'button', id: 'cancel' }); OnPageCancel = function () { rec('page cancel'); }; OnPageEscape();",
       "page cancel", {}},
      {"a page that is not the dialog's leaves Enter, Escape and the caption alone", "about-benivo.htm",
       ABOUT_DIALOG "hostDialog.Page = 'dialog-rename-database.htm';",
       "document.title = 'About Benivo'; OnPageEnter(); OnPageEscape(); OnPageInit();", "",
       {{"external.Shell.Dialog.Title", ""}}},
      {"a dialog page opened by an address with \\ is the dialog's page too", "about-benivo.htm",
       ABOUT_DIALOG "hostDialog.Page = '..\\\\provider\\\\about-benivo.htm';",
       "document.title = 'About Benivo'; OnPageInit(); OnPageEnter();", "click ok",
       {{"external.Shell.Dialog.Title", "About Benivo"}}},
      {"a dialog opened without a caption is named by its page", "about-benivo.htm", ABOUT_DIALOG,
       "document.title = 'About Benivo'; OnPageInit();", "",
       {{"external.Shell.Dialog.Title", "About Benivo"}, {"fakeClip['dialog-page-caption']", "About Benivo"}}},
      {"the next page names the dialog anew, a caption given by others stays", "about-benivo.htm", ABOUT_DIALOG,
       "document.title = 'First'; OnPageInit(); document.title = 'Second'; OnPageInit(); var named = external.Shell.Dialog.Title;"
       "external.Shell.Dialog.Title = 'Given'; document.title = 'Third'; OnPageInit();", "",
       {{"named", "Second"}, {"external.Shell.Dialog.Title", "Given"}}},
      // ---- the error windows and the signed-out page ----
      {"the error window shows the error and closes through the host", "window-user-error.htm", "", "closeWindow();",
       "error window closed", {{"document.getElementById('text').textContent", "The file is locked."}}},
      {"the technical error window closes through the host too", "window-unexpected-error.htm", "", "closeWindow();",
       "error window closed", {{"document.getElementById('where').textContent", "DataStore"}}},
      {"the signed-out page signs in again", "signout.htm", "", "go('quorvane://provider/signin');",
       "navigate quorvane://provider/signin", {}},
      {"the signed-out page tells what the change before it did and keeps it for the start page", "signout.htm",
       "fakeSession['provider-notice'] = 'The database was moved to the server as \"riverbend\".';", "",
       "", {{"byId('notice').textContent", "The database was moved to the server as \"riverbend\"."},
            {"byId('notice').style.display", "block"},
            {"fakeSession['provider-notice']", "The database was moved to the server as \"riverbend\"."}}},
      {"the sign-in page tells what the change before it did and keeps it for the start page", "signin-simple.htm",
       "fakeSession['provider-notice'] = 'The restore from the backup did not finish: The disk is full.';", "", "",
       {{"byId('notice').textContent", "The restore from the backup did not finish: The disk is full."},
        {"byId('notice').style.display", "block"},
        {"fakeSession['provider-notice']", "The restore from the backup did not finish: The disk is full."}}},
      // Signed in with the password, the page goes the sign-in's way again, which enters the program.
      {"the sign-in page signs in and enters the program", "signin-simple.htm", "",
       "byId('password').value = 'secret'; signIn();", "signin\nnavigate quorvane://provider/signin", {}},
      // Whether to ask for the password is what the pre-sign-in left in the session.
      {"the sign-in page of a database without passwords signs in without one", "signin-simple.htm",
       "fakeSession['signin-asks-password'] = 'no';", "signIn();", "signin\nnavigate quorvane://provider/signin",
       {{"byId('passwordbox').style.display", "none"}, {"byId('asks').textContent", "This database does not ask for passwords."}}},
      // Once in, the page opens the database chosen last; where the opening leads is the
      // program's answer, followed once the page has loaded.
      {"the sign-in page lets the user of a database without passwords straight in", "signin-simple.htm",
       "answers.opened = 'signed-in';", "OnPageInit();", "open for sign-in\ntransfer quorvane://provider/signin", {}},
      {"the sign-in page of a file that has gone asks for a database", "signin-simple.htm",
       "answers.opened = 'get-data';", "OnPageInit();", "open for sign-in\ntransfer quorvane://provider/get-data", {}},
      {"the sign-in page of a file that is no database says so on its own page", "signin-simple.htm",
       "answers.opened = 'database-invalid';", "OnPageInit();",
       "open for sign-in\ntransfer quorvane://provider/database-invalid", {}},
      {"the sign-in page of a server that refused goes to the open-database page", "signin-simple.htm",
       "answers.opened = 'choose-database';", "OnPageInit();",
       "open for sign-in\ntransfer quorvane://provider/choose-database", {}},
      {"the sign-in page of a database with passwords stays and asks for one", "signin-simple.htm",
       "answers.opened = 'password'; fakeSession['signin-asks-password'] = 'no';", "OnPageInit();", "open for sign-in",
       {{"byId('passwordbox').style.display", "block"}, {"byId('asks').textContent", "This database asks each user for a password."}}},
      {"the sign-in page shows a database that could not be opened and stays", "signin-simple.htm",
       "answers.fail.OpenForSignin = 'The application provider is not loaded.';", "OnPageInit();", "",
       {{kMessage, "The application provider is not loaded."}}},
      {"the database question's default database is signed in to", "get-data.htm", "answers.defaultUsed = true;",
       "useDefault();", "use default\nnavigate quorvane://provider/signin", {}},
      {"the database question stays when the default database is refused", "get-data.htm",
       "answers.defaultUsed = false;", "useDefault();", "use default", {}},
      // "Not you?" leads to the choice of who is using the program, not to the list of names.
      {"the sign-in page's other name goes to the choice of names", "signin-simple.htm", "",
       "otherName();", "navigate quorvane://provider/set-identity", {}},
      {"the sign-in page of a database with passwords wants one", "signin-simple.htm",
       "fakeSession['signin-asks-password'] = 'yes';", "signIn();", "",
       {{"byId('passwordbox').style.display", "block"}, {kMessage, "Type your password."}}},
      // ---- the new-database wizard ----
      {"wizard creates the database and signs its user in", "wizard-new-database.htm", "",
       "byId('name').value = ' Friends of the Park '; byId('user').value = 'Ada'; create();",
       "document type 0\ncreate Friends of the Park in /home/ada/Documents/ for Ada\n"
       "load /home/ada/Documents/Friends of the Park.bds for Ada\n"
       "signin new /home/ada/Documents/Friends of the Park.bds\n"
       "navigate quorvane://provider/new-database-wizard-start",
       {{"byId('folder').value", "/home/ada/Documents"}, {kMessage, ""}}},
      {"wizard leaves a refused sign-in to the sign-in page", "wizard-new-database.htm", "answers.refuseSignin = true;",
       "byId('name').value = 'Org'; byId('user').value = 'Ada'; create();",
       "document type 0\ncreate Org in /home/ada/Documents/ for Ada\nload /home/ada/Documents/Org.bds for Ada\n"
       "signin new /home/ada/Documents/Org.bds\nnavigate quorvane://provider/signin",
       {}},
      {"wizard shows a refused first sign-in and stays", "wizard-new-database.htm",
       "answers.fail.SigninToNewDatabase = 'You are already signed in.';",
       "byId('name').value = 'Org'; byId('user').value = 'Ada'; create();",
       "document type 0\ncreate Org in /home/ada/Documents/ for Ada\nload /home/ada/Documents/Org.bds for Ada",
       {{kMessage, "You are already signed in."}}},
      {"wizard asks for every field", "wizard-new-database.htm", "", "byId('user').value = 'Ada'; create();", "",
       {{kMessage, "Give the organization, the folder and your name."}}},
      {"wizard shows a refused creation and stays", "wizard-new-database.htm",
       "answers.fail.CreateDataStore = 'The folder cannot be written.';",
       "byId('name').value = 'Org'; byId('user').value = 'Ada'; create();", "document type 0",
       {{kMessage, "The folder cannot be written."}}},
      {"wizard folder comes from the folder dialog", "wizard-new-database.htm", "answers.chosenFolder = '/srv/shared';",
       "chooseFolder();", "dialog choosefolder", {{"byId('folder').value", "/srv/shared"}}},
      {"organisation step keeps its fields", "new-database-wizard-orginfo.htm", "fakeSettings['organization-city'] = 'Leeds';",
       "byId('phone').value = ' 0113 '; next();", "navigate quorvane://provider/new-database-wizard-contact",
       {{"fakeSettings['organization-name']", "Friends of the Park"}, {"fakeSettings['organization-phone']", "0113"},
        {"byId('city').value", "Leeds"}, {"fakeSettings['organization-website']", ""}}},
      {"organisation step needs the name", "new-database-wizard-orginfo.htm", "",
       "byId('orgname').value = ' '; next();", "", {{kMessage, "Give your organization's name."}, {"fakeSettings['organization-name']", ""}}},
      {"organisation step shows a refused write", "new-database-wizard-orginfo.htm",
       "answers.fail.Setting = 'Permission denied.';", "next();", "", {{kMessage, "Permission denied."}}},
      {"contact step starts with the user and checks the e-mail", "new-database-wizard-contact.htm", "",
       "byId('contactemail').value = 'ada at example'; next();", "",
       {{"byId('contactname').value", "Ada Lovelace"}, {kMessage, "The e-mail address is not valid."}}},
      {"contact step keeps its fields", "new-database-wizard-contact.htm", "",
       "byId('contactemail').value = 'ada@example.org'; next();", "navigate quorvane://provider/new-database-wizard-defaults",
       {{"fakeSettings['contact-email']", "ada@example.org"}, {"fakeSettings['contact-name']", "Ada Lovelace"}}},
      {"defaults start from the organisation's place", "new-database-wizard-defaults.htm",
       "fakeSettings['organization-city'] = 'Leeds'; fakeSettings['organization-country'] = 'UK'; fakeSettings['default-city'] = 'York';",
       "byId('defaultareacode').value = '0113'; next();", "navigate quorvane://provider/new-database-wizard-protect",
       {{"fakeSettings['default-city']", "York"}, {"fakeSettings['default-country']", "UK"}, {"fakeSettings['default-areacode']", "0113"}}},
      {"defaults refuse an area code with letters", "new-database-wizard-defaults.htm", "",
       "byId('defaultareacode').value = '01a'; next();", "", {{kMessage, "The area code is digits only."}}},
      {"protection without a password skips the password", "new-database-wizard-protect.htm", "", "next();",
       "navigate quorvane://provider/new-database-wizard-yourdata", {}},
      {"protection with a password asks for it", "new-database-wizard-protect.htm", "",
       "byId('protect-no').checked = false; byId('protect-yes').checked = true; next();",
       "navigate quorvane://provider/new-database-wizard-protect-password", {}},
      {"password sets the users model", "new-database-wizard-protect-password.htm", "",
       "byId('password').value = 's3cret'; byId('confirm').value = 's3cret'; byId('hint').value = 'pet'; next();",
       "model 2 s3cret/s3cret hint pet\nnavigate quorvane://provider/new-database-wizard-yourdata",
       {{"byId('password').value", ""}}},
      {"password that does not match is not sent", "new-database-wizard-protect-password.htm", "",
       "byId('password').value = 'a'; byId('confirm').value = 'b'; next();", "",
       {{kMessage, "The passwords you entered did not match."}}},
      {"password refused by the program stays", "new-database-wizard-protect-password.htm", "answers.model = 4;",
       "byId('password').value = 'a'; byId('confirm').value = 'a'; next();", "model 2 a/a hint ",
       {{kMessage, "Only an administrator can change this."}}},
      {"finish starts the program in the new database", "new-database-wizard-finish.htm",
       "fakeSettings['organization-name'] = 'Friends';", "finish();",
       "start application",
       {{"byId('orgname').textContent", "Friends"}, {"byId('path').textContent", "/data/Friends.bds"}}},
      {"task menu marks the current step", "new-database-wizard-taskmenu.htm",
       "external.Shell.History.CurrentTask.Url = 'quorvane://provider/new-database-wizard-protect-password';", "", "",
       {{"(byId('steps').innerHTML.match(/<li/g) || []).length", "7"},
        {"/<li id=\"step-protect\" class=\"current\">5\\. Protection/.test(byId('steps').innerHTML)", "true"},
        {"(byId('steps').innerHTML.match(/current/g) || []).length", "1"}}},
      {"wizard opens a database the organisation has", "wizard-choose-database.htm", "",
       "byId('path').value = '/srv/Org.bds'; openChosen();",
       "document type 0\nvalidate /srv/Org.bds\nload /srv/Org.bds for Main Identity\nnavigate quorvane://provider/signin", {}},
      {"wizard open shows a file that is not a database", "wizard-choose-database.htm",
       "answers.fail.LoadDataStore = 'The file is not a Benivo database.';",
       "byId('path').value = '/srv/notes.bds'; openChosen();", "document type 0",
       {{kMessage, "The file is not a Benivo database."}}},
      // ---- the database upgrade ----
      {"the upgrade prompt asks the options of a schema-22 database first", "dialog-update-database-prompt.htm",
       "fakeClip.version = '22';", "upgrade();", "page dialog-update-database-options.htm",
       {{"byId('version').textContent", "22"}}},
      {"the upgrade prompt of a later schema starts at once", "dialog-update-database-prompt.htm",
       "fakeClip.version = '28';", "upgrade();", "dialog closed true", {}},
      {"the upgrade options go on the clipboard with their summary", "dialog-update-database-options.htm", "",
       "check('hhdonations', 'movedonations'); byId('household-affiliate').checked = true; start();",
       "dialog closed true",
       {{"fakeClip.nameformat + ' ' + fakeClip.orgmailing + ' ' + fakeClip.hhdonations + ' ' + fakeClip.orgdonations",
         "lnfn keep movedonations keep"},
        {"fakeClip.relationship + ' ' + fakeClip.household + ' [' + fakeClip.organization + ']'",
         "custom affiliatedonors []"},
        {"fakeClip.upgradeinfo.length", "7"},
        {"fakeClip.upgradeinfo[2]", "Donations given on behalf of a household: moved to the household"},
        {"fakeClip.upgradeinfo[6]", "Primary and billing contacts without donations: kept as donors"}}},
      {"the upgrade options go back to the prompt", "dialog-update-database-options.htm", "", "back();",
       "page dialog-update-database-prompt.htm", {}},
      {"the progress page lets every step run", "dialog-update-database.htm", "", "SetValue(55);", "",
       {{"ExecuteStep(5) + ' ' + ExecuteStep(101) + ' ' + done", "true true 0"}}},
      // ---- identities ----
      {"first use names the identity", "get-identity.htm", "", "byId('name').value = ' Ada '; onNext();",
       "navigate quorvane://provider/updates", {{"identityItems[0].Name", "Ada"}}},
      {"first use refuses the default name", "get-identity.htm", "", "byId('name').value = 'Main identity'; onNext();", "",
       {{kMessage, "Choose a name of your own."}, {"identityItems[0].Name", "Main Identity"}}},
      {"set identity lists and switches", "set-identity.htm",
       "identityItems.push({ Id: 'id2', Name: 'Grace <Hopper>' });",
       "check('identity', 'id2'); use();",
       "identity switched id2\nnavigate quorvane://provider/signin",
       {{"/Grace &lt;Hopper&gt;/.test(byId('identities').innerHTML)", "true"},
        {"/value=\"id1\" checked/.test(byId('identities').innerHTML)", "true"}}},
      {"identity manager removes another identity after asking", "identity-manager.htm",
       "identityItems.push({ Id: 'id2', Name: 'Grace' });", "removeAt(1);", "prompt Benivo\nidentity removed id2",
       {{"identityItems.length", "1"}, {"/Remove/.test(byId('identities').innerHTML)", "false"}}},
      {"identity manager keeps it when the answer is no", "identity-manager.htm",
       "identityItems.push({ Id: 'id2', Name: 'Grace' }); answers.prompt = 7;", "removeAt(1);", "prompt Benivo",
       {{"identityItems.length", "2"}}},
      {"identity manager opens the dialogs", "identity-manager.htm", "", "add(); rename(0);",
       "add identity dialog\nedit identity dialog id1", {}},
      {"identity dialog adds a new name", "dialog-add-edit-identity.htm", "", "byId('name').value = 'Grace'; ok();",
       "identity added Grace\ndialog closed true", {{"byId('heading').textContent", "Add a name"}}},
      {"identity dialog renames the one given", "dialog-add-edit-identity.htm", "fakeClip.identity = identityItems[0];",
       "byId('name').value = 'Ada'; ok();", "dialog closed true",
       {{"identityItems[0].Name", "Ada"}, {"byId('heading').textContent", "Change the name"}}},
      {"identity dialog refuses a name in use", "dialog-add-edit-identity.htm",
       "identityItems.push({ Id: 'id2', Name: 'Grace' });", "byId('name').value = 'grace'; ok();", "",
       {{kMessage, "Somebody of that name uses Benivo here already."}, {"identityItems.length", "2"}}},
      {"change identity name dialog", "dialog-change-identity-name.htm", "", "byId('name').value = 'Ada'; ok();",
       "dialog closed true", {{"identityItems[0].Name", "Ada"}}},
      {"change identity name refuses a blank", "dialog-change-identity-name.htm", "", "byId('name').value = ''; ok();", "",
       {{kMessage, "Type a name."}}},
      {"choose user name goes on to the sign-in", "choose-username.htm", "", "byId('name').value = 'Ada'; next();",
       "navigate quorvane://provider/signin", {{"identityItems[0].Name", "Ada"}}},
      {"updates remembers the choice", "updates.htm", "", "byId('automatic').checked = false; next();",
       "navigate quorvane://provider/signin", {{"fakePrefs['internet.updates|automatic']", "false"}}},
      // ---- database dialogs ----
      {"backup writes the archive and answers", "dialog-backup-database.htm", "", "byId('path').value = '/srv/Friends'; ok();",
       "backup /srv/Friends.bbf\ndialog closed true",
       {{"fakeClip.backuppath", "/srv/Friends.bbf"}}},
      {"backup proposes the database's name", "dialog-backup-database.htm", "", "", "",
       {{"byId('path').value", "/data/Friends.bbf"}}},
      {"backup of a server database asks for the file's folder", "dialog-backup-database.htm",
       "external.Document.Path = 'oak-circle';", "init(); var proposed = byId('path').value; byId('path').value = 'copy'; ok();",
       "", {{"proposed", ""}, {kMessage, "Give the backup file with its folder, or choose it with Browse…."}}},
      {"backup declined stays open", "dialog-backup-database.htm", "answers.backup = false;", "ok();",
       "backup /data/Friends.bbf", {{"fakeClip.backuppath", ""}}},
      {"backup shows the program's error", "dialog-backup-database.htm", "answers.fail.Backup = 'The folder no longer exists.';",
       "ok();", "", {{kMessage, "The folder no longer exists."}}},
      {"restore signs out, restores and opens", "dialog-restore-database.htm",
       "fakeClip.signedin = true; external.Security.SignedIn = true;", "byId('backup').value = '/srv/Friends.bbf'; ok();",
       "prompt Restore Database\nsignout\nrestore /srv/Friends.bbf to /data/Friends.bds\n"
       "load /data/Friends.bds for Main Identity\ndialog closed true",
       {{"fakeClip.restoredpath", "/data/Friends.bds"}}},
      {"restore asks before replacing", "dialog-restore-database.htm", "answers.prompt = 7;",
       "byId('backup').value = '/srv/Friends.bbf'; ok();", "prompt Restore Database", {}},
      {"restore needs a backup file", "dialog-restore-database.htm", "", "ok();", "",
       {{kMessage, "Choose the backup file to restore from."}}},
      {"restore of a missing backup neither asks nor signs out", "dialog-restore-database.htm",
       "fakeClip.signedin = true; external.Security.SignedIn = true;"
       "answers.fail.CheckRestoreFiles = \"The backup file '/srv/gone.bbf' could not be found.\";",
       "byId('backup').value = '/srv/gone.bbf'; ok();", "",
       {{kMessage, "The backup file '/srv/gone.bbf' could not be found."}, {"external.Security.SignedIn", "true"}}},
      {"restore shows a refused archive and stays", "dialog-restore-database.htm",
       "answers.fail.RestoreDatabase = 'The file is not a Benivo backup.';",
       "byId('backup').value = '/srv/x.bbf'; ok();", "prompt Restore Database",
       {{kMessage, "The file is not a Benivo backup."}}},
      // A restore that fails once the user is signed out opens the database the user had again
      // and leaves what failed for the pages after the sign-out.
      {"a restore that fails after the sign-out opens the database again and says what failed",
       "dialog-restore-database.htm",
       "fakeClip.signedin = true; external.Security.SignedIn = true;"
       "answers.fail.RestoreDatabase = \"The backup '/srv/x.bbf' does not hold a Benivo database: it has no tables.\";",
       "byId('backup').value = '/srv/x.bbf'; ok();",
       "prompt Restore Database\nsignout\nload /data/Friends.bds for Main Identity\ndialog closed false",
       {{"fakeSession['provider-notice']",
         "The restore from the backup did not finish: The backup '/srv/x.bbf' does not hold a Benivo database: it has "
         "no tables. Your database /data/Friends.bds is open again: sign in to go on working in it."},
        {kMessage, ""}}},
      {"a restore whose database cannot be opened again after the sign-out names both failures",
       "dialog-restore-database.htm",
       "fakeClip.signedin = true; external.Security.SignedIn = true;"
       "answers.fail.RestoreDatabase = 'The disk is full.'; answers.fail.Load = 'The file is locked.';",
       "byId('backup').value = '/srv/x.bbf'; ok();", "prompt Restore Database\nsignout\ndialog closed false",
       {{"fakeSession['provider-notice']",
         "The restore from the backup did not finish: The disk is full. Your database /data/Friends.bds could not be "
         "opened again: The file is locked."}, {kMessage, ""}}},
      {"restore chooses both files", "dialog-restore-database.htm", "answers.chosenFile = '/srv/chosen';",
       "browseBackup(); browseTarget();", "choose backup true\nchoose restore",
       {{"byId('backup').value", "/srv/chosen"}, {"byId('target').value", "/srv/chosen"}}},
      {"rename changes the database's name", "dialog-rename-database.htm", "", "byId('name').value = ' Park Friends '; ok();",
       "rename Park Friends\ndialog closed true", {{"fakeClip.name", "Park Friends"}}},
      {"rename refuses a blank", "dialog-rename-database.htm", "", "byId('name').value = ''; ok();", "",
       {{kMessage, "Type a name for the database."}}},
      {"storage folder dialog answers the new folder", "dialog-change-storage-folder.htm",
       "fakeClip.heading = 'FILE STORAGE'; fakeClip.storagefolder = '/srv/files';", "byId('path').value = '/srv/new'; ok();",
       "dialog closed true",
       {{"fakeClip.path", "/srv/new"}, {"byId('current').textContent", "/srv/files"}, {"byId('heading').textContent", "FILE STORAGE"}}},
      {"my preferences keep rows within the limits", "dialog-change-my-preferences.htm", "fakeClip.Description = 'Yours alone.';",
       "byId('rows').value = '99999'; ok();", "dialog closed true",
       {{"fakeDocPrefs['provider|rowsperpage']", "5000"}, {"byId('description').textContent", "Yours alone."}}},
      {"my preferences refuse a non-number", "dialog-change-my-preferences.htm", "", "byId('rows').value = 'ten'; ok();", "",
       {{kMessage, "Rows per page is a whole number."}}},
      {"home page dialog shows and hides the settings' parts", "dialog-homepage-customize.htm",
       "var cols = [{ field: 'news', Caption: 'News', Visible: true }, { field: 'tasks', Caption: '', Visible: false }];"
       "fakeClip.settings = { ColumnDefinitions: { Count: 2, Item: function (i) { return cols[i - 1]; } } };",
       "byId('column1').checked = false; byId('column2').checked = true; ok();", "dialog closed true",
       {{"cols[0].Visible", "false"}, {"cols[1].Visible", "true"}}},
      {"home page dialog keeps one part", "dialog-homepage-customize.htm",
       "var cols = [{ field: 'news', Caption: 'News', Visible: true }];"
       "fakeClip.settings = { ColumnDefinitions: { Count: 1, Item: function (i) { return cols[i - 1]; } } };",
       "byId('column1').checked = false; ok();", "",
       {{kMessage, "Keep at least one part of the home page."}, {"cols[0].Visible", "true"}}},
      {"phone settings in the database", "window-protected-phonesettings.htm",
       "fakeSettings['phone-areacode'] = '0113'; fakeSettings['phone-usmask'] = 'false';",
       "byId('countrycode').value = '44'; done(true);", "window closed",
       {{"fakeSettings['phone-countrycode']", "44"}, {"fakeSettings['phone-usmask']", "false"},
        {"fakeSession['ProtectedPhoneSettingsWindow-ReturnValue']", "true"}}},
      {"phone settings for the caller through the session", "window-protected-phonesettings.htm",
       "fakeSession['ProtectedPhoneSettingsWindow-ToFromDatabase'] = false; fakeSession['ProtectedPhoneSettingsWindow-AreaCode'] = '212';",
       "byId('areacode').value = '646'; done(true);", "window closed",
       {{"fakeSession['ProtectedPhoneSettingsWindow-AreaCode']", "646"}, {"fakeSettings['phone-areacode']", ""},
        {"fakeSession['ProtectedPhoneSettingsWindow-USMask']", "true"}}},
      {"phone settings cancelled", "window-protected-phonesettings.htm", "", "byId('areacode').value = '1'; done(false);",
       "window closed", {{"fakeSession['ProtectedPhoneSettingsWindow-ReturnValue']", "false"}, {"fakeSettings['phone-areacode']", ""}}},
      {"phone settings refuse a bad code", "window-protected-phonesettings.htm", "",
       "byId('countrycode').value = '+44'; done(true);", "", {{kMessage, "The country code is 1 to 4 digits."}}},
      // ---- social networks ----
      {"social message answers the typed text", "dialog-social-message.htm",
       "fakeClip.messagelength = 10; fakeClip.buttontext = 'Post';", "byId('text').value = ' Thank you '; ok();",
       "dialog closed true", {{"fakeClip.message", "Thank you"}, {"byId('ok').textContent", "Post"}}},
      {"social message keeps to its length", "dialog-social-message.htm", "fakeClip.messagelength = 5;",
       "byId('text').value = 'Thank you'; ok();", "",
       {{kMessage, "The message can have at most 5 characters."}, {"fakeClip.message", ""}}},
      {"social search answers the chosen profile", "dialog-social-search.htm",
       "fakeClip.searchvalue = 'Ada'; fakeClip.searchsite = 'Example';"
       "fakeClip.content = [{ id: 'p1', name: 'Ada L' }, { id: 'p2', name: '<Ada>', description: 'Leeds' }];",
       "check('result', '1'); ok();", "dialog closed true",
       {{"fakeClip.socialid", "p2"}, {"/&lt;Ada&gt; — Leeds/.test(byId('results').innerHTML)", "true"},
        {"byId('search').textContent", "Ada on Example"}}},
      {"social search needs a choice", "dialog-social-search.htm", "fakeClip.content = [];", "ok();", "",
       {{kMessage, "Choose one of the results."}, {"byId('results').innerHTML", "<p>Nothing was found.</p>"}}},
      {"navigation bar asks the step's page", "navbar-next.htm", "", "step('OnNavbarNext'); step('OnNavbarBack');",
       "page next\npage back", {}},
      {"social networks page lists the services", "manage-social.htm", "", "", "",
       {{"byId('linkedin').tag", "a"}, {"byId('notice').textContent", "Connecting Benivo to online social networks is not available in this version yet."}}},
      {"a social network says the connection is not there yet", "manage-twitter.htm", "", "connect();", "",
       {{kMessage, "Connecting Benivo to online social networks is not available in this version yet. Nothing is sent to or read from Twitter."},
        {"byId('notice').textContent", "Connecting Benivo to online social networks is not available in this version yet. Nothing is sent to or read from Twitter."}}},
      // ---- a database on a server, and moving one there ----
      {"server database is created, remembered and signed in to", "new-database.htm", "",
       "byId('name').value = 'Park'; byId('server').value = 'db.example.org'; byId('login').value = 'sa';"
       "byId('password').value = 'pw'; byId('sample').checked = true; byId('onserver').checked = true; placeChosen(); create();",
       "document type 1\ncreate Park on db.example.org for Main Identity login sa/pw sample true progress true\n"
       "load benivo_park for Main Identity on db.example.org as sa\nsignin\nstart application",
       {{"byId('progress').textContent", "Creating the database… 40%"}, {"byId('password').value", ""},
        {"fakeSession['provider-notice']",
         "The database \"benivo_park\" was made on the server \"db.example.org\". Colleagues open it with that name and server."}}},
      {"server database is named on the server from the organization", "new-database.htm", "",
       "byId('name').value = 'Park Trust'; byId('server').value = 'db'; byId('onserver').checked = true; placeChosen(); create();",
       "document type 1\ncreate Park Trust on db for Main Identity login / sample false progress true\n"
       "load benivo_park-trust for Main Identity on db as \nsignin\nstart application",
       {{"!byId('dbname')", "true"}}},
      {"server database needs the server", "new-database.htm", "", "byId('name').value = 'Park'; byId('onserver').checked = true; placeChosen(); create();", "",
       {{kMessage, "Give the organization, the server and your name."}}},
      {"server database refuses a password without its login", "new-database.htm", "",
       "byId('name').value = 'Park'; byId('server').value = 'db'; byId('password').value = 'pw'; byId('onserver').checked = true; placeChosen(); create();", "",
       {{kMessage, "Give the server login the password belongs to."}}},
      {"server database shows the server's refusal", "new-database.htm",
       "answers.fail.CreateDataStore = 'A database named Park is already on the server.';",
       "byId('message').textContent = 'an old error'; byId('name').value = 'Park'; byId('server').value = 'db'; byId('onserver').checked = true; placeChosen(); create();",
       "document type 1", {{kMessage, "A database named Park is already on the server."}, {"byId('create').disabled", "false"},
                           {"byId('progress').textContent", ""}}},
      {"server database whose sign-in is refused goes to the sign-in", "new-database.htm", "answers.refuseSignin = true;",
       "byId('name').value = 'Park'; byId('server').value = 'db'; byId('onserver').checked = true; placeChosen(); create();",
       "document type 1\ncreate Park on db for Main Identity login / sample false progress true\n"
       "load benivo_park for Main Identity on db as \nsignin\nnavigate quorvane://provider/signin", {}},
      {"new database shows the server's fields for a server, the folder for a file", "new-database.htm", "",
       "byId('onserver').checked = true; placeChosen();", "",
       {{"byId('serverfields').style.display", "block"}, {"byId('filefields').style.display", "none"},
        {"byId('wizard').style.display", "none"}}},
      {"new database opens on the file's fields", "new-database.htm", "", "", "",
       {{"byId('serverfields').style.display", "none"}, {"byId('filefields').style.display", "block"},
        {"byId('infile').checked", "true"}}},
      {"a server database is opened, remembered and signed in to", "choose-database.htm", "",
       "byId('server').value = ' db.example.org '; byId('database').value = 'benivo_park'; byId('login').value = 'sa';"
       "byId('password').value = 'pw'; openServer();",
       "document type 1\nvalidate benivo_park on db.example.org as sa/pw\n"
       "load benivo_park for Main Identity on db.example.org as sa\nnavigate quorvane://provider/signin",
       {{"byId('password').value", ""}, {kMessage, ""}}},
      // The start comes here when the remembered server could not be reached: the form holds it,
      // and its password goes back as it was kept (protected), never shown.
      {"the remembered server database is offered again", "choose-database.htm",
       "fakePrefs['provider|last-database-host'] = 'db'; fakePrefs['provider|last-database-path'] = 'benivo_park';"
       "fakePrefs['provider|last-database-username'] = 'sa'; fakePrefs['provider|last-database-password'] = 'bvsec1:kept';",
       "openServer();",
       "document type 1\nvalidate benivo_park on db as sa/bvsec1:kept\nload benivo_park for Main Identity on db as sa\n"
       "navigate quorvane://provider/signin",
       {{"byId('server').value", "db"}, {"byId('database').value", "benivo_park"}, {"byId('login').value", "sa"},
        {"byId('password').value", ""}, {"byId('password').placeholder", "as remembered"}}},
      {"another login does not take the remembered password", "choose-database.htm",
       "fakePrefs['provider|last-database-host'] = 'db'; fakePrefs['provider|last-database-path'] = 'benivo_park';"
       "fakePrefs['provider|last-database-username'] = 'sa'; fakePrefs['provider|last-database-password'] = 'bvsec1:kept';",
       "byId('login').value = 'ada'; openServer();",
       "document type 1\nvalidate benivo_park on db as ada/\nload benivo_park for Main Identity on db as ada\n"
       "navigate quorvane://provider/signin",
       {}},
      {"a server database needs the server and its name", "choose-database.htm", "",
       "byId('server').value = 'db'; openServer();", "", {{kServerMessage, "Give the server and the database."}}},
      {"a server database refused is shown and nothing is remembered", "choose-database.htm",
       "answers.fail.LoadDataStore = 'The Sql Server does not exist or access is denied.';",
       "byId('server').value = 'db'; byId('database').value = 'benivo_park'; openServer();", "document type 1",
       {{kServerMessage, "The Sql Server does not exist or access is denied."}}},
      // The port has a field of its own; written after the server with a colon it is taken too.
      {"a server's port in its own field", "choose-database.htm", "",
       "byId('server').value = 'db.example.org'; byId('port').value = '5433'; byId('database').value = 'benivo_park';"
       "byId('login').value = 'sa'; byId('password').value = 'pw'; openServer();",
       "document type 1\nvalidate benivo_park on db.example.org,5433 as sa/pw\n"
       "load benivo_park for Main Identity on db.example.org,5433 as sa\nnavigate quorvane://provider/signin", {}},
      {"a server's port written after a colon", "choose-database.htm", "",
       "byId('server').value = 'db.example.org:5433'; byId('database').value = 'benivo_park'; openServer();",
       "document type 1\nvalidate benivo_park on db.example.org,5433 as /\n"
       "load benivo_park for Main Identity on db.example.org,5433 as \nnavigate quorvane://provider/signin", {}},
      {"a port that is no number is refused", "choose-database.htm", "",
       "byId('server').value = 'db'; byId('port').value = '54a'; byId('database').value = 'benivo_park'; openServer();",
       "", {{kServerMessage, "The port must be a number from 1 to 65535, such as 5432."}}},
      {"a remembered port is shown in its own field", "choose-database.htm",
       "fakePrefs['provider|last-database-host'] = 'db,5433'; fakePrefs['provider|last-database-path'] = 'benivo_park';",
       "", "", {{"byId('server').value", "db"}, {"byId('port').value", "5433"}}},
      {"a store message keeps its line breaks as text", "choose-database.htm",
       "answers.fail.LoadDataStore = 'It cannot be opened:<br>1. a reason<BR>2. another';",
       "byId('path').value = '/srv/gone.bds'; openChosen();", "document type 0",
       {{kMessage, "It cannot be opened:\n1. a reason\n2. another"}}},
      // The file moves to a new database on the server; the program then signs in there.
      {"the file is moved to a server and opened there", "upsize-database.htm", "external.Security.SignedIn = true;",
       "byId('server').value = ' db.example.org '; byId('port').value = '5433'; byId('login').value = 'sa';"
       "byId('password').value = 'pw'; move();",
       "upsize Friends of the Park to db.example.org,5433 as sa/pw for Main Identity\nsignout\ndocument type 1\n"
       "load benivo_friends for Main Identity on db.example.org,5433 as sa\nnavigate quorvane://provider/signout",
       {{"fakeSession['provider-notice']",
         "The database was moved to the server as \"benivo_friends\": 3 tables with 9 rows."},
        {"byId('password').value", ""},
        {"byId('path').textContent", "/data/Friends.bds"}, {"byId('dbname').value", "Friends of the Park"}}},
      {"moving to a server needs the server", "upsize-database.htm", "", "move();", "",
       {{kMessage, "Give the name or address of the database server."}}},
      {"moving to a server needs a name there", "upsize-database.htm", "",
       "byId('server').value = 'db'; byId('dbname').value = ' '; move();", "",
       {{kMessage, "Give the name the database is to have on the server."}}},
      {"moving to a server refuses a password without its login", "upsize-database.htm", "",
       "byId('server').value = 'db'; byId('password').value = 'pw'; move();", "",
       {{kMessage, "Give the server login the password belongs to."}}},
      {"moving to a server refuses a port that is no number", "upsize-database.htm", "",
       "byId('server').value = 'db'; byId('port').value = '99999'; move();", "",
       {{kMessage, "The port must be a number from 1 to 65535, such as 5432."}}},
      {"a server's refusal to take the database is shown and the file stays open", "upsize-database.htm",
       "answers.fail.UpsizeDatabase = 'The database server \"db\" refused the login \"sa\".<br>Your database file has not been changed.';",
       "byId('server').value = 'db'; byId('login').value = 'sa'; move();", "",
       {{kMessage, "The database server \"db\" refused the login \"sa\".\nYour database file has not been changed."},
        {"byId('move').disabled", "false"}, {"byId('progress').textContent", ""}}},
      {"a server database is not moved again", "upsize-database.htm", "answers.documentType = 1;", "", "",
       {{kMessage, "This database is on a server already."}, {"byId('move').disabled", "true"}}},
      // ---- import ----
      {"import asks what is imported", "import-decide.htm", "", "check('kind', 'update'); next();",
       "navigate quorvane://provider/import-source", {{"fakeSession['import-start-type']", "update"}}},
      // New donors from the settings are no start of the new-database wizard ("new"), whose steps
      // the import pages would show beside them.
      {"an import of new donors is the settings' own", "import-decide.htm", "", "next();",
       "navigate quorvane://provider/import-source", {{"fakeSession['import-start-type']", "donors"}}},
      {"smart import starts its own steps", "import-decide.htm", "", "check('kind', 'smart'); next();",
       "navigate quorvane://provider/import-smartimport1", {{"fakeSession['import-start-type']", ""}}},
      {"import file chosen lists its worksheets", "import-source.htm",
       "answers.chosenFile = '/home/ada/Donors.xlsx'; answers.tables = 'Donors::Gifts::';",
       "browse(); check('table', 'Gifts'); OnNavbarNext();",
       "choose import file true\ntables 7 /home/ada/Donors.xlsx\nnavigate quorvane://provider/import-source-preview",
       {{"fakeSession['import-source-file']", "/home/ada/Donors.xlsx"}, {"fakeSession['import-source-type']", "7"},
        {"fakeSession['import-source-table']", "Gifts"}, {"fakeSession['import-source-headers']", "true"}}},
      {"a text file to import is one table", "import-source.htm", "", "byId('path').value = '/tmp/gifts.csv'; "
       "byId('headers').checked = false; OnNavbarNext();", "text copy /tmp/gifts.csv\nnavigate quorvane://provider/import-source-preview",
       {{"fakeSession['import-source-type']", "6"}, {"fakeSession['import-source-headers']", "false"}}},
      {"import refuses a file it cannot read", "import-source.htm", "", "byId('path').value = '/tmp/letter.pdf'; OnNavbarNext();",
       "", {{kMessage, "Benivo cannot read this kind of file. Choose an Excel, Access, text or CSV file."}}},
      {"import needs a file", "import-source.htm", "", "OnNavbarNext(); OnNavbarBack();",
       "navigate quorvane://provider/import-decide", {{kMessage, "Choose the file to import from."}}},
      {"import shows a file that cannot be opened", "import-source.htm",
       "answers.chosenFile = '/tmp/broken.mdb'; answers.fail.GetObjectNames = 'GetObjects: the file is not a database.';",
       "browse();", "choose import file true", {{kMessage, "GetObjects: the file is not a database."}}},
      {"import preview shows the first rows", "import-source-preview.htm",
       "fakeSession['import-source-file'] = '/tmp/g.xls'; fakeSession['import-source-type'] = '4';"
       "fakeSession['import-source-table'] = 'Gifts'; answers.columns = ['Name', 'Amount'];"
       "answers.rows = [['Ada <A>', 12.5], ['Bob', null]];", "OnNavbarNext();",
       "rows 4 /tmp/g.xls [Gifts] headers true top 10\nrows closed\nnavigate quorvane://provider/import-source-options",
       {{"byId('count').textContent", "The first 2 rows."},
        {"byId('rows').innerHTML", "<tr><th>Name</th><th>Amount</th></tr><tr><td>Ada &lt;A&gt;</td><td>12.5</td></tr>"
                                   "<tr><td>Bob</td><td></td></tr>"}}},
      {"import preview without a file says so", "import-source-preview.htm", "", "", "",
       {{kMessage, "Choose the file to import from first."}}},
      {"a folder of contact cards goes straight to the review", "import-source.htm", "",
       "byId('path').value = '/home/ada/Cards'; OnNavbarNext();", "exists? /home/ada/Cards\nnavigate quorvane://provider/import-review",
       {{"fakeSession['import-source-type']", "9"}, {"fakeSession['import-target']", "donors"},
        {"fakeSession['import-source-table']", ""}}},
      {"a folder of cards that is not there is refused", "import-source.htm", "",
       "byId('path').value = '/home/ada/gone/Cards/'; OnNavbarNext();", "exists? /home/ada/gone/Cards/",
       {{kMessage, "The folder /home/ada/gone/Cards/ cannot be found."}}},
      {"the review of a folder of cards names what each card gives", "import-review.htm",
       "fakeSession['import-source-file'] = '/home/ada/Cards'; fakeSession['import-source-type'] = '9';", "OnNavbarBack();",
       "fields donors\nnavigate quorvane://provider/import-source",
       {{"byId('columns').innerHTML", "<li>Each card's name, organisation, e-mail address, phone and mailing address</li>"},
        {"byId('target').textContent", "New donors, one for each contact card"}}},
      {"the smart import takes no folder of cards", "import-smartimport1.htm", "",
       "byId('path').value = '/home/ada/Cards'; OnNavbarNext();", "",
       {{kMessage, "Choose the file of payments: a workbook, a text or CSV file or an Access table."}}},
      {"the options keep what the rows are and how they find their donor", "import-options.htm",
       "fakeSession['import-start-type'] = 'new';", "check('target', 'gifts'); check('match', 'email'); OnNavbarNext();",
       "navigate quorvane://provider/import-source-mapping",
       {{"fakeSession['import-target']", "gifts"}, {"fakeSession['import-match']", "email"}}},
      {"changes at the start are changes found by number", "import-options.htm",
       "fakeSession['import-start-type'] = 'update';", "OnNavbarNext();", "navigate quorvane://provider/import-source-mapping",
       {{"fakeSession['import-target']", "updates"}, {"fakeSession['import-match']", "number"}}},
      {"columns are matched to fields by their headers", "import-mapping.htm",
       IMPORT_MDB_SOURCE "answers.columns = ['Surname', 'Mail', 'Notes']; answers.rows = [['Lee', 'a@b.org', 'x']];",
       "OnNavbarNext();",
       "fields donors\nrows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed\nnavigate quorvane://provider/import-review",
       {{"fakeSession['import-columns']", "last=Surname\nemail=Mail"}, {"byId('map-2').value", ""}}},
      {"two columns for one field are refused", "import-mapping.htm",
       IMPORT_MDB_SOURCE "answers.columns = ['Surname', 'Mail']; answers.rows = [];",
       "byId('map-1').value = 'last'; OnNavbarNext();", "fields donors\nrows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed",
       {{kMessage, "The columns \"Surname\" and \"Mail\" fill the same field; choose one."}}},
      {"a mapping of no column is refused", "import-mapping.htm",
       IMPORT_MDB_SOURCE "answers.columns = ['Surname']; answers.rows = []; fakeSession['import-columns'] = 'email=Other';",
       "OnNavbarNext();", "fields donors\nrows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed",
       {{kMessage, "Choose the field of at least one column."}}},
      // ---- the import's dialogs, reached from its steps ----
      {"a column's options dialog chooses the field it fills", "import-mapping.htm",
       IMPORT_MDB_SOURCE "answers.columns = ['Surname', 'Mail']; answers.rows = [['Lee', 'a@b.org']]; answers.dialogAnswer = 'email';",
       "columnOptions(0);", "fields donors\nrows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed\noptions dialog Surname",
       {{"byId('map-0').value", "email"}}},
      {"a column's options dialog starts at the field it fills", "import-mapping.htm",
       IMPORT_MDB_SOURCE "answers.columns = ['Surname', 'Mail']; answers.rows = [['Lee', 'a@b.org']]; answers.dialogAnswer = false;",
       "columnOptions(0); fakeSession.seen = fakeSession['import-column-field']; byId('map-1').value = ''; columnOptions(1);",
       "fields donors\nrows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed\noptions dialog Surname\noptions dialog Mail",
       {{"fakeSession.seen", "last"}, {"fakeSession['import-column-field']", ""}, {"byId('map-1').value", ""}}},
      {"a cancelled options dialog leaves the column's field", "import-mapping.htm",
       IMPORT_MDB_SOURCE "answers.columns = ['Surname']; answers.rows = [['Lee']]; answers.dialogAnswer = false;",
       "columnOptions(0);", "fields donors\nrows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed\noptions dialog Surname",
       {{"byId('map-0').value", "last"}}},
      {"a column given the payment type asks its options and keeps the answer", "import-mapping.htm",
       IMPORT_MDB_SOURCE "answers.fields = 'last|Last name::paymenttype|Payment type::'; answers.columns = ['Surname', 'Paid'];"
       "answers.rows = []; answers.dialogAnswer = true; answers.valueOption = 'skip';",
       "byId('map-1').value = 'paymenttype'; fieldChosen(1); OnNavbarNext();",
       "fields donors\nrows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed\npayment type dialog Paid Paid add\n"
       "navigate quorvane://provider/import-review",
       {{"fakeSession['import-columns']", "last=Surname\npaymenttype=Paid"}, {"fakeSession['import-value-options']", "paymenttype=skip"}}},
      {"a cancelled payment type dialog starts at the kept answer and leaves the column as it was", "import-mapping.htm",
       IMPORT_MDB_SOURCE "answers.fields = 'last|Last name::paymenttype|Payment type::'; answers.columns = ['Surname', 'Paid'];"
       "answers.rows = []; answers.dialogAnswer = false; fakeSession['import-value-options'] = 'paymenttype=skip';",
       "byId('map-1').value = 'paymenttype'; fieldChosen(1);",
       "fields donors\nrows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed\npayment type dialog Paid Paid skip",
       {{"byId('map-1').value", ""}, {"fakeSession['import-value-options']", "paymenttype=skip"}}},
      {"a column named as a custom field fills it", "import-mapping.htm",
       IMPORT_MDB_SOURCE "answers.fields = 'last|Last name::custom100|Level (donor\\'s custom field)::"
       "giftcustom3|Tribute (gift\\'s custom field)::'; answers.columns = ['Surname', 'LEVEL', 'Tribute']; answers.rows = [];",
       "OnNavbarNext();",
       "fields donors\nrows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed\nnavigate quorvane://provider/import-review",
       {{"fakeSession['import-columns']", "last=Surname\ncustom100=LEVEL\ngiftcustom3=Tribute"}}},
      {"the custom fields dialog chooses the custom field a column fills", "import-mapping.htm",
       IMPORT_MDB_SOURCE "fakeSession['import-target'] = 'gifts'; answers.fields = 'amount|Gift amount::giftcustom3|Tribute (gift\\'s custom field)::';"
       "answers.columns = ['In memory of']; answers.rows = []; answers.dialogAnswer = true; answers.customFieldId = 3;",
       "customField(0);",
       "fields gifts\nrows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed\ncustom field dialog 2",
       {{"byId('map-0').value", "giftcustom3"}}},
      {"a custom field not in use is refused, and a cancel changes nothing", "import-mapping.htm",
       IMPORT_MDB_SOURCE "answers.columns = ['Surname', 'Size']; answers.rows = []; answers.dialogAnswer = true; answers.customFieldId = 9;",
       "customField(1); answers.dialogAnswer = false; customField(0);",
       "fields donors\nrows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed\ncustom field dialog -1\ncustom field dialog -1",
       {{"byId('map-1').value", ""}, {"byId('map-0').value", "last"},
        {kMessage, "That custom field is not in use: show it among the custom fields in the settings first."}}},
      {"the name-splitting dialog is given the column and its rows", "import-mapping.htm",
       IMPORT_MDB_SOURCE "answers.columns = ['Id', 'Name']; answers.rows = [['1', 'John and Mary Smith']];",
       "splitNames(1);",
       "fields donors\nrows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed\n"
       "rows 3 /tmp/d.mdb [Donors] headers true top 5\nparse name dialog Name first John and Mary Smith\nrows closed",
       {}},
      {"the source menu leads to the smart import", "import-source.htm", "answers.dialogAnswer = 'smart';", "otherSources();",
       "source menu dialog\nnavigate quorvane://provider/import-smartimport1", {}},
      {"the source menu leads to a folder of cards", "import-source.htm",
       "answers.dialogAnswer = 'cards'; answers.chosenFolder = '/home/ada/cards';", "otherSources();", "source menu dialog",
       {{"byId('path').value", "/home/ada/cards"}}},
      {"a cancelled source menu changes nothing", "import-source.htm", "answers.dialogAnswer = false;", "otherSources();",
       "source menu dialog", {{"byId('path').value", ""}}},
      {"the options dialog answers the field chosen", "import-dialogfieldoptions.htm",
       "fakeClip.sourceField = 'Surname'; fakeSession['import-target'] = 'gifts';", "byId('field').value = 'last'; answerFieldOptionsDialog();",
       "fields gifts\ndialog closed last", {{"byId('column').textContent", "The column Surname"}}},
      {"the options dialog starts at the column's field, and OK keeps it", "import-dialogfieldoptions.htm",
       "fakeClip.sourceField = 'Mail'; fakeSession['import-column-field'] = 'email';", "answerFieldOptionsDialog();",
       "fields donors\ndialog closed email", {{"byId('field').value", "email"}}},
      {"the options dialog answers a column not imported", "import-dialogfieldoptions.htm", "fakeClip.sourceField = 'Notes';",
       "answerFieldOptionsDialog();", "fields donors\ndialog closed ", {}},
      {"the source menu answers the source chosen", "import-dialog-sourcemenu.htm", "",
       "check('source', 'cards'); answerSourceMenuDialog();", "dialog closed cards", {}},
      {"the name-splitting dialog shows the column's first five values", "import-dialog-parsename.htm",
       "answers.columns = ['Id', 'Name']; answers.rows = [[1, 'A'], [2, 'B & C'], [3, null], [4, 'D'], [5, 'E'], [6, 'F']];"
       "fakeClip.sourceField = 'Name'; fakeClip.importRs = importRows();", "",
       "", {{"byId('values').innerHTML", "<li>A</li><li>B &amp; C</li><li></li><li>D</li><li>E</li>"},
            {"byId('column').textContent", "The column Name"}}},
      {"the name-splitting dialog without rows says so", "import-dialog-parsename.htm", "fakeClip.sourceField = 'Name';", "", "",
       {{kMessage, "There are no rows to show."}}},
      {"the custom-field dialog answers the donors' field chosen", "import-dialogcustomfield.htm",
       "fakeClip.CustomType = -1; external.Modules.Provider.CustomFields = {"
       "  Definitions: function (all) { rec('donor fields ' + all); return { Count: 2, Item: function (i) { return [{ id: 7, Caption: 'Shirt size' }, { id: 9, Caption: 'Pet' }][i - 1]; } }; },"
       "  Definitions2: function () { rec('gift fields'); return { Count: 0 }; } };",
       "check('customfield', '9'); answerCustomFieldDialog();", "donor fields true\ndialog closed true",
       {{"fakeClip.CustomFieldId", "9"}}},
      {"the custom-field dialog of gifts with none says so", "import-dialogcustomfield.htm",
       "fakeClip.CustomType = 2; external.Modules.Provider.CustomFields = {"
       "  Definitions2: function (all) { rec('gift fields ' + all); return { Count: 0 }; } };",
       "answerCustomFieldDialog();", "gift fields true",
       {{"byId('fields').innerHTML", "<p>The database has no custom fields of this kind yet.</p>"}, {"byId('ok').disabled", "true"},
        {kMessage, "Choose the custom field the column fills."}, {"fakeClip.CustomFieldId", ""}}},
      {"the custom-field dialog of another kind offers nothing", "import-dialogcustomfield.htm", "fakeClip.CustomType = 5;", "", "",
       {{kMessage, "There are no custom fields of this kind."}, {"byId('ok').disabled", "true"}}},
      {"the review writes the map before the preview", "import-review.htm",
       IMPORT_MDB_SOURCE "fakeSession['import-columns'] = 'last=Surname';", "OnNavbarNext();",
       "fields donors\nmap 3 /tmp/d.mdb [Donors] true donors number last=Surname\nnavigate quorvane://provider/import-preview",
       {{"byId('columns').innerHTML", "<li>Surname → Last name</li>"}}},
      {"what the map refuses is said and the step stays", "import-review.htm",
       IMPORT_MDB_SOURCE "answers.fail.WriteMap = 'Choose the column that holds the donor number.';", "OnNavbarNext();",
       "fields donors", {{kMessage, "Choose the column that holds the donor number."}}},
      {"the choices are saved as a configuration", "import-review.htm",
       IMPORT_MDB_SOURCE "fakeSession['import-columns'] = 'last=Surname'; answers.chosenFile = '/tmp/donors.bic';",
       "saveImportConfig();",
       "fields donors\nsave config as false\nsave config /tmp/donors.bic import-target=;import-match=;import-columns=last%3DSurname;import-value-options=",
       {{"byId('saved').textContent", "The choices were saved in /tmp/donors.bic."}}},
      {"saved choices fill the steps", "import-options2.htm",
       "answers.chosenFile = '/tmp/bank.bic'; answers.config = 'import-target=gifts\\r\\nimport-match=email\\nimport-columns=email%3DPayer%0Aamount%3DPaid\\nother=x';",
       "openConfig();", "choose config true\nload config /tmp/bank.bic\nnavigate quorvane://provider/import-source-options",
       {{"fakeSession['import-target']", "gifts"}, {"fakeSession['import-columns']", "email=Payer\namount=Paid"},
        {"'other' in fakeSession", "false"}}},
      {"a file without choices is refused", "import-options2.htm",
       "answers.chosenFile = '/tmp/letter.bic'; answers.config = 'Dear friend';", "openConfig();",
       "choose config true\nload config /tmp/letter.bic", {{kMessage, "The file holds no import choices."}}},
      {"the preview shows what each row would become", "import-preview.htm",
       "answers.outcome = { Result: 0, Records: 2, Problems: 1, NotImported: 1, Lines: 'Ann Lee\\timported\\t\\nRow 2\\tnot imported\\tNo <name>.\\n' };",
       "", "run 2 25",
       {{"byId('count').textContent", "The first 2 rows: 1 would be imported, 1 would not."},
        {"byId('log').innerHTML",
         "<tr><th>Row</th><th>Result</th><th>What the import says</th></tr><tr class=\"ok\"><td>Ann Lee</td><td>would be "
         "imported</td><td></td></tr><tr class=\"problem\"><td>Row 2</td><td>would not be imported</td><td>No &lt;name&gt;.</td></tr>"}}},
      {"the import runs and shows its record log", "import-perform.htm",
       "answers.outcome = { Result: 0, Records: 3, Problems: 2, NotImported: 1, Lines: 'Ann Lee\\timported\\t\\n' };", "start(); start();",
       "allowed? settings/database\nallowed? settings/database\nrun 3 0\nrefresh imported donors",
       {{"byId('summary').textContent", "3 rows were read: 2 imported (1 with a warning), 1 not imported."},
        {"byId('after').style.display", "block"}}},
      {"the import needs the import right", "import-perform.htm", "answers.allowed = false;", "start();",
       "allowed? settings/database\nallowed? settings/database",
       {{kMessage, "You do not have permission to import records. Ask the administrator for the right to edit the "
                   "\"Importing, Exporting and Data Management\" section."},
        {"byId('start').disabled", "true"}}},
      {"a failed import says nothing was written", "import-perform.htm",
       "answers.outcome = { Result: 1, Message: 'Import failed!', Records: 0, Problems: 0, Lines: '' };", "OnNavbarNext();",
       "allowed? settings/database\nallowed? settings/database\nrun 3 0",
       {{kMessage, "The import failed and nothing was written.\nImport failed!"}, {"byId('start').disabled", "false"}}},
      {"the smart import is for gifts", "import-smartimport1.htm", "",
       "byId('path').value = '/tmp/bank.csv'; OnNavbarNext();",
       "text copy /tmp/bank.csv\nnavigate quorvane://provider/import-smartimport2",
       {{"fakeSession['import-target']", "gifts"}, {"fakeSession['import-source-copy']", "Import/temp-import.txt"}}},
      {"a payment's columns and how it finds its donor", "import-smartimport2.htm",
       IMPORT_MDB_SOURCE "answers.columns = ['Paid', 'On', 'Payer', 'Ref']; answers.rows = [['10', '4/1/2026', 'a@b.org', 'r1']];"
       "answers.fields = 'email|E-mail address::amount|Gift amount::date|Gift date::giftnotes|Notes on the gift::';",
       "byId('col-amount').value = 'Paid'; byId('col-payer').value = 'Payer'; byId('col-date').value = 'On'; OnNavbarNext();",
       "rows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed\nfields gifts\nnavigate quorvane://provider/import-smartimport25",
       {{"fakeSession['import-columns']", "amount=Paid\ndate=On\nemail=Payer"}, {"fakeSession['import-match']", "email"}}},
      {"a payment needs its date", "import-smartimport2.htm",
       IMPORT_MDB_SOURCE "answers.columns = ['Paid', 'Payer']; answers.rows = [];",
       "byId('col-amount').value = 'Paid'; byId('col-payer').value = 'Payer'; OnNavbarNext();",
       "rows 3 /tmp/d.mdb [Donors] headers true top 1\nrows closed\nfields gifts", {{kMessage, "Choose the column of the date."}}},
      {"every payment is matched before the import", "import-smartimport25.htm",
       IMPORT_MDB_SOURCE "fakeSession['import-target'] = 'gifts'; fakeSession['import-match'] = 'email'; fakeSession['import-columns'] = 'email=Payer';"
       "answers.outcome = { Result: 0, Records: 4, Problems: 1, NotImported: 1, Lines: '' };",
       "OnNavbarNext();",
       "map 3 /tmp/d.mdb [Donors] true gifts email email=Payer\nrun 2 0\nnavigate quorvane://provider/import-smartimport3",
       {{"byId('count').textContent", "All 4 rows: 3 would be imported, 1 would not."}, {"fakeSession['import-smart-found']", "3"}}},
      {"the smart import says what it will do", "import-smartimport3.htm",
       "fakeSession['import-smart-found'] = '3'; fakeSession['import-smart-left'] = '1';", "OnNavbarBack();",
       "navigate quorvane://provider/import-smartimport25",
       {{"byId('summary').textContent",
         "3 payments find their donors and become gifts; 1 payment finds no donor and is left out."}}},
      {"the smart import's gifts need the import right", "import-smartimport4.htm", "answers.allowed = false;", "OnNavbarNext();",
       "allowed? settings/database\nallowed? settings/database", {{"byId('start').disabled", "true"}}},
      // ---- dialogs of the import and the records ----
      {"edit transaction writes the caller's own object", "dialog-edit-transaction.htm",
       "var t = { Date: '2026-01-02', Amount: '12.50', Name: 'Ada \"A\"', Description: 'old' }; fakeClip.transaction = t;",
       "byId('field-amount').value = ' 15.00 '; byId('field-name').value = 'Ada Lovelace'; "
       "byId('field-description').value = 'new'; ok();",
       "dialog closed true",
       {{"t.Amount", "15.00"}, {"t.Name", "Ada Lovelace"}, {"t.Date", "2026-01-02"}, {"t.Description", "new"},
        {"'Reference' in t", "false"}}},
      {"edit transaction refuses an amount that is no number", "dialog-edit-transaction.htm",
       "var t = { Amount: '12.50' }; fakeClip.transaction = t;", "byId('field-amount').value = 'twelve'; ok();", "",
       {{kMessage, "The amount is not a number."}, {"t.Amount", "12.50"}}},
      {"edit transaction refuses a date it cannot read", "dialog-edit-transaction.htm",
       "var t = { Date: '4/1/2026' }; fakeClip.transaction = t;", "byId('field-date').value = 'soon'; ok();", "",
       {{kMessage, "The date cannot be read as a date."}, {"t.Date", "4/1/2026"}}},
      {"edit transaction without one says so", "dialog-edit-transaction.htm", "", "ok();", "",
       {{kMessage, "There is no transaction to edit."}, {"byId('ok').disabled", "true"}}},
      {"required fields are listed", "dialog-required-fields.htm", "fakeClip.message = 'Last name\\nCity';", "ok();",
       "dialog closed true", {{"byId('fields').textContent", "Last name\nCity"}}},
  };
  // A new row needs no other change than its entry above, and its place among the others does not
  // matter, since each is run on a page of its own. When a page starts to make another recorded
  // call while loading, the log of every row on that page changes with it, even where the gesture
  // has nothing to do with the new call.
  return cases;
}

// Runs the whole table as one test. The expectations used in it are of the kind that record a
// failure and go on, so one run reports all rows that differ instead of the first. That is also
// why each row needs its trace: the test's own name says nothing about the page concerned.
TEST(CorePages, EachPageDoesWhatItsGestureAsks) {
  // By reference, because a row holds a vector of checks that would otherwise be copied each time
  // round.
  for (const auto& c : Cases()) {
    // The trace belongs to this pass of the loop and is taken away at its end, so a failure is
    // labelled with its own row alone. The page's file name is added because several rows describe
    // the same kind of behaviour on different pages. It stands before the page is made, so that it
    // covers the loading too.
    SCOPED_TRACE(std::string(c.name) + " (" + c.page + ")");
    // Loads the page with the row's answers and runs its onload, in an engine that no other row
    // has touched. What happens here already counts for the row: the calls the loading makes are
    // the first lines of the log compared below. It stands outside the try, which covers the
    // gesture alone.
    PageRun page(c.page, c.setup);
    // The gesture is run by itself inside the try, so that an exception out of it is charged to
    // this row and the table goes on. A refusal by the program is meant to be caught by the page
    // and shown in its message; it should not get as far as this handler.
    try {
      // The gesture runs to its end before the call returns. Its effects stay in the engine, where
      // the log and the checks then read them.
      page.Run(c.action);
    } catch (const std::exception& e) {
      // Records the failure without leaving the function, along with the exception's text; the
      // trace set above supplies the row and the page.
      ADD_FAILURE() << e.what();
      // After an exception the gesture stopped half-way, so its log and its fields would differ
      // too and merely bury the cause under further failures. The next row starts on a fresh page
      // and is not affected.
      continue;
    }
    // Log returns a std::string, so the comparison with the row's pointer is one of contents. For
    // the wizard that creates Org and has its sign-in refused, the lines must be document type,
    // create, load, signin new and the navigation to the sign-in page, in that order: the database
    // has to be loaded before anyone can sign in to it.
    EXPECT_EQ(page.Log(), c.log);
    // A check that fails does not stop those after it. The expression is printed with the failure,
    // because the two values alone, such as "" against "Ada", would not say which field or setting
    // was read. With an empty list the loop does nothing and the row rests on its log.
    for (const auto& [expression, expected] : c.checks) EXPECT_EQ(page.Text(expression), expected) << expression;
  }
}

// Every page the program names for the core's routes and dialogs is there, and its scripts
// load and its onload runs.
TEST(CorePages, ThePagesTheProgramNamesExist) {
  // A list of its own, beside the table, because it asks less: pages here need not have a row with
  // a gesture, and pages that have one are opened here again in another state. What must hold is
  // that the page can be read, that each script it includes is found in the pages folder, and that
  // its onload ends without an exception when the program has supplied nothing.
  for (const char* page :
       {"new-database-wizard-start.htm", "new-database-wizard-orginfo.htm", "new-database-wizard-contact.htm",
        "new-database-wizard-defaults.htm", "new-database-wizard-protect.htm", "new-database-wizard-protect-password.htm",
        "new-database-wizard-yourdata.htm", "new-database-wizard-finish.htm", "new-database-wizard-taskmenu.htm",
        "wizard-new-database.htm", "wizard-choose-database.htm", "new-database-instructions.htm", "get-identity.htm",
        "set-identity.htm", "identity-manager.htm", "choose-username.htm", "dialog-add-edit-identity.htm",
        "dialog-change-identity-name.htm", "dialog-backup-database.htm", "dialog-restore-database.htm",
        "dialog-rename-database.htm", "dialog-change-storage-folder.htm", "titlebar-standard-setup.htm", "navbar-next.htm",
        "updates.htm", "dialog-change-my-preferences.htm", "dialog-homepage-customize.htm",
        "window-protected-phonesettings.htm", "dialog-social-message.htm", "dialog-social-search.htm",
        "dialog-edit-transaction.htm", "dialog-required-fields.htm", "import-dialogcustomfield.htm",
        "import-dialoggroup1.htm", "import-dialogpaymenttype.htm", "import-dialog-membershipstatus.htm",
        "import-dialog-membershiplevel.htm", "import-dialogfieldoptions.htm", "import-dialog-sourcemenu.htm",
        "import-dialog-parsename.htm"}) {
    // The list is run by one test, so the name of the page goes with each failure; the exception
    // from a script need not mention it.
    SCOPED_TRACE(page);
    // The page is made and dropped within the statement, as loading it is the entire check. The
    // empty setup matters: no file to import, no transaction on the clipboard and no dialog
    // settings are given, so the onload has to cope with their absence. A page may well show a
    // message about that and still pass, since neither its log nor its elements are read here.
    // When one page throws, the failure is recorded and the loop goes on to the next.
    EXPECT_NO_THROW(PageRun(page, ""));
  }
}

// The value-list dialogs of the import (groups, payment types, membership statuses and levels)
// name the column the program gave, start from adding an unknown value, and answer the choice on
// the clipboard, where the program reads it after the page closed.
TEST(CorePages, TheImportValueListDialogsAnswerOnTheClipboard) {
  // The four pages are held to the same contract, so one body serves them all: the same clipboard
  // entries going in, the same name `valueoption` for the radio buttons, the same function for OK
  // and the same entry coming out. A page that renamed any of these would fail here even if it
  // worked by itself.
  for (const char* page : {"import-dialoggroup1.htm", "import-dialogpaymenttype.htm", "import-dialog-membershipstatus.htm",
                           "import-dialog-membershiplevel.htm"}) {
    // Without the page's name a failure could not be told from the same one on another of the
    // four.
    SCOPED_TRACE(page);
    // The clipboard entries are set before the page's scripts run, because the heading checked
    // next is written while the page loads. Here the column has both a name and a caption; the
    // second page below is given the name alone.
    PageRun chosen(page, "fakeClip.sourceFieldName = 'DTYPE'; fakeClip.sourceFieldDisplay = 'Donor Type';");
    // The caption comes first and the column's own name follows in brackets, so that the user can
    // find the column in the file by either.
    EXPECT_EQ(chosen.Text("byId('column').textContent"), "The column Donor Type (DTYPE)");
    // Read before anything is chosen, so this is the choice a user confirms by pressing OK at
    // once. The button is found by its id, and its `checked` property comes back as the text
    // "true".
    EXPECT_EQ(chosen.Text("byId('valueoption-add').checked"), "true");
    // check() goes over the elements of that name and sets each one's `checked` to whether its
    // value is the one given. Choosing skip thus clears the button for adding, as a browser does
    // within a group of radio buttons; setting skip alone would have left two chosen.
    chosen.Run("check('valueoption', 'skip'); answerValueListDialog();");
    // The whole log is this one line: the page asks the program for nothing while it loads, and
    // the true is the ReturnValue set before Close. A page that closed first and set its answer
    // afterwards would log another value.
    EXPECT_EQ(chosen.Log(), "dialog closed true");
    // The true in the log says only that the user answered. Which answer it was is carried by this
    // entry, so both have to be right for the import to treat unknown values as the user wished.
    EXPECT_EQ(chosen.Text("fakeClip.valueoption"), "skip");
    // A second page rather than the first used again: its clipboard is new, so neither the caption
    // nor the choice of skip made above is still there. This time the program gives no caption for
    // the column.
    PageRun none(page, "fakeClip.sourceFieldName = 'DTYPE';");
    // Without a caption the name stands alone, and neither empty brackets nor the word undefined
    // shows in the heading.
    EXPECT_EQ(none.Text("byId('column').textContent"), "The column DTYPE");
    // check() marks a button only when its value equals the one given, so asking for `none` takes
    // the preselected choice away and leaves the group with nothing chosen. This is how the test
    // reaches a state that the preselected button otherwise prevents.
    none.Run("check('valueoption', 'none'); answerValueListDialog();");
    // No line was recorded, so the dialog was not closed: the user stays on the page and can still
    // choose. An answer of false would not do here, since it would read as a cancelled dialog.
    EXPECT_EQ(none.Log(), "");
    // The refusal has to say what is wanted, since nothing else on the page changes. The same
    // sentence is expected of all four pages, whichever list they deal with.
    EXPECT_EQ(none.Text(kMessage), "Choose what becomes of a value the list does not have.");
  }
}

// Every page a route of the provider module loads is installed, and its scripts and onload run.
TEST(CorePages, EveryRoutedPageOpens) {
  // Takes the pages from the program's own table of routes instead of a list written here, so a
  // route added there is covered without a change to this test. A route may name up to four pages,
  // one for each part of the window, and each is opened by itself: this test does not look at how
  // they work together.
  for (const ProviderRoute& route : ProviderRoutes())
    for (std::string_view page : {route.titlebar, route.panel, route.navbar, route.wizardPanel}) {
      // A route that does not fill one of the four parts has an empty name there. That is no page
      // to look for, and it must not count as a missing one.
      if (page.empty()) continue;
      // Both parts are needed in the trace: the path says which route to correct, the page which
      // file is missing or fails. The string views are made into strings because a view cannot be
      // joined to text with a plus.
      SCOPED_TRACE(std::string(route.path) + ": " + std::string(page));
      // One try for each page, inside both loops, so that a page that fails to open keeps neither
      // the other parts of its route nor the routes after it from being opened.
      try {
        PageRun run{std::string(page), ""};
      } catch (const std::exception& e) {
        // Names the cause, for example the file ReadPage could not open, and lets the loops go on.
        ADD_FAILURE() << e.what();
      }
    }
}

// "Rename this database…" opens the program's rename dialog; a name taken is said beside the
// database's care, a cancelled dialog says nothing.
TEST(CorePages, TheStartPageRenamesTheDatabaseThroughItsDialog) {
  PageRun page("startpage.htm", R"JS(
    external.Modules.Provider.Dialogs.RenameDatabase = function () {
      rec('rename dialog');
      if (answers.renameCancelled) return false;
      external.Document.Name = 'Park Friends';
      return true;
    };
  )JS");
  // The cancelled dialog is tried first, while the note is still empty. After a successful rename
  // its text would already be there, and the next check could not tell whether the cancel had
  // written it.
  page.Run("answers.renameCancelled = true; renameDatabase();");
  // The dialog ran and returned false, so the page must not announce a new name. An empty text
  // here also shows that loading the page put nothing in the note.
  EXPECT_EQ(page.Text("byId('note').textContent"), "");
  // The flag has to be cleared by hand, as it stays set in the engine after the first gesture. The
  // page is the same one, so this also shows that a cancelled dialog does not stand in the way of
  // a second attempt.
  page.Run("answers.renameCancelled = false; renameDatabase();");
  // The log was not emptied in between, so there is one line for each of the two gestures. That
  // there is no third also shows that the page does not rename by other means, through Document's
  // ChangeName for example, which would record a line of its own.
  EXPECT_EQ(page.Log(), "rename dialog\nrename dialog");
  EXPECT_EQ(page.Text("byId('note').textContent"), "The database is now named Park Friends.");
  EXPECT_EQ(page.Text("byId('note').style.display"), "block");
}

// After a change to the document the program runs the start page's OnPageUpdate: each deferred
// widget that was asked for its content is asked again (the tasks widget then lists a task just
// added); one not yet in view, and one the user hid, are not.
TEST(CorePages, ThePageUpdateAsksTheDeferredWidgetsForTheirContentAgain) {
  PageRun page("startpage.htm", R"JS(
    var setTimeout = function (f) { f(); };
    external.Modules.Benivo = { Widgets: { GetNewWidgetDeferredEventData: function () { return {}; } } };
    external.Modules.Loader = { FireEvent: function (name, data) {
      rec(name + ' ' + data.Widget.Key + ' ' + data.LocationKey + ' ' + data.ContentElement.id); } };
  )JS");
  // Sets up three deferred widgets that differ in one respect each: tasks is visible and has been
  // asked for its content, later is visible but was not asked, hidden was asked and is not
  // visible. The elements get a getElementsByTagName of their own, since makeElement provides
  // none. The log is emptied just before the update: the first requests are mere preparation, and
  // their lines would hide what the update itself asked.
  page.Run(R"JS(
    function box(n, key, visible) {
      var body = makeElement({ tag: 'div', id: 'widget-body-' + n });
      body.getElementsByTagName = function () { return []; };
      var w = { n: n, key: key, object: { Key: key }, visible: visible, deferred: true, source: 'sdk' };
      startWidgets.push(w);
      return { w: w, body: body };
    }
    var tasks = box(1, 'actions-opentasks', true), later = box(2, 'grants-deadlines', true), hidden = box(3, 'events-next', false);
    requestWidgetContent(tasks.w, 1, tasks.body);
    requestWidgetContent(hidden.w, 3, hidden.body);
    hidden.w.visible = false;
    log = [];
    OnPageUpdate();
  )JS");
  // One line out of three widgets. A line for widget-body-2 would mean that the update loads
  // content the user has not scrolled to yet, one for widget-body-3 that it does work for a widget
  // that is not shown.
  EXPECT_EQ(page.Log(), "widgets-content actions-opentasks startpage widget-body-1");
  // Two updates in a row, to show that the first did not use up the widget's state: having been
  // asked once, it is asked at each later update. `rec` looks the log up by its global name, so
  // assigning a new array is enough to empty it.
  page.Run("log = []; OnPageUpdate(); OnPageUpdate();");
  // Two equal lines for two updates: the second is neither left out as a repetition nor doubled,
  // and the two other widgets have still not joined in.
  EXPECT_EQ(page.Log(), "widgets-content actions-opentasks startpage widget-body-1\n"
                        "widgets-content actions-opentasks startpage widget-body-1");
}

}  // namespace
// A widget's listed notes (the tasks widget's, class body-text) show as the user reads them:
// a body the program wrote as markup as its lines, a typed one as typed, a tag in it never run;
// the options' refill shows its notes so too, and a note already shown is not read again.
TEST(CorePages, AWidgetsNotesShowAsTheirTextOnceFilledOrRefilled) {
  // The program's side is played by `filled`, which replaces the list of notes with new ones whose
  // textContent is the raw body. The content event brings four: markup with entities and a line
  // break, a typed text with a bare less-than sign, a text with an image tag, and an escaped tag
  // that the user typed. The options event brings one with two paragraphs. Track answers at once,
  // so the options menu needs no user to finish.
  PageRun page("startpage.htm", R"JS(
    var setTimeout = function (f) { f(); };
    var notes = [];
    function filled(bodies) {
      notes = bodies.map(function (b) { return { className: 'body-text', textContent: b }; });
    }
    external.Modules.Benivo = { Widgets: {
      GetNewWidgetDeferredEventData: function () { return {}; },
      GetNewWidgetOptionsEventData: function () { return {}; },
      GetNewWidgetOptionsActionEventData: function () { return {}; } } };
    external.Modules.Loader = { FireEvent: function (name) {
      if (name === 'widgets-content') filled(['Job: Fix &lt;roof&gt;<br>Hours: 3', 'a < b', 'Hi<img src=x onerror="__ran = 1">',
                                                  '&lt;b&gt;Bold&lt;/b&gt; is typed']);
      if (name === 'widgets-options-action') filled(['<p>Call</p><p>Ann &amp; Bo</p>']);
    } };
    external.CreateObject = function () {
      return { ItemCount: 0, AppendItem: function () { }, Track: function () { return 102; } };
    };
  )JS");
  page.Run(R"JS(
    var body = makeElement({ tag: 'div', id: 'widget-body-1' });
    body.getElementsByTagName = function () { return []; };
    body.querySelectorAll = function (selector) {
      return notes.filter(function (n) { return selector === '.' + n.className; });
    };
    makeElement({ tag: 'span', id: 'widget-options-1' }).getBoundingClientRect = function () { return { right: 0, bottom: 0 }; };
    var w = { n: 1, key: 'actions-opentasks', object: { Key: 'actions-opentasks' }, visible: true, deferred: true, source: 'sdk' };
    startWidgets.push(w);
    requestWidgetContent(w, 1, body);
    var first = notes.map(function (n) { return n.textContent; }).join('|');
    showBodyTexts(body);
  )JS");
  // Four notes, parted by a bar. The first had its entities turned into characters and its line
  // break tag into a line break. The second has a less-than sign but no tag, and stays as it was
  // typed. Of the third only the word before the image is left. The last shows the tag the user
  // typed as plain characters, not as bold text.
  EXPECT_EQ(page.Text("first"), "Job: Fix <roof>\nHours: 3|a < b|Hi|<b>Bold</b> is typed");
  // This is the note that would show a second reading. After the first pass its text holds a real
  // pair of b tags; read as markup again, these would be taken out and the user would see "Bold is
  // typed". The page therefore has to remember which notes it has already dealt with.
  EXPECT_EQ(page.Text("notes[3].textContent"), "<b>Bold</b> is typed") << "read once";
  // The image's onerror would have set this variable. The expression uses typeof, which may be
  // asked about a name that was never declared, and gives the word undefined as a string; that is
  // why Text returns it here and not an empty text.
  EXPECT_EQ(page.Text("typeof __ran"), "undefined");
  // Goes by way of the widget's options: the page fires widgets-options-action, which makes
  // `filled` put one new note in place of the four. It is a new object, so having dealt with the
  // earlier notes must not lead the page to pass it over.
  page.Run("showWidgetOptions('actions-opentasks', null);");
  // The end of one paragraph and the start of the next make a blank line, and no line break is
  // left over after the last one. The ampersand is decoded as in the first filling, so both ways
  // of filling the widget give the user the same kind of text.
  EXPECT_EQ(page.Text("notes[0].textContent"), "Call\n\nAnn & Bo");
}

}  // namespace benivo::testcore
