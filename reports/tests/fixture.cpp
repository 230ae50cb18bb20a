// The reports tests' host (see fixture.h).
#include "fixture.h"

#include <algorithm>
#include <fstream>

#include "bvsdk/Sievra.h"
#include "com/collection.h"
#include "com/error.h"
#include "com/registry.h"
#include "com/strings.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/JetTemplate.h"
#include "host/Stores.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "qvfsl/qvfsl.h"
#include "reports/ReportRows.h"
#include "server/ServerClasses.h"
#include "server/engine.h"
#include "utilities/Utils.h"
#include "workspace/WSEngine.h"
#ifdef BV_HAS_PG
#include "testing/server_document.h"
#endif

namespace reports::testing {

namespace fs = std::filesystem;

// The chart views draw through the program's chart engine, registered as the program registers
// it from its folder (its workspace file read from the sources).
const bool kChartEngineRegistered = [] {
  // The lambda runs during static initialization, so the chart classes are registered before any
  // test's SetUp; the constant only gives it a place to run.
  plotara::workspace::RegisterWorkspaceClasses(com::ClassRegistry::Instance());
  plotara::server::RegisterChartServerClasses(com::ClassRegistry::Instance());
  plotara::server::SetServerFolderForTesting(PLOTARA_W3_FOLDER);
  return true;
}();

const com::DispatchTable& TestDocument::Table() const {
  // The table is built once, on first use, and adds no members of its own; names are resolved in
  // InvokeDynamic instead.
  static const auto t = com::DispatchTable::Build<TestDocument>("TestDocument").Done();
  return t;
}

// Calls are forwarded by name rather than by id, because the ids here belong to this wrapper and
// not to the inner document. ForceUpdate is the exception: it is counted and never reaches the
// inner document.
com::HRESULT TestDocument::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                         com::Variant* result, com::ExcepInfo* excep) {
  const std::string& name = NameOf(id);
  try {
    if (com::EqualsNoCase(name, "ForceUpdate")) {
      ++forceUpdates;
      return com::S_OK;
    }
    com::Variant r = com::InvokeByName(inner.get(), name, flags, args);
    if (result) *result = std::move(r);
    return com::S_OK;
  } catch (...) {
    // An exception from the inner call is turned into an HRESULT and excep details here, so none
    // crosses the dispatch boundary.
    return com::HandleInvokeException(this, excep);
  }
}

