// The security tests' host and fixture (see security_host.h).
#include "security_host.h"

#include <unistd.h>

#include "com/error.h"
#include "com/late.h"
#include "crypto/password_hash.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DatastoreSQL.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "security/modSecurityHelper.h"
#include "testing/test_folder.h"
#ifdef BV_SECURITY_PG
#include "testing/pg_server.h"
#endif

namespace benivo::sectest {

const com::DispatchTable& LastError::Table() const {
  // Built on the first call and shared by all instances of the class; the other tables here work
  // the same way.
  static const auto t = com::DispatchTable::Build<LastError>("Error")
      .Get("Message", &LastError::Message).Get("Code", &LastError::Code).Done();
  return t;
}
const com::DispatchTable& Page::Table() const {
  static const auto t = com::DispatchTable::Build<Page>("Page").Get("IsInitialized", &Page::IsInitialized).Done();
  return t;
}
const com::DispatchTable& History::Table() const {
  static const auto t = com::DispatchTable::Build<History>("History").Method("Clear", &History::Clear).Done();
  return t;
}
const com::DispatchTable& Dialog::Table() const {
  // Handler is an object, so it is assigned by reference through PutRef, while ReturnValue is an
  // ordinary readable and writable property.
  static const auto t = com::DispatchTable::Build<Dialog>("Dialog")
      .Get("IsOpen", &Dialog::IsOpen)
      .Property("ReturnValue", &Dialog::ReturnValue, &Dialog::SetReturnValue)
      .Get("ClipBoard", &Dialog::ClipBoard)
      .Method("ClearClipboard", &Dialog::ClearClipboard)
      .Method("SetRestorePoint", &Dialog::SetRestorePoint)
      .Method("Restore", &Dialog::Restore)
      .Method("GoNext", &Dialog::GoNext)
      .Get("Handler", &Dialog::Handler)
      .PutRef("Handler", &Dialog::SetHandler)
      .Done();
  return t;
}

// Tells the handler that the dialog closed on the given page. Without a handler nothing happens.
void Dialog::Close(const std::string& url) {
  if (!handler) return;
  // Both values go by reference because the handler may write to them; whatever it writes is
  // dropped when this returns.
  com::Variant page(url), handled(true);
  com::Call(handler, "OnDialogClose", com::Ref(page), com::Ref(handled));
}

// Common path of the three error reports: it notes the report, mirrors it in LastError and raises
// if the report stops. Code 457 is recorded and raised as 457; a missing code is recorded as -1
// but raised as 1717, since only positive numbers are raised as they are.
void Shell::Record(const char* kind, const std::string& message, const com::Variant& code, bool stop) {
  // As the host's reports: a report without a code records -1.
  const std::int32_t number = code.IsMissing() || code.IsEmpty() ? -1 : code.ToInt32();
  // Recorded before the raise, so a test that catches the error can still read the message from
  // the last report.
  reports.push_back({kind, message, number});
  lastError->message = message;
  lastError->code = number;
  if (stop && !pageHandlesStop) com::Raise(number > 0 ? number : 1717, "Quorvane.Shell", message);
}
// A user error stops unless the caller passes a false value; leaving the argument out means stop.
void Shell::ErrorUser(const std::string& message, const com::Variant& code, const com::Variant& stop) {
  Record("user", message, code, stop.IsMissing() || stop.ToBool());
}
// Unexpected and system errors give the caller no choice: they raise unless pageHandlesStop is
// set.
void Shell::ErrorUnexpected(const std::string& message, const com::Variant& code) {
  Record("unexpected", message, code, true);
}
void Shell::ErrorSystem(const std::string& message, const com::Variant& code) { Record("system", message, code, true); }

const com::DispatchTable& Shell::Table() const {
  static const auto t = com::DispatchTable::Build<Shell>("Shell")
      .Method("ErrorUser", &Shell::ErrorUser)
      .Method("ErrorUnexpected", &Shell::ErrorUnexpected)
      .Method("ErrorSystem", &Shell::ErrorSystem)
      .Method("MsgBox", &Shell::MsgBox)
      .Method("MsgBeep", &Shell::MsgBeep)
      .Method("MsgPrompt", &Shell::MsgPrompt)
      .Method("Trace", &Shell::Trace)
      .Method("DoEvents", &Shell::DoEvents)
      .Get("IsOpen", &Shell::IsOpen)
      .Method("Navigate", &Shell::Navigate)
      .Get("LastError", &Shell::GetLastError)
      .Get("Page", &Shell::GetPage)
      .Get("History", &Shell::GetHistory)
      .Get("Dialog", &Shell::GetDialog)
      .Get("WindowHandle", &Shell::WindowHandle)
      .Done();
  return t;
}

// Runs a whole dialog inside the call: the load is noted, the test's page callback acts as the
// page, then the dialog closes. The caller's OnDialogClose has therefore already run when this
// returns.
void ModuleContext::LoadDialog(std::int32_t, const std::string& file, const std::string& title,
                               const com::Variant& width, const com::Variant& height, const com::Variant&) {
  // Noted before the callback, so the load is on record even if the page raises. A missing size is
  // recorded as 0.
  loads.push_back({"dialog", file, title, width.IsMissing() ? 0 : width.ToInt32(), height.IsMissing() ? 0 : height.ToInt32()});
  if (page) page(file);
  if (dialog) dialog->Close(file);
}
// Unlike a dialog, a window only runs the page callback; no close is reported to a handler.
void ModuleContext::LoadWindow(std::int32_t, const std::string& file, const std::string&, const com::Variant&,
                               const std::string& title, const com::Variant& width, const com::Variant& height,
                               const com::Variant&) {
  loads.push_back({"window", file, title, width.IsMissing() ? 0 : width.ToInt32(), height.IsMissing() ? 0 : height.ToInt32()});
  if (page) page(file);
}
const com::DispatchTable& ModuleContext::Table() const {
  static const auto t = com::DispatchTable::Build<ModuleContext>("ModuleContext")
      .Method("LoadDialog", &ModuleContext::LoadDialog)
      .Method("LoadWindow", &ModuleContext::LoadWindow)
      .Done();
  return t;
}

const com::DispatchTable& LoaderEvent::Table() const {
  static const auto t = com::DispatchTable::Build<LoaderEvent>("Event").Get("Key", &LoaderEvent::Key).Done();
  return t;
}
// Records the key and calls the listener while CurrentEvent shows that key.
bool Loader::FireEvent(const std::string& key, const com::Variant&, const com::Variant&) {
  fired.push_back(key);
  // Events can nest: if the listener for one key fires another, the outer key has to be current
  // again once the inner call returns.
  const std::string before = current->key;
  current->key = key;
  if (listener) listener(key);
  current->key = before;
  return true;
}
const com::DispatchTable& Loader::Table() const {
  static const auto t = com::DispatchTable::Build<Loader>("Loader")
      .Method("FireEvent", &Loader::FireEvent)
      .Get("CurrentEvent", &Loader::CurrentEvent)
      .Done();
  return t;
}

// Plays back scripted answers, one per call. With "Ada" followed by an empty answer, the first
// call returns true and sets the name, the second returns false, and so does a third, as an
// exhausted queue counts as a cancelled dialog. On false the name is left untouched.
bool CoreDialogs::SigninDialog(com::Variant& name) {
  ++signinShown;
  if (signinAnswers.empty() || !signinAnswers.front()) {
    if (!signinAnswers.empty()) signinAnswers.pop_front();
    return false;
  }
  // Taken before the pop, which destroys the element that front() refers to.
  name = com::Variant(*signinAnswers.front());
  signinAnswers.pop_front();
  return true;
}
const com::DispatchTable& CoreDialogs::Table() const {
  static const auto t =
      com::DispatchTable::Build<CoreDialogs>("Dialogs").Method("SigninDialog", &CoreDialogs::SigninDialog).Done();
  return t;
}
const com::DispatchTable& ProviderServices::Table() const {
  static const auto t = com::DispatchTable::Build<ProviderServices>("ProviderServices")
      .Method("UpdateDBSchema", &ProviderServices::UpdateDBSchema)
      .Method("ReleaseServices", &ProviderServices::ReleaseServices)
      .Get("Dialogs", &ProviderServices::Dialogs)
      .Done();
  return t;
}
const com::DispatchTable& Notifications::Table() const {
  static const auto t = com::DispatchTable::Build<Notifications>("Notifications")
      .Property("Enabled", &Notifications::Enabled, &Notifications::SetEnabled)
      .Done();
  return t;
}
// The names under which late-bound code finds its way from the application object; DeclareZones,
// for one, starts at "Security".
const com::DispatchTable& App::Table() const {
  static const auto t = com::DispatchTable::Build<App>("QuorvaneApplication")
      .Get("Shell", &App::GetShell)
      .Get("Security", &App::GetSecurity)
      .Get("Session", &App::GetSession)
      .Get("Document", &App::GetDocument)
      .Get("Preferences", &App::GetPreferences)
      .Get("Modules", &App::GetModules)
      .Get("Provider", &App::GetProvider)
      .Get("Notifications", &App::GetNotifications)
      .Get("AppDir", &App::AppDir)
      .Get("CacheDir", &App::CacheDir)
      .Get("Flags", &App::Flags)
      .Get("Utils", &App::GetUtils)
      .Done();
  return t;
}

// ---- the fixture ----

namespace {
// Shared by the database's creation, the document's load and the helpers that attach later, so all
// of them log in alike.
constexpr const char* kLogin = "postgres";
constexpr const char* kPassword = "s3cret;pw";
}  // namespace

// Builds the host and opens a fresh store on the chosen engine. The order matters: objects first,
// then the global registrations, then the events and the store.
void SecurityTest::SetUpHost(bool onServer) {
  server = onServer;
  // Becomes part of the server database's display name, which keeps tests on the shared server
  // apart. A Jet file needs no such name, as it lies in the test's folder.
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  dir = testing_support::TestFolder("bv-sec");
  // Clears what an earlier run may have left behind, so that the store is created in an empty
  // folder.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "app" / "Data");
  std::filesystem::create_directories(dir / "cache");
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);

