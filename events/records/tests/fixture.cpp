// The events records' tests' host (see fixture.h).
#include "fixture.h"

#include "com/error.h"
#include "com/strings.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/JetTemplate.h"
#include "host/Stores.h"
#include "kit/Common.h"
#include "kit/SchemaInstaller.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "testing/recordset_rows.h"
#include "xml/document.h"
#ifdef BV_HAS_PG
#include "testing/pg_server.h"
#endif

namespace events::testing {

std::string AddinFolder() { return std::string(BV_EVENTS_DIR) + "/"; }

void EventsDb::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "benivo-events-XXXXXX").string();
  // mkdtemp replaces the six X's in the buffer itself, so the pattern holds the real folder name
  // afterwards and can become dir.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  dir = pattern;
  kit::ResetForTesting();
  // The handler reads the flag at each call, so it follows the value that Open sets later, after
  // this registration.
  app->Child("Provider")->On("GetDocumentType", [this](std::span<com::Variant>) {
    return com::Variant(std::int32_t{sqlServer_ ? 1 : 0});
  });
  app->Set("Preferences", com::Variant(com::MakeObject<hostdouble::Preferences>().get()));
  app->Child("Security")->Set("HasSession", com::Variant(true));
  app->Child("Security")->Set("SignedIn", com::Variant(true));
  auto user = com::MakeObject<Fake>("User");
  user->Set("Id", com::Variant(std::int32_t{7}));
  user->Set("Name", com::Variant("Ada"));
  app->Child("Security")->Set("CurrentUser", com::Variant(user.get()));
  // Whatever id is asked for, the answer is the same user object, with Id 7 and the name Ada.
  app->Child("Security")->Child("Users")->On("FromId", [user](std::span<com::Variant>) { return com::Variant(user.get()); });
  // A right is granted unless its name is in refused. The set is looked up at each call, so a test
  // can add or remove a right midway.
  app->Child("Security")->On("IsAllowed", [this](std::span<com::Variant> a) {
    return com::Variant(!refused.count(a[0].Deref().ToString()));
  });
  app->Child("Utils")->Set("FileSystem", benivo::ProcessFileSystem());
  app->Child("Utils")->On("NewXmlDocument", [](std::span<com::Variant>) {
    return com::Variant(com::MakeObject<xml::Document>().get());
  });
  // The three message handlers keep the first argument as text and return an empty variant, so the
  // calling code runs on and a test can check what was told.
  auto shell = app->Child("Shell");
  shell->On("ErrorUnexpected", [this](std::span<com::Variant> a) {
    unexpected.push_back(a[0].Deref().ToString());
    return com::Variant();
  });
  shell->On("ErrorUser", [this](std::span<com::Variant> a) {
    userErrors.push_back(a[0].Deref().ToString());
    return com::Variant();
  });
  shell->On("MsgBox", [this](std::span<com::Variant> a) {
    boxes.push_back(a[0].Deref().ToString());
    return com::Variant();
  });
  // The id passes through ToInt32 before it joins the SQL, so only a number reaches the statement.
  // A count of "0" answers Nothing; otherwise the answer is a new Donor object without the stored
  // fields.
  app->Child("Modules")->Child("donor")->Child("DonorManage")->On("GetDonor", [this](std::span<com::Variant> a) {
    const std::string id = std::to_string(a[0].Deref().ToInt32());
    if (Text("SELECT COUNT(*) FROM donor_donors WHERE id = " + id) == "0") return com::Variant::Nothing();
    return com::Variant(com::MakeObject<Fake>("Donor").get());
  });
  // The application is handed over before Open, because InstallSchema receives no application of
  // its own.
  kit::OnInitialize(com::Variant(app.get()), false);
  Open(installOnSetUp);
}

void EventsDb::TearDown() {
  if (doc) doc->CloseDataStore();
  doc = nullptr;
  kit::ResetForTesting();
  benivo::modQuorvane::SetApplication(nullptr);
  // With an error code, remove_all reports a failed removal here instead of throwing, so a
  // leftover file does not fail the test.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A test may call this again for a fresh database: the earlier document is closed before its file
// is removed or its database made anew.
void EventsDb::Open(bool install) {
  if (doc) doc->CloseDataStore();
#ifdef BV_HAS_PG
  sqlServer_ = true;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Without a databaseName the running test names the database: test
  // ANewerDatabaseIsReportedAndLeftAlone gets "Events ANewerDatabaseIsReportedAndLeftAlone".
  pgName = databaseName.empty() ? std::string("Events ") + (test ? test->name() : "Run") : databaseName;
  pgHost = testing_support::SharedServerAddress();
  testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  app->Set("AppDir", com::Variant((dir / "app").string()));
  com::MakeObject<benivo::DatastoreSQL>()->CreateDatabase(pgName, pgHost, "Ada", "postgres", "pw", false, false,
                                                          com::Missing());
#else
  sqlServer_ = false;
  jetPath = (dir / "events.bds").string();
  std::filesystem::remove(jetPath);
  benivo::JetTemplate::Write(jetPath);
#endif
  doc = Connect();
  if (install) {
    kit::SchemaPolicy policy{.settingKey = settingKey, .newerMessage = "newer"};
    // A failed assertion leaves only Open, so a test calling it directly runs on. The recorded
    // errors are printed to show why the install failed.
    ASSERT_EQ(kit::InstallSchema(policy, addinFolder, schemaVersion), kit::SchemaOutcome::Installed) << ::testing::PrintToString(unexpected);
  }
}

// The new document becomes the application's Document, but doc is left as it was: the caller must
// assign the result.
com::ComPtr<benivo::DocumentProvider> EventsDb::Connect() {
  auto d = com::MakeObject<benivo::DocumentProvider>();
  d->SetDocumentType(sqlServer_ ? 1 : 0, true);
  if (sqlServer_)
    d->Load(benivo::ConnectionManagerSQL::GetFixedName(pgName), "Ada", com::Variant(pgHost), com::Variant("postgres"),
            com::Variant("pw"));
  else
    d->Load(jetPath, "Ada");
  d->OpenDataStore();
  app->Set("Document", com::Variant(d.get()));
  return d;
}

void EventsDb::Sql(const std::string& statement) { doc->Execute(statement); }

std::vector<std::vector<std::string>> EventsDb::Rows(const std::string& query) {
  return testing_support::RecordsetRows(doc->Execute(query));
}

// Gives the first column of the first row, or an empty string without rows, so a missing setting
// reads as "".
std::string EventsDb::Text(const std::string& query) {
  auto rows = Rows(query);
  return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

std::int32_t EventsDb::InsertDonor(const std::string& display) {
  Sql("INSERT INTO donor_donors ([display], [deleted]) VALUES (" + benivo::modCommon::ExactTextLiteral(display) + ", 0)");
  // The new row is found by the highest id, which relies on ids that ascend and no other insert in
  // between.
  return std::stoi(Text("SELECT MAX(id) FROM donor_donors"));
}

}  // namespace events::testing