void ReportsFixture::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "benivo-reports-XXXXXX").string();
  // mkdtemp replaces the XXXXXX inside the buffer, so pattern must be writable and is read only
  // afterwards. On failure the assertion leaves SetUp at once, with dir still empty.
  ASSERT_TRUE(mkdtemp(pattern.data()));
  dir = pattern;
  appDir = dir / "app";
  fs::create_directories(appDir / "Cache" / "1033" / "reports" / "definitions");
  fs::create_directories(appDir / "Cache" / "1033" / "common");
  const fs::path source(BV_REPORTS_SOURCE);
  fs::copy_file(source / "pages" / "benivo.inc", appDir / "Cache" / "1033" / "common" / "benivo.inc");
  fs::copy_file(source / "pages" / "module.inc", appDir / "Cache" / "1033" / "reports" / "module.inc");
  for (const auto& e : fs::directory_iterator(source / "definitions"))
    fs::copy_file(e.path(), appDir / "Cache" / "1033" / "reports" / "definitions" / e.path().filename());
  // SetUp runs for each test, but the class registry is shared by the process; the static makes
  // this registration happen once.
  static const bool registered = [] {
    qvfsl::RegisterFileSystemClasses(com::ClassRegistry::Instance());
    return true;
  }();
  (void)registered;
  // The application gets the wrapper, which has no inner document yet. Open fills that in later,
  // so the application's reference stays the same whichever document is opened.
  app->Set("Document", com::Variant(static_cast<com::IDispatch*>(document.get())));
  app->Set("Preferences", com::Variant(static_cast<com::IDispatch*>(com::MakeObject<hostdouble::Preferences>().get())));
  app->Child("Utils")->Set("FileSystem", com::Variant(com::CreateObject("QVFSL.FileSystemLib")));
  // The handler reads sqlServer_ when it is called, so it reflects what Open chose even though
  // Open runs later: 1 for SQL Server, 0 for Jet.
  app->Child("Provider")->On("GetDocumentType", [this](std::span<com::Variant>) {
    return com::Variant(std::int32_t{sqlServer_ ? 1 : 0});
  });
  // The core's utilities format the money the definitions' scripts write ("Currency").
  app->Child("Provider")->Set("Utils", com::Variant(static_cast<com::IDispatch*>(com::MakeObject<benivo::Utils>().get())));
  auto security = app->Child("Security");
  security->Set("HasSession", com::Variant(true));
  security->Set("SignedIn", com::Variant(true));
  // Both members are read at each call, so a test can change rights midway. With allowed true and
  // denied holding "Edit", "Edit" is refused and "View" granted; with allowed false both are
  // refused. The match is case-sensitive, unlike that of the module names below.
  security->On("IsAllowed", [this](std::span<com::Variant> a) {
    return com::Variant(allowed && !denied.count(a[0].Deref().ToString()));
  });
  SetUser(7);
  auto modules = app->Child("Modules");
  modules->Set("Reports", com::Variant(static_cast<com::IDispatch*>(services.get())));
  modules->On("IsModuleLoaded", [this](std::span<com::Variant> a) {
    const std::string name = a[0].Deref().ToString();
    return com::Variant(std::any_of(loaded.begin(), loaded.end(), [&](const std::string& m) { return com::EqualsNoCase(m, name); }));
  });
  modules->Child("Benivo")->Set("Sievra", com::Variant(static_cast<com::IDispatch*>(com::MakeObject<bvsdk::Sievra>().get())));
  // Builds a fresh collection at each call from the vector as it then stands, so fields added
  // after SetUp are seen. The failure flag is tested first and raises even when there are no
  // fields.
  auto definitions = [this](const std::vector<CustomField>& fields) {
    if (customFieldsFail) com::Raise(429, "CustomFields", "The custom-field service is not available.");
    auto list = com::MakeObject<com::Collection>();
    for (const auto& f : fields) {
      auto d = com::MakeObject<Fake>("FieldDefinition");
      d->Set("id", com::Variant(f.id)).Set("Caption", com::Variant(f.caption)).Set("FieldType", com::Variant(f.type));
      list->Add(com::Variant(static_cast<com::IDispatch*>(d.get())));
    }
    return com::Variant(static_cast<com::IDispatch*>(list.get()));
  };
  auto custom = modules->Child("Provider")->Child("CustomFields");
  // The handlers outlive SetUp, so they hold copies of the local lambda; the field vectors are
  // reached through the fixture.
  custom->On("Definitions", [this, definitions](std::span<com::Variant>) { return definitions(donorFields); });
  custom->On("Definitions2", [this, definitions](std::span<com::Variant>) { return definitions(giftFields); });
  auto shell = app->Child("Shell");
  shell->On("ErrorUnexpected", [this](std::span<com::Variant> a) {
    errors.push_back(a[0].Deref().ToString());
    // The code argument is optional: absent or passed as missing, it is recorded as 0. Each call
    // appends to both vectors, so errors[i] and errorCodes[i] describe the same call.
    errorCodes.push_back(a.size() > 1 && !a[1].Deref().IsMissing() ? a[1].Deref().ToInt32() : 0);
    return com::Variant();
  });
  shell->On("MsgBox", [this](std::span<com::Variant> a) {
    boxes.push_back(a[0].Deref().ToString());
    return com::Variant();
  });
  shell->Set("Theme", com::Variant("default"));
  // These two settings live outside the fixture, so TearDown has to reset them before the next
  // test.
  benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app.get()));
  benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context.get()));
  Open();
  // In the Jet build this is the first time AppDir is set, after the document is open; the server
  // branch of Open has already set the same value.
  app->Set("AppDir", com::Variant(appDir.string()));
}

void ReportsFixture::TearDown() {
  // doc is null if SetUp stopped before Open, since the framework calls TearDown even then. The
  // store is closed before the references are dropped and the folder holding the Jet file is
  // deleted.
  if (doc) doc->CloseDataStore();
  doc = nullptr;
  document->inner = nullptr;
  benivo::modQuorvane::SetModuleContext(nullptr);
  benivo::modQuorvane::SetApplication(nullptr);
  std::error_code ec;
  // The error_code overload keeps a failed deletion from throwing; the result is ignored.
  fs::remove_all(dir, ec);
}