  app = com::MakeObject<App>();
  app->appDir = (dir / "app").string();
  app->cacheDir = (dir / "cache").string();
  app->handler->documentType = server ? 1 : 0;
  context = com::MakeObject<ModuleContext>();
  // The context closes the same dialog object that the shell exposes, so a handler set through
  // Shell.Dialog is the one LoadDialog notifies.
  context->dialog = app->shell->dialog.get();
  loader = com::MakeObject<Loader>();
  services = com::MakeObject<ProviderServices>();
  // Registered before the zones event is fired below, so that the event can find the loader.
  app->modules->Register("Loader", loader);
  app->modules->Register("Provider", services);
  document = com::MakeObject<DocumentProvider>();
  // The security provider is built on the document, which therefore has to exist first.
  security = com::MakeObject<SecurityProvider>(document.get());
  app->document = document;
  app->security = security;
  modQuorvane::SetApplication(app);
  modQuorvane::SetModuleContext(context);
  modProvider::SetDocumentProvider(document);
  modProvider::SetSecurityProvider(security);
  // The loader is new here and this function sets no listener. A fixture that wants zones sets one
  // afterwards and fires again, as RightsFixture does.
  modSecurityHelper::FireSecurityZonesLoad();
  modSecurityHelper::ClearDatabasePasswordCache();

