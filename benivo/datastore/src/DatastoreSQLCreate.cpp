// Creating a SQL Server database and installing its schema from the installed schema file
// (data-schema-sql.xml: one `schema` element per version with `install`, `upgrade` and `sample`
// parts), and backing the database up through the provider's dump into a file of this
// computer.
#include <cstdint>
#include <set>
#include <string>

#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/ServerRefusal.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/win_functions.h"
#include "ado/recordset.h"
#include "schema/DonorAggregates.h"
#include "schema/DonorDefaults.h"
#include "schema/DonorLists.h"
#include "schema/IntegrationSchema.h"
#include "schema/ListViews.h"
#include "schema/ModuleSchema.h"
#include "schema/GiftRowSources.h"
#include "schema/RowSources.h"
#include "schema/StandardData.h"
#include "schema/StateList.h"
#include "schema/StandardLetters.h"
#include "store_shared.h"
#include "trim.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"
#include "zipfile/archive.h"

namespace benivo {

using com::Variant;

namespace {

std::string DataFolder() { return com::Get(RequireApplication(), "AppDir").ToString() + "/Data"; }

std::string Literal(const std::string& text) { return modCommon::VToSQL(Variant(text), icSTRING); }

std::string ReplaceAll(std::string text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A name between square brackets, each "]" doubled, as T-SQL quotes an identifier.
std::string Bracketed(const std::string& name) { return "[" + ReplaceAll(name, "]", "]]") + "]"; }

// The element `path` below `part`; a missing one fails the installation.
com::ComPtr<xml::Node> Child(const com::ComPtr<xml::Node>& part, const std::string& path) {
  auto node = part ? part->SelectSingleNode(path) : nullptr;
  if (!node) com::Raise(1717, "Benivo.DatastoreSQL", "The schema file has no '" + path + "' part.");
  return node;
}

std::int32_t ChildCount(const com::ComPtr<xml::Node>& node) { return node->childNodes()->length(); }

bool IsTrue(const std::optional<std::string>& text) {
  if (!text) return false;
  std::string t = datastore::Trim(*text);
  return t == "1" || com::ToLower(t) == "true" || com::ToLower(t) == "-1";
}

}  // namespace

com::ComPtr<xml::Document> DatastoreSQL::GetDom(const std::string& file) {
  auto document = com::MakeObject<xml::Document>();
  document->SetProperty("SelectionLanguage", Variant("XPath"));
  document->put_async(false);
  if (!document->Load(file))
    datastore::ErrorUser("The template field file was unable to be loaded (" + file +
                             "). The error received was: " + document->LastError().Reason(),
                         Variant(1717), Variant(false));
  return document;
}

bool DatastoreSQL::CreateSchema(const std::string& file, const std::string& currentVersion, const std::string& version,
                                const std::string& database, const std::string& server, const std::string& login,
                                const std::string& password, bool sample, bool progress,
                                const Variant& progressObject) {
  auto dom = GetDom(file);
  auto root = dom->documentElement();
  if (!root) com::Raise(1717, "Benivo.DatastoreSQL", "The schema file " + file + " could not be read.");
  // The version is compared as text; only a number of our own goes into the expression.
  std::string schema = "schema[@version=\"" + std::to_string(Variant(version).ToInt32()) + "\"]";
  auto main = root->SelectSingleNode(schema + (Variant(currentVersion).ToDouble() == 0 ? "/install" : "/upgrade"));
  auto extra = root->SelectSingleNode(schema + "/sample");
  if (!main) com::Raise(1717, "Benivo.DatastoreSQL", "The schema file has no part for version " + version + ".");

  std::int32_t step = 1, total = 2;
  if (progress) {
    for (const char* part : {"tables", "functions", "views", "procedures", "indexes"}) total += ChildCount(Child(main, part));
    if (sample)
      for (const char* part : {"tables", "views", "indexes"}) total += ChildCount(Child(extra, part));
    total += 1;
  }
  auto advance = [&] {
    if (progress) com::Call(progressObject, "ChangeProgressBar", static_cast<double>(step) / total * 100.0);
    ++step;
    datastore::DoEvents();
  };

  std::string created = Child(main, "database")->text();
  Execute(ReplaceAll(created, "{dbname}", ReplaceAll(database, "]", "]]")));
  advance();

  manager_->CloseConnection();
  manager_->ConnectToAdminDatabase(server, database, login, password);
  Attach(server, database, login, password);

  auto runAll = [&](const com::ComPtr<xml::Node>& container, bool settle) {
    for (auto node = container->firstChild(); node; node = node->nextSibling()) {
      if (settle) datastore::DoEvents();
      Execute(node->text());
      advance();
    }
  };
  auto runViews = [&](const com::ComPtr<xml::Node>& container) {
    for (auto node = container->firstChild(); node; node = node->nextSibling()) {
      std::string name = node->Attribute("name").value_or("");
      if (IsTrue(node->Attribute("dropfirst"))) {
        try {
          Execute("DROP VIEW " + name);
        } catch (const com::ComError&) {
          // a view that does not exist yet is no failure
        }
      }
      Execute("CREATE VIEW " + name + " AS \r\n" + node->text());
      advance();
    }
  };
  runAll(Child(main, "tables"), false);
  // The designs, lists and row sources a new database shares with the schema steps.
  const ::benivo::schema::Target shared{true, ::benivo::schema::Catalogue::New,
                                        [this](const std::string& sql) { Execute(sql); }};
  {
    // The aggregates' figures beyond the donors module's own, which the full donor list reads.
    std::vector<std::string> present;
    const auto rs = Query("SELECT * FROM donor_ext_aggregates WHERE 1 = 0");  // held while its fields are read
    const auto fields = rs->GetFields();
    for (std::int32_t c = 0; c < fields->Count(); ++c) present.push_back(fields->Item(Variant(c))->Name());
    ::benivo::schema::InstallServerAggregateColumns(shared, present);
  }
  ::benivo::schema::InstallStateList(shared);  // first rows of its table: "no state" is id 1
  ::benivo::schema::InstallCountryList(shared);  // "no country" id 1, the United States id 2
  ::benivo::schema::InstallNewDatabaseDonorLists(shared);  // the codes 1 a new donor takes
  ::benivo::schema::InstallNewDatabaseDonorDefaults(shared, com::Now());  // receipting on, group 1
  ::benivo::schema::InstallStandardData(shared, com::Now());
  ::benivo::schema::InstallIntegrationSchema(shared);  // the fundraising names' row source reads it
  ::benivo::schema::InstallSharedRowSources(shared);
  ::benivo::schema::InstallModuleSchema(shared);
  if (sample) runAll(Child(extra, "tables"), false);
  runAll(Child(main, "functions"), false);
  runViews(Child(main, "views"));
  ::benivo::schema::InstallNewDatabaseRowSources(shared);  // they read the views above
  ::benivo::schema::InstallNewDatabaseListViews(shared);  // the donor lists read the aggregates
  if (sample) runViews(Child(extra, "views"));
  runAll(Child(main, "procedures"), true);
  runAll(Child(main, "indexes"), true);
  if (sample) runAll(Child(extra, "indexes"), false);

  Execute(AppFiles().ReadText(DataFolder() + (sample ? "/sample-data.inc" : "/datastore-data.inc")));
  ::benivo::schema::InstallStandardLetters(shared);  // after the data's own letters
  advance();
  Execute("exec sp_refresh_donor_aggregates");
  advance();
  if (progress) com::Call(progressObject, "ChangeProgressBar", 100);
  return true;
}

void DatastoreSQL::UnpackSampleData() {
  std::string folder = DataFolder() + "/Temp_Sample_" + modWinFunctions::CreateGuidString();
  std::string script = DataFolder() + "/sample-data.inc";
  const auto fileSystem = AppFiles();
  bool existed = fileSystem.FileExists(script);
  try {
    zipfile::Unpack(DataFolder() + "/sample-data.zip", folder);
  } catch (const zipfile::ZipError& e) {
    com::Raise(1717, "Benivo.DatastoreSQL", std::string("The sample data could not be unpacked: ") + e.what());
  }
  if (existed) fileSystem.DeleteFile(script);
  fileSystem.MoveFile(folder + "/sample-data.inc", script);
  fileSystem.DeleteFolder(folder);
}

void DatastoreSQL::CreateDatabase(const std::string& name, const std::string& path, const std::string& username,
                                  const std::string& dbUsername, const std::string& dbPasswordIn, bool includeSample,
                                  bool makeCallback, const Variant& scriptReference) {
  std::string dbPassword = Unprotected(dbPasswordIn);
  if (includeSample) UnpackSampleData();
  if (datastore::Trim(name).empty()) datastore::FailStore("You must specify a name for the database.");
  if (datastore::Trim(path).empty()) datastore::FailStore("You must specify a server name/address for the database.");
  {
    // The server is asked on a connection of its own, so that an address it cannot be reached
    // at and a login it refuses are each told as what they are.
    std::string why;
    if (auto problem = AskServer(ConnectionManagerSQL::ServerAddress(path), "master", dbUsername, dbPassword, why))
      datastore::FailStore(CreationRefusalText(*problem, path, dbUsername, why));
  }
  adminMode_ = true;
  manager_->SetIsAdminMode(true);
  manager_->ConnectToAdminDatabase(path, "master", dbUsername, dbPassword);
  Attach(path, "master", dbUsername, dbPassword);
  if (!manager_->IsConnected() || manager_->GetConnection()->State() != ado::adStateOpen)
    datastore::FailStore("A server with that name/address could not be reached:\r\n\r\n" + path +
                         "\r\n\r\nMake sure the server/address exists and the username and password have permission "
                         "to sign in to the server.");
  const std::string database = ConnectionManagerSQL::GetFixedName(name);
  if (datastore::FirstInt(*Query("SELECT count(*) FROM master.dbo.sysdatabases WHERE [name] = " + Literal(database))) > 0)
    datastore::FailStore("A database with that name already exists, please pick another name.");
  // The server may keep a shorter form of a long name, which can be another database's: the
  // clean-up below drops only a database this attempt made (not there before it, and named by
  // the name or the start of it).
  const auto listed = [&] {
    std::set<std::string> names;
    auto rs = Query("SELECT name FROM master..sysdatabases");
    for (; !rs->EOF_(); rs->MoveNext()) names.insert(rs->Value(0).ToDisplayString());
    rs->Close();
    return names;
  };
  const std::set<std::string> before = listed();
  try {
    CreateSchema(DataFolder() + "/data-schema-sql.xml", "0", "1", database, path, dbUsername, dbPassword, includeSample,
                 makeCallback, scriptReference);
  } catch (const com::ComError& e) {
    std::string why = e.description();
    try {
      manager_->ConnectToAdminDatabase(path, "master", dbUsername, dbPassword);
      Attach(path, "master", dbUsername, dbPassword);
      for (const std::string& made : listed())
        if (!before.count(made) && !made.empty() &&
            com::AsciiLower(database).rfind(com::AsciiLower(made), 0) == 0)
          Execute("DROP DATABASE " + Bracketed(made));
    } catch (const com::ComError&) {
      // the report below names what went wrong first
    }
    adminMode_ = false;
    manager_->SetIsAdminMode(false);
    datastore::ErrorUnexpected(why, Variant(1717));
    com::Raise(1717, "Benivo.DatastoreSQL", why);
  }
  manager_->CloseConnection();
  Attach(path, database, dbUsername, dbPassword);
  if (!includeSample) {
    SetName(name);
    AddUser(username);
  }
  adminMode_ = false;
  manager_->SetIsAdminMode(false);
}

std::string DatastoreSQL::FileStorageFolder(const std::string& guid) const {
  std::string documentPath = com::Get(com::Get(RequireApplication(), "Document"), "Path").ToString();
  return datastore::FileStorageFolderBeside(documentPath, guid);
}

bool DatastoreSQL::Backup(const std::string& destFile) {
  auto cut = destFile.find_last_of("\\/");
  if (cut == std::string::npos) com::Raise(5, "Benivo.DatastoreSQL", "Invalid procedure call or argument");
  std::string folder = destFile.substr(0, cut);
  auto answers = [&](const std::string& sql) {
    auto rs = Query(sql);
    bool yes = !rs->EOF_() && rs->Value(0).ToBool();
    rs->Close();
    return yes;
  };
  if (!answers("exec sp_folder_exists " + Literal(folder)))
    datastore::FailStore("The folder '" + folder + "' no longer exists.\r\nPlease choose a valid folder and try again.");
  if (answers("exec sp_file_exists " + Literal(destFile)) &&
      datastore::MsgPrompt("You have chosen to overwrite an existing backup file.\r\n\r\nAre you sure you want to continue?", 4,
                "Overwrite Backup") == 7)
    return false;
  // The provider writes the dump itself, into this computer's file; the server is handed no path.
  Execute("exec sp_bv_backup " + Literal(destFile) + "," + Literal(path_));
  return true;
}

}  // namespace benivo
