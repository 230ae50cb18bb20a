// The actions tests' host (see fixture.h).
#include "fixture.h"

#include "com/error.h"
#include "com/strings.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/JetTemplate.h"
#include "host/Stores.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "testing/recordset_rows.h"
#include "testing/temp_dir.h"
#ifdef BV_HAS_PG
#include "testing/server_document.h"
#endif

namespace actions::testing {

namespace {
std::filesystem::path NewDir() {
  // mkdtemp replaces the six X's in the string's own buffer, so after the call pattern holds the
  // folder's real name, and that is what gets returned.
  std::string pattern = (std::filesystem::temp_directory_path() / "benivo-actions-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  return pattern;
}
}  // namespace

// Handlers that capture this read the fixture's fields when they are called, not now. That is why
// they can be registered before Open sets sqlServer_, and why a test can flip notificationsEnabled
// or grantsLoaded halfway through. Open comes last because it needs dir and the finished
// application.
void ActionsFixture::SetUp() {
  dir = NewDir();
  app->Set("Document", com::Variant(static_cast<com::IDispatch*>(document.get())));
  app->Set("Preferences", com::Variant(static_cast<com::IDispatch*>(com::MakeObject<hostdouble::Preferences>().get())));
  app->Child("Provider")->On("GetDocumentType", [this](std::span<com::Variant>) {
    return com::Variant(std::int32_t{sqlServer_ ? 1 : 0});
  });
  auto security = app->Child("Security");
  security->Set("HasSession", com::Variant(true));
  security->Set("SignedIn", com::Variant(true));
  security->On("IsAllowed", [](std::span<com::Variant>) { return com::Variant(true); });
  SetUser(userId);
  auto modules = app->Child("Modules");
  modules->Set("Actions", Services());
  // Only "grants", in any letter case, can count as loaded, and only while grantsLoaded is true;
  // every other module name answers False.
  modules->On("IsModuleLoaded", [this](std::span<com::Variant> a) {
    return com::Variant(com::EqualsNoCase(a[0].Deref().ToString(), "grants") && grantsLoaded);
  });
  app->Child("Utils")->Set("FileSystem", benivo::ProcessFileSystem());
  auto notes = app->Child("Notifications");
  notes->On("Enabled", [this](std::span<com::Variant>) { return com::Variant(notificationsEnabled); });
  notes->On("NewNotification", [](std::span<com::Variant>) {
    return com::Variant(static_cast<com::IDispatch*>(com::MakeObject<Fake>("Notification").get()));
  });
  notes->On("Add", [this](std::span<com::Variant> a) {
    // The list holds its own reference, so a test can inspect a notification after the code that
    // added it has let go.
    notifications.emplace_back(dynamic_cast<Fake*>(a[0].Deref().RawDispatch()));
    return com::Variant();
  });
  app->Child("Shell")->On("ErrorUnexpected", [this](std::span<com::Variant> a) {
    errors.push_back(a[0].Deref().ToString());
    return com::Variant();
  });
  // The application and module context are set outside the fixture object, so TearDown has to
  // reset both before another test runs.
  benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app.get()));
  benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context.get()));
  // Whole numbers are days and the fraction is the time of day: 46393 + 0.5 is noon.
  SetNow(kToday + 0.5);
  Open();
}

// The store is closed before its references are dropped, and the folder goes last, once the
// database is no longer open. doc is still null if SetUp failed before Open created it, hence the
// check.
void ActionsFixture::TearDown() {
  if (doc) doc->CloseDataStore();
  doc = nullptr;
  document->inner = nullptr;
  benivo::clock::SetNowForTesting(std::nullopt);
  benivo::modQuorvane::SetModuleContext(nullptr);
  benivo::modQuorvane::SetApplication(nullptr);
  std::error_code ec;
  // The error_code overload reports a failed delete through ec instead of throwing, so leftover
  // files don't fail the test.
  std::filesystem::remove_all(dir, ec);
}

void ActionsFixture::SetNow(double day) { benivo::clock::SetNowForTesting(day); }

// Builds a new user object each time instead of changing the current one, so code that already
// fetched CurrentUser keeps the earlier id.
void ActionsFixture::SetUser(std::int32_t id) {
  userId = id;
  auto user = com::MakeObject<Fake>("User");
  user->Set("Id", com::Variant(id));
  user->Set("Role", com::Variant(std::int32_t{4}));
  user->Set("Name", com::Variant("Ada"));
  app->Child("Security")->Set("CurrentUser", com::Variant(static_cast<com::IDispatch*>(user.get())));
}