  if (!server) {
    path = (dir / "org.bds").string();  // the creation's fixed file name
    // The creating store is disconnected before the document opens the same file.
    auto store = com::MakeObject<DataStoreJet>();
    store->CreateDatabase("Org", dir.string() + "/", "Ada");
    store->Disconnect();
    document->SetDocumentType(0);
    document->Load(path, "Ada");
  } else {
#ifdef BV_SECURITY_PG
    // The application folder is an empty one made for this test, so the server's creation files
    // are copied to its Data folder before the database is created.
    for (const char* file : {"data-schema-sql.xml", "datastore-data.inc"})
      std::filesystem::copy_file(std::filesystem::path(BV_DATASTORE_DATA) / file, dir / "app" / "Data" / file);
    const auto& pg = testing_support::PgServer::Shared();
    // The host is the socket folder and the port, joined by a comma.
    host = pg.SocketDir().string() + "," + std::to_string(pg.Port());
    const std::string displayName = "Sec " + test;
    // On the server, path holds the database's fixed name instead of a file path; the SQL helpers
    // attach with it.
    path = ConnectionManagerSQL::GetFixedName(displayName);
    auto maker = com::MakeObject<DatastoreSQL>();
    maker->CreateDatabase(displayName, host, "Ada", kLogin, kPassword, false, false, com::Missing());
    maker->Disconnect();
    document->SetDocumentType(1);
    document->Load(path, "Ada", com::Variant(host), com::Variant(std::string(kLogin)), com::Variant(std::string(kPassword)));
    SetModel("protected");  // as a new Jet file starts, so that both engines start alike
#else
    // Skipping returns from this function only. A derived SetUp still runs to its end and TearDown
    // is still called, so both have to cope with a document that was never loaded.
    GTEST_SKIP() << "built without the PostgreSQL test server";
#endif
  }
  // Drops what the setup itself reported and fired, so that tests see only their own entries.
  app->shell->reports.clear();
  loader->fired.clear();
}

