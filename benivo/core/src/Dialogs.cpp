// The dialog factory's key table and its named dialogs.
#include "core/Dialogs.h"

#include <functional>
#include <map>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "core/DialogControllers.h"
#include "core/DialogTemplate.h"
#include "host_access.h"
#include "procedures/accessors.h"

namespace benivo {

using com::Variant;

namespace {

// Hands out dialog controllers by key and opens the core's named pages directly. A named dialog
// writes its inputs to the host dialog's clipboard, opens the page through the module context and
// then reads the return value. That state belongs to the host's dialog and is shared by all these
// methods, so inputs must be written before Open and outputs read before Clear. Several methods
// leave the clipboard filled, which keeps the page's values readable for the caller. The only
// state kept here is the table of registered makers.
constexpr std::int32_t kUiModule = 1;

// The controllers of other parts of the core that the factory hands out; they register their
// makers here (the user and area-password dialogs, the custom-field category dialog).
std::map<std::string, std::function<com::ComPtr<com::IDispatch>()>>& OtherMakers() {
  // Built on the first call, so a maker registered during another source file's static
  // initialisation still finds a constructed map.
  static std::map<std::string, std::function<com::ComPtr<com::IDispatch>()>> makers;
  return makers;
}

// One instance per controller class gives NewDialog's table a plain function to store; no
// controller exists until that function is called.
template <class T>
com::ComPtr<com::IDispatch> Make() {
  return com::ComPtr<com::IDispatch>(com::MakeObject<T>());
}

// Only blanks are trimmed from a key; a tab stays part of it.
std::string Trimmed(const std::string& text) {
  // For "  adduser " the first letter is at 2 and the last at 8, so 8 - 2 + 1 = 7 characters are
  // kept; a text of blanks alone gives "".
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

Variant Clipboard() { return com::Get(ShellDialog(), "ClipBoard"); }
void Write(const char* name, const Variant& value) { com::Put(Clipboard(), "Value", std::string(name), value); }
// An object is stored by reference, so the page works on the caller's own identity, settings or
// record set; any other value takes the plain Put.
void WriteObject(const char* name, const Variant& value) {
  if (value.IsObject()) com::PutRef(Clipboard(), "Value", std::string(name), value.Deref());
  else com::Put(Clipboard(), "Value", std::string(name), value.Deref());
}
Variant Read(const char* name) { return com::Get(Clipboard(), "Value", std::string(name)); }
void Clear() { com::Call(ShellDialog(), "ClearClipboard"); }
void WaitForClose(bool wait) { com::Put(ShellDialog(), "WaitForClose", wait); }
Variant ReturnValue() { return com::Get(ShellDialog(), "ReturnValue"); }

// Opens `page` of the core in the dialog; no size leaves the host's default.
void Open(const char* page, const char* title, std::int32_t width = 0, std::int32_t height = 0) {
  auto context = core::RequireModuleContext("Benivo.Dialogs");
  // Width alone decides: either both sizes are passed or neither is.
  if (width > 0)
    com::Call(context, "LoadDialog", kUiModule, std::string(page), std::string(title), width, height);
  else
    com::Call(context, "LoadDialog", kUiModule, std::string(page), std::string(title));
}

// The page's return value converted to a Boolean: any number but 0 is true, and a page that set
// no return value (Empty) counts as false.
bool AsBoolean(const Variant& value) {
  // Differs from IsTrueReturn in that a failing conversion is not caught here but reaches the
  // caller.
  const Variant& v = value.Deref();
  return v.IsEmpty() ? false : v.ToBool();
}

// The upgrade's pages are larger for the oldest version, whose news page says more.
std::pair<std::int32_t, std::int32_t> UpgradeSize(const std::string& version) {
  // The version is compared as exact text: "22" gives 575 by 475, while "22.0" or an empty version
  // gives 550 by 468.
  return version == "22" ? std::pair{575, 475} : std::pair{550, 468};
}

}  // namespace

// A later maker replaces an earlier one under the same key, and an empty function removes the
// entry. Keys are lowered here because NewDialog looks them up in lower case, but they are not
// trimmed. NewDialog asks this table only for the keys in its otherKeys list, so a new kind of
// dialog has to be added there too.
void RegisterDialogMaker(const std::string& key, std::function<com::ComPtr<com::IDispatch>()> make) {
  if (make) OtherMakers()[com::ToLower(key)] = std::move(make);
  else OtherMakers().erase(com::ToLower(key));
}

const com::DispatchTable& Dialogs::Table() const {
  using D = Dialogs;
  // These names are what late-bound callers use, so each entry has to keep its spelling even if
  // the C++ method is renamed.
  static const auto table = com::DispatchTable::Build<D>("Dialogs")
      .Method("NewDialog", &D::NewDialog)
      .Method("SigninDialog", &D::SigninDialog)
      .Method("EditIdentityDialog", &D::EditIdentityDialog)
      .Method("AddIdentityDialog", &D::AddIdentityDialog)
      .Method("ChangeIdentityNameDialog", &D::ChangeIdentityNameDialog)
      .Method("BackupDatabase", &D::BackupDatabase)
      .Method("RestoreDatabase", &D::RestoreDatabase)
      .Method("RenameDatabase", &D::RenameDatabase)
      .Method("ImportAddCustomFieldDialog", &D::ImportAddCustomFieldDialog)
      .Method("ImportGroupDialog", &D::ImportGroupDialog)
      .Method("ImportPaymentTypeDialog", &D::ImportPaymentTypeDialog)
      .Method("ImportOptionsDialog", &D::ImportOptionsDialog)
      .Method("ImportSourceMenuDialog", &D::ImportSourceMenuDialog)
      .Method("ImportParseNameDialog", &D::ImportParseNameDialog)
      .Method("UpdateDBDialog", &D::UpdateDBDialog)
      .Method("UpdateDBPrompt", &D::UpdateDBPrompt)
      .Method("UpdateDBNews", &D::UpdateDBNews)
      .Method("CustomizeHomePage", &D::CustomizeHomePage)
      .Method("ImportMembershipStatusDialog", &D::ImportMembershipStatusDialog)
      .Method("ImportMembershipLevelDialog", &D::ImportMembershipLevelDialog)
      .Done();
  return table;
}

// Looks among the core's own controllers first, then among the registered ones. The own table
// wins, so a maker registered under "choosefolder" is never called.
Variant Dialogs::NewDialog(Variant& dialogClass) {
  static const std::map<std::string, std::function<com::ComPtr<com::IDispatch>()>> own = {
      {"compactdatabase", Make<CompactDatabaseDialog>},
      {"changestoragefolder", Make<ChangeFileStorageDialog>},
      {"choosefolder", Make<ChooseFolderDialog>},
      {"progressbar", Make<ProgressBarDialog>},
      {"smartimportedittransaction", Make<SmartImportEditTransaction>},
      {"changemypreferences", Make<ChangeMyPreferencesDialog>},
      {"socialmessage", Make<SocialMessageDialog>},
      {"socialsearch", Make<SocialSearchDialog>},
      {"requiredfields", Make<RequiredFieldsDialog>},
  };
  // Separates a known key without a maker from an unknown one: "adduser" with nothing registered
  // raises 429, while "addusers" goes to the report and an Empty result.
  static const char* const otherKeys[] = {"changeusername", "resetuserpassword", "adduser",
                                          "editcustomfieldcategory", "protectedpassword"};
  // A missing or Empty key becomes "", which matches no entry and ends in the report below.
  std::string key = dialogClass.IsMissing() || dialogClass.IsEmpty() ? std::string() : dialogClass.ToDisplayString();
  // Both tables hold lower-case keys, so " AddUser " is looked up as "adduser".
  key = com::ToLower(Trimmed(key));
  // The maker runs on every request; the table keeps functions, not controllers.
  if (auto it = own.find(key); it != own.end()) return Variant(it->second());
  for (const char* other : otherKeys) {
    if (key != other) continue;
    auto it = OtherMakers().find(key);
    if (it != OtherMakers().end()) return Variant(it->second());
    // The controller's library is not in this build: the key fails as creating its class would.
    com::Raise(429);
  }
  core::ReportUnexpected("A valid dialog key must be provided.");
  return Variant();
}

// The user name is read back only when the result counts as true; otherwise the caller's variable
// is overwritten with "". The page's return value itself is handed on unconverted.
Variant Dialogs::SigninDialog(Variant& newUsername) {
  Open("dialog-signin1.htm", "New or Unknown User");
  Variant result = ReturnValue();
  newUsername = IsTrueReturn(result) ? Variant(Read("new-username").ToDisplayString()) : Variant("");
  // Comes after the read of "new-username", which it would otherwise wipe.
  Clear();
  return result;
}

// The identity goes to the page by reference, and the final Clear takes it off the clipboard
// again.
Variant Dialogs::EditIdentityDialog(Variant& identity) {
  WriteObject("identity", identity);
  Open("dialog-add-edit-identity.htm", "User Properties", 350, 200);
  Variant result = ReturnValue();
  Clear();
  return result;
}

namespace {
// A page opened with no inputs whose clipboard is emptied afterwards.
Variant Plain(const char* page, const char* title, std::int32_t width, std::int32_t height) {
  // Values already on the clipboard still reach the page, which is how RestoreDatabase passes
  // "signedin".
  Open(page, title, width, height);
  Variant result = ReturnValue();
  Clear();
  return result;
}
// The import pages with a source field's name and display text, modal, clipboard kept.
Variant ImportField(const char* page, const char* title, const std::string& name, const std::string& display,
                    std::int32_t width = 0, std::int32_t height = 0) {
  // The wait and both source values are set before Open, because the page runs inside that call.
  // Sizes left at 0 make Open omit them.
  WaitForClose(true);
  Write("sourceFieldName", Variant(name));
  Write("sourceFieldDisplay", Variant(display));
  Open(page, title, width, height);
  return ReturnValue();
}
}  // namespace

// Opens the same page as EditIdentityDialog; the difference is that no "identity" is written
// first.
Variant Dialogs::AddIdentityDialog() { return Plain("dialog-add-edit-identity.htm", "New User", 350, 200); }
Variant Dialogs::ChangeIdentityNameDialog() { return Plain("dialog-change-identity-name.htm", "", 380, 400); }
Variant Dialogs::BackupDatabase() { return Plain("dialog-backup-database.htm", "Back Up Database", 550, 468); }

Variant Dialogs::RestoreDatabase(const Variant& loggedIn) {
  // A caller that leaves the argument out is taken to be signed in.
  Write("signedin", Variant(loggedIn.IsMissing() ? true : loggedIn.ToBool()));
  return Plain("dialog-restore-database.htm", "Restore Database", 550, 468);
}

Variant Dialogs::RenameDatabase() { return Plain("dialog-rename-database.htm", "Rename Database", 415, 175); }

// customFieldId is overwritten whatever the page returns, so the caller should look at the result
// before using it.
Variant Dialogs::ImportAddCustomFieldDialog(const Variant& customType, Variant& customFieldId) {
  WaitForClose(true);
  Write("CustomType", customType.Deref());
  Open("import-dialogcustomfield.htm", "Custom Fields");
  // Read before Clear, which empties the value along with the rest.
  customFieldId = Read("CustomFieldId");
  Variant result = ReturnValue();
  Clear();
  return result;
}

Variant Dialogs::ImportGroupDialog(const std::string& name, const std::string& display) {
  return ImportField("import-dialoggroup1.htm", "Custom Fields", name, display);
}
Variant Dialogs::ImportPaymentTypeDialog(const std::string& name, const std::string& display) {
  return ImportField("import-dialogpaymenttype.htm", "Payment Type Options", name, display);
}
// Unlike the group and payment type pages, the two membership pages ask for a fixed size.
Variant Dialogs::ImportMembershipStatusDialog(const std::string& name, const std::string& display) {
  return ImportField("import-dialog-membershipstatus.htm", "Membership Status Options", name, display, 550, 468);
}
Variant Dialogs::ImportMembershipLevelDialog(const std::string& name, const std::string& display) {
  return ImportField("import-dialog-membershiplevel.htm", "Membership Level Options", name, display, 550, 468);
}

// Takes a single field name under "sourceField", not the name and display pair of ImportField, and
// clears the clipboard after reading the result.
Variant Dialogs::ImportOptionsDialog(const std::string& sourceField) {
  WaitForClose(true);
  Write("sourceField", Variant(sourceField));
  Open("import-dialogfieldoptions.htm", "Import Options");
  Variant result = ReturnValue();
  Clear();
  return result;
}

// Writes no inputs and leaves the clipboard as the page left it, so a caller can still read what
// was chosen.
Variant Dialogs::ImportSourceMenuDialog() {
  WaitForClose(true);
  Open("import-dialog-sourcemenu.htm", "Import Options", 550, 468);
  return ReturnValue();
}

// The record set is shared with the page, not copied. Nothing is cleared here, so the clipboard
// goes on holding it after the return until a later Clear or overwrite.
Variant Dialogs::ImportParseNameDialog(const std::string& sourceField, const Variant& importRs) {
  WaitForClose(true);
  Write("sourceField", Variant(sourceField));
  WriteObject("importRs", importRs);
  Open("import-dialog-parsename.htm", "Import Options", 525, 440);
  return ReturnValue();
}

// Called once with show true to put the page up and again with false to take it down. The wait is
// turned off, so the caller can go on working while the page is open; for that reason no result is
// read and nothing is cleared.
void Dialogs::UpdateDBDialog(bool show, const Variant& currentVersion) {
  const std::string version = currentVersion.IsMissing() ? std::string() : currentVersion.ToDisplayString();
  WaitForClose(false);
  Write("version", Variant(version));
  // Closing needs no page, so this path returns before Open.
  if (!show) {
    com::Call(ShellDialog(), "Close");
    return;
  }
  const auto [w, h] = UpgradeSize(version);
  Open("dialog-update-database.htm", "Benivo Database Upgrade", w, h);
}

bool Dialogs::UpdateDBPrompt(const Variant& currentVersion) {
  const std::string version = currentVersion.IsMissing() ? std::string() : currentVersion.ToDisplayString();
  WaitForClose(true);
  // Has to precede the write of "version", which it would otherwise remove; it also drops values
  // left by earlier dialogs.
  Clear();
  Write("version", Variant(version));
  const auto [w, h] = UpgradeSize(version);
  Open("dialog-update-database-prompt.htm", "Benivo Database Upgrade", w, h);
  return AsBoolean(ReturnValue());
}

// Needs no version: the size is fixed at the one UpgradeSize gives for "22". A page closed without
// a return value gives false.
bool Dialogs::UpdateDBNews() {
  WaitForClose(true);
  Open("dialog-update-database-news.htm", "Welcome to Benivo", 575, 475);
  return AsBoolean(ReturnValue());
}

// The page edits the caller's settings object in place when one is passed, so the Boolean result
// carries no settings itself.
bool Dialogs::CustomizeHomePage(Variant& settings, const std::string& title) {
  Write("title", Variant(title));
  WriteObject("settings", settings);
  Open("dialog-homepage-customize.htm", "Customize Home Page", 550, 468);
  // Converted before Clear; if the conversion raises, the clipboard stays filled.
  const bool result = AsBoolean(ReturnValue());
  Clear();
  return result;
}

}  // namespace benivo