void ActionsFixture::Open() {
#ifdef BV_HAS_PG
  sqlServer_ = true;
  // SetUp calls Open, so a databaseName chosen by a test must be set before the base SetUp runs.
  const std::string name = databaseName.empty() ? testing_support::TestDatabaseName("Actions") : databaseName;
  app->Set("AppDir", com::Variant(testing_support::PrepareServerProgramFolder(dir).string()));
  doc = testing_support::NewServerDocument(name);
#else
  sqlServer_ = false;
  const std::string path = (dir / "actions.bds").string();
  benivo::JetTemplate::Write(path);
  doc = com::MakeObject<benivo::DocumentProvider>();
  doc->SetDocumentType(0, true);
  doc->Load(path, "Ada");
#endif
  doc->OpenDataStore();
  // App.Document was handed out in SetUp as a wrapper; it reaches the real document only from here
  // on.
  document->inner = com::ComPtr<com::IDispatch>(doc.get());
}

// Runs on doc directly, not through the App.Document wrapper, so the fixture's own statements
// don't use up the wrapper's failAt count.
void ActionsFixture::Sql(const std::string& statement) {
  com::Variant rs = doc->Execute(statement);
  (void)rs;
}

std::vector<std::vector<std::string>> ActionsFixture::Rows(const std::string& query) {
  return testing_support::RecordsetRows(doc->Execute(query));
}

// An empty result and a stored empty string both come back as "".
std::string ActionsFixture::Text(const std::string& query) {
  auto rows = Rows(query);
  return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

std::string ActionsFixture::DateLiteral(double day) const {
  return benivo::modCommon::VToSQL(com::Variant(com::Date{day}), benivo::icDATE);
}

namespace {
// Takes the highest key as the row just inserted, which holds while ids ascend and nothing else
// inserts in between. On an empty table MAX is NULL, Text gives "NULL" and stoi throws.
std::int32_t LastId(ActionsFixture& f, const std::string& table, const std::string& key) {
  return std::stoi(f.Text("SELECT MAX(" + key + ") FROM " + table));
}
}  // namespace

// Both dates get the value of primary, so a test that needs a different second date updates the
// row afterwards. The body derives from the title: "Board" is stored with "Body of Board".
std::int32_t ActionsFixture::InsertAction(std::int32_t type, const std::string& group, const std::string& title,
                                          double primary, std::int32_t owner, std::int32_t state,
                                          std::int32_t sensitivity, std::int32_t grantId) {
  Sql("INSERT INTO actions_actions (actionType, actionState, actionLastState, actionDateTimePrimary, "
      "actionDateTimeSecondary, actionSensitivity, actionTitle, actionBody, actionReference, actionGroup, actionOwner, "
      "actionFKGrantId, actionFKPaymentId) VALUES (" +
      std::to_string(type) + ", " + std::to_string(state) + ", 0, " + DateLiteral(primary) + ", " +
      DateLiteral(primary) + ", " + std::to_string(sensitivity) + ", " +
      benivo::modCommon::ExactTextLiteral(title) + ", " + benivo::modCommon::ExactTextLiteral("Body of " + title) + ", 'ref', " +
      benivo::modCommon::ExactTextLiteral(group) + ", " + std::to_string(owner) + ", " + std::to_string(grantId) +
      ", 0)");
  return LastId(*this, "actions_actions", "actionId");
}

// reminder is pasted in as SQL, so pass NULL or the result of DateLiteral, not bare text.
std::int32_t ActionsFixture::InsertAssignment(std::int32_t action, std::int32_t entity, bool isUser, std::int32_t state,
                                              const std::string& reminder, bool notified) {
  // True is stored as 1 on SQL Server but as -1 in Jet; false is 0 in both.
  const std::string t = sqlServer_ ? "1" : "-1";
  Sql("INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser, assignState, "
      "assignLastState, assignReminder, assignWasNotified) VALUES (" +
      std::to_string(action) + ", " + std::to_string(entity) + ", " + (isUser ? t : "0") + ", " +
      std::to_string(state) + ", 0, " + reminder + ", " + (notified ? t : "0") + ")");
  return LastId(*this, "actions_assignments", "assignId");
}

std::int32_t ActionsFixture::InsertDonor(const std::string& display, bool deleted) {
  Sql("INSERT INTO donor_donors ([display], [address], citystate, [deleted]) VALUES (" +
      benivo::modCommon::ExactTextLiteral(display) + ", '1 Main St', 'Springfield', " +
      (deleted ? (sqlServer_ ? "1" : "-1") : "0") + ")");
  return LastId(*this, "donor_donors", "id");
}

}  // namespace actions::testing