// Closes the store before its folder is removed, and unregisters the global objects in between so
// that the next test starts without them.
void SecurityTest::TearDown() {
  // An error on closing is ignored, since the registrations and the folder must be cleared
  // whatever state the test left.
  try {
    document->CloseDataStore();
  } catch (const com::ComError&) {
  }
  modProvider::SetSecurityProvider(nullptr);
  modProvider::SetDocumentProvider(nullptr);
  modQuorvane::SetModuleContext(nullptr);
  modQuorvane::SetApplication(nullptr);
  std::filesystem::remove_all(dir);
}

// Executes a statement on a separate connection. A signed-in session keeps the rights it has
// already built, so a test that changes them here calls RefreshAllowedTasks or signs in
// afterwards.
void SecurityTest::Sql(const std::string& statement) {
  if (!server) {
    auto store = com::MakeObject<DataStoreJet>();
    store->Attach(path);
    store->Execute(statement);
    store->Disconnect();
  } else {
    auto store = com::MakeObject<DatastoreSQL>();
    store->Attach(host, path, kLogin, kPassword);
    store->Execute(statement);
    store->Disconnect();
  }
}

namespace {
template <class Store>
com::ComPtr<ado::Recordset> ReadOn(Store& store, const std::string& query) {
  store.Connect(false);
  // The recordset must be a disconnected one, because its store is closed on the next line and
  // released soon after while the caller goes on reading.
  auto rs = store.QueryDisconnected(query);
  store.Disconnect();
  return rs;
}
}  // namespace

// Returns an open recordset that the caller closes, as Rows and Scalar do.
com::ComPtr<ado::Recordset> SecurityTest::Read(const std::string& query) {
  if (!server) {
    auto store = com::MakeObject<DataStoreJet>();
    store->Attach(path);
    return ReadOn(*store, query);
  }
  auto store = com::MakeObject<DatastoreSQL>();
  store->Attach(host, path, kLogin, kPassword);
  return ReadOn(*store, query);
}