// Puts a new user object in place instead of changing the old one, so code that already fetched
// CurrentUser keeps the earlier id.
void ReportsFixture::SetUser(std::int32_t id) {
  auto user = com::MakeObject<Fake>("User");
  user->Set("Id", com::Variant(id));
  app->Child("Security")->Set("CurrentUser", com::Variant(static_cast<com::IDispatch*>(user.get())));
}

void ReportsFixture::Open() {
#ifdef BV_HAS_PG
  sqlServer_ = true;
  app->Set("AppDir", com::Variant(appDir.string()));
  testing_support::CopySqlSchema(BV_DATASTORE_DATA, appDir);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  doc = testing_support::NewServerDocument(testing_support::TestDatabaseName("Reports"));
#else
  sqlServer_ = false;
  const std::string path = (dir / "reports.bds").string();
  benivo::JetTemplate::Write(path);
  // The hook runs while the file exists but this document has not loaded it. SetUp calls Open, so
  // the hook must be assigned before SetUp reaches that point.
  if (beforeLoad) beforeLoad(path);
  doc = com::MakeObject<benivo::DocumentProvider>();
  doc->SetDocumentType(0, true);
  doc->Load(path, "Ada");
#endif
  doc->OpenDataStore();
  document->inner = com::ComPtr<com::IDispatch>(doc.get());
}

void ReportsFixture::Sql(const std::string& statement) { (void)doc->Execute(statement); }

// Answers the first column of the first row as text. No rows gives "", and a null value gives
// "NULL", so an empty result looks the same as an empty string value.
std::string ReportsFixture::Text(const std::string& query) {
  com::Variant rs = doc->Execute(query);
  std::string out;
  if (!com::Get(rs, "EOF").ToBool()) {
    com::Variant v = com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value");
    out = v.IsNull() ? "NULL" : v.ToString();
  }
  com::Call(rs, "Close");
  return out;
}

std::int32_t ReportsFixture::InsertDonor(const std::string& display, const std::string& city, const std::string& state,
                                         const std::string& email) {
  using benivo::modCommon::ExactTextLiteral;
  // An empty email is stored as an unquoted NULL, not as an empty string; the other texts go
  // through ExactTextLiteral to become SQL literals.
  Sql("INSERT INTO donor_donors ([display], address1, city, state, zip, email, [deleted]) VALUES (" +
      ExactTextLiteral(display) + ", '1 Main St', " + ExactTextLiteral(city) + ", " + ExactTextLiteral(state) +
      ", '12345', " + (email.empty() ? std::string("NULL") : ExactTextLiteral(email)) + ", 0)");
  // The highest id is taken as that of the row just inserted, which relies on ids growing and on
  // no other writer adding donors in between.
  return std::stoi(Text("SELECT MAX(id) FROM donor_donors"));
}

std::string ReportsFixture::Definition(const std::string& file, const std::string& xml) {
  // The temporary stream closes at the end of this statement, so the whole definition is on disk
  // before its address is returned. An existing file of that name is overwritten.
  std::ofstream(appDir / "Cache" / "1033" / "reports" / "definitions" / file) << xml;
  return "[module]/" + file;
}

void ShowList(ReportEngine& e, const std::optional<std::int32_t>& view, const std::optional<std::int32_t>& filter) {
  e.Recordset = ReportRows::OpenList(e, view, filter);
  // The recordset is cleared on both paths, so a render that throws does not leave the engine
  // holding these rows; the exception still reaches the test.
  try {
    e.RenderReport(view, filter);
  } catch (...) {
    e.Recordset = com::Variant();
    throw;
  }
  e.Recordset = com::Variant();
}

com::ComPtr<ReportEngine> ReportsFixture::Engine(const std::string& url, const std::string& key) {
  // The engine comes from the same services object that the application exposes as
  // Modules.Reports.
  auto e = services->GetReport();
  e->SettingsKey = key;
  e->SetReportUrl(url);
  return e;
}

}  // namespace reports::testing