// Renders a result as text for comparison: a row holding 2 and Null becomes "2|<null>|" and a line
// break. A query without rows gives an empty string.
std::string SecurityTest::Rows(const std::string& query) {
  auto rs = Read(query);
  std::string out;
  for (; !rs->EOF_(); rs->MoveNext()) {
    for (std::size_t i = 0; i < rs->FieldCount(); ++i)
      out += rs->Value(i).IsNull() ? "<null>|" : rs->Value(i).ToDisplayString() + "|";
    out += "\n";
  }
  rs->Close();
  return out;
}

// Returns the first column of the first row. Without rows the result is Empty, whereas a stored
// Null comes back as Null.
com::Variant SecurityTest::Scalar(const std::string& query) {
  auto rs = Read(query);
  com::Variant value;
  if (!rs->EOF_()) value = rs->Value(0);
  rs->Close();
  return value;
}

// Stores a database lock under the given computer name and runs the callback while it stands. The
// row carries this process's own id and a fixed timestamp, and it is not deleted here. The
// computer name goes into the statement unescaped, so it must not contain an apostrophe.
void HoldDatabaseLock(SecurityTest& test, const std::string& computer, const std::function<void()>& hold) {
  const std::string row = "INSERT INTO INTERNAL_locks ([key], [record], [user], computername, [timestamp], [process]) "
                          "VALUES ('database', 1, 9, '" + computer + "', " +
                          modCommon::VToSQL(com::Variant(com::Date{45000.0}), icDATE) + ", " +
                          std::to_string(::getpid()) + ")";
  if (!test.server) {
    auto store = com::MakeObject<DataStoreJet>();
    store->Attach(test.path);
    store->Execute(row);
    // Called while the store that wrote the row is still alive; it is released only after the
    // callback returns.
    hold();
  } else {
    auto store = com::MakeObject<DatastoreSQL>();
    store->Attach(test.host, test.path, kLogin, kPassword);
    store->Execute(row);
    hold();
  }
}

// Replaces the stored model. Deleting first keeps a single row for the setting, and an empty value
// leaves none at all, the case in which even role 4 is refused everything.
void SecurityTest::SetModel(const std::string& settingValue) {
  Sql("DELETE FROM INTERNAL_settings WHERE settingName = 'security'");
  if (!settingValue.empty())
    Sql("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('security', '" + settingValue + "')");
}

std::int32_t SecurityTest::AddUserRow(const UserRow& row) {
  // Jet stores True as -1, while the server's columns take 1.
  const std::string yes = server ? "1" : "-1";
  // The password is stored exactly as given, so callers pass a hash when the user is to sign in
  // with a password.
  Sql("INSERT INTO INTERNAL_users (fullName, roleId, active, deleted, [password]) VALUES ('" +
      modCommon::QuoteSQLText(row.name) + "', " + std::to_string(row.role) + ", " + (row.active ? yes : "0") + ", 0, '" +
      modCommon::QuoteSQLText(row.password) + "')");
  // The database assigns the id, so it is looked up by name, which must be unique among the users.
  const std::int32_t id =
      Scalar("SELECT userId FROM INTERNAL_users WHERE fullName = '" + modCommon::QuoteSQLText(row.name) + "'").ToInt32();
  // Each user also gets an entry in the assigned-to list, linked by the id and ordered at id + 10:
  // user 3 is stored with order 13.
  Sql("INSERT INTO donor_list_assignedto ([value], [description], [order], [default], [visible], FKuserid) VALUES ('" +
      modCommon::QuoteSQLText(row.name) + "', '', " + std::to_string(id + 10) + ", " + yes + ", " + yes + ", " +
      std::to_string(id) + ")");
  return id;
}

// Sets the identity first, because SignIn receives only the password.
bool SecurityTest::SignInAs(const std::string& name, const com::Variant& password) {
  SetIdentity(name);
  try {
    security->SignIn(password);
  } catch (const com::ComError&) {
    // a refusal that stops: the report is in the shell's record
  }
  // The answer is the session's state, so a refusal gives false whether it raised an error or
  // simply returned.
  return security->GetSignedIn();
}

}  // namespace benivo::sectest
