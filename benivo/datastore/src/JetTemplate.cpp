// The Jet template (see JetTemplate.h): the compiled-in schema description run statement by
// statement on a new file, written under a temporary name and renamed into place.
#include "datastore/JetTemplate.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

#include <unistd.h>

#include "ado/access_database.h"
#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/convert.h"
#include "com/error.h"
#include "datastore/ConnectionManagerJet.h"
#include "file_steps.h"
#include "files/path.h"
#include "jet_schema_text.h"
#include "procedures/accessors.h"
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
#include "trim.h"

namespace benivo::JetTemplate {

namespace {

bool IsComment(std::string_view line) { return datastore::Trim(line).rfind("--", 0) == 0; }

// A new file's target: the Jet dialect and a new database's list catalogue.
schema::Target NewFileTarget(const std::function<void(const std::string&)>& run) {
  return schema::Target{false, schema::Catalogue::New, run};
}

}  // namespace

std::string PathIn(const std::string& cacheDir) {
  return files::BuildPath(files::BuildPath(files::BuildPath(cacheDir, "Provider"), "Templates"), "datastore.bdm");
}

std::vector<std::string> Statements() {
  std::vector<std::string> out;
  std::string current;
  std::string_view text = kJetSchemaText;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (IsComment(line)) continue;
    std::string trimmed = datastore::Trim(line);
    if (trimmed.empty()) continue;
    current += (current.empty() ? "" : "\n") + std::string(line);
    if (trimmed.back() == ';') {
      current.erase(current.rfind(';'));
      out.push_back(std::move(current));
      current.clear();
    }
  }
  if (!datastore::Trim(current).empty()) out.push_back(std::move(current));
  return out;
}

std::string SchemaStamp() {
  // FNV-1a over the compiled-in description and what the shared installers write after it: a
  // program with another schema writes a new template.
  std::uint64_t hash = 14695981039346656037ull;
  const auto add = [&](std::string_view text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  };
  add(kJetSchemaText);
  for (const auto& statement : schema::StateListStatements(NewFileTarget(nullptr))) add(statement);
  for (const auto& statement : schema::CountryListStatements(NewFileTarget(nullptr))) add(statement);
  for (const auto& statement : schema::NewDatabaseDonorListStatements(NewFileTarget(nullptr))) add(statement);
  for (const auto& statement : schema::NewDatabaseDonorDefaultStatements(NewFileTarget(nullptr), 0)) add(statement);
  for (const auto& statement : schema::StandardDataStatements(NewFileTarget(nullptr), 0)) add(statement);
  for (const auto& statement : schema::StandardLetterStatements(NewFileTarget(nullptr))) add(statement);
  for (const auto& statement : schema::IntegrationSchemaStatements(NewFileTarget(nullptr))) add(statement);
  for (const auto& source : schema::SharedRowSources(false)) add(source.create);
  for (const auto& statement : schema::ModuleSchemaStatements(NewFileTarget(nullptr))) add(statement);
  for (const auto& source : schema::NewDatabaseRowSources(false)) add(source.create);
  for (const auto& source : schema::NewDatabaseListViews(false)) add(source.create);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

namespace {

std::string StampPath(const std::string& path) { return path + ".schema"; }

bool StampMatches(const std::string& path) {
  const auto fileSystem = AppFiles();
  try {
    if (!fileSystem.FileExists(StampPath(path))) return false;
    const std::string text = fileSystem.ReadText(StampPath(path));
    return text.substr(0, text.find_first_of("\r\n")) == SchemaStamp();
  } catch (const com::ComError&) {
    return false;  // an unreadable stamp: the template is written again
  }
}

// Builds the template under a name of this process only, then hands it to `place`; the partial
// file never outlives the call. Several programs may write at once (first starts on one
// install): each builds its own file, and placing it is one rename. Only the cached template
// is `stamped`: a file written for one use has nothing beside it.
void Build(const std::string& path, const std::function<void(const std::string&)>& place, bool stamped) {
  const auto fileSystem = AppFiles();
  fileSystem.CreateFolders(files::ParentFolderName(path));
  std::string partial = path + ".partial-" + std::to_string(::getpid());
  datastore::DeleteIfPresent(partial);
  try {
    auto connection = com::MakeObject<ado::Catalog>()->Create(ConnectionManagerJet::ConnectionString(partial, false));
    // One transaction: one sync of the file instead of one per statement (a few thousand).
    connection->BeginTrans();
    const auto run = [&](const std::string& statement) {
      com::Variant affected;
      connection->Execute(statement, affected, com::Missing());
    };
    for (const auto& statement : Statements()) run(statement);
    schema::InstallStateList(NewFileTarget(run));  // first rows of its table: "no state" is id 1
    schema::InstallCountryList(NewFileTarget(run));  // "no country" id 1, the United States id 2
    schema::InstallNewDatabaseDonorLists(NewFileTarget(run));  // the codes 1 a new donor takes
    schema::InstallNewDatabaseDonorDefaults(NewFileTarget(run), com::Now());  // receipting on, group 1
    // The designs, lists and row sources a new database shares with the schema steps.
    schema::InstallStandardData(NewFileTarget(run), com::Now());
    schema::InstallStandardLetters(NewFileTarget(run));  // after the description's own letters
    schema::InstallIntegrationSchema(NewFileTarget(run));  // the fundraising names' row source reads it
    schema::InstallSharedRowSources(NewFileTarget(run));
    schema::InstallModuleSchema(NewFileTarget(run));
    schema::InstallNewDatabaseRowSources(NewFileTarget(run));
    schema::InstallNewDatabaseListViews(NewFileTarget(run));
    connection->CommitTrans();
    connection->Close();
    // Nobody else ever opens the partial file, so its connection roster goes with it.
    datastore::DeleteIfPresent(ado::PresenceFilePath(partial));
    place(partial);
  } catch (...) {
    datastore::DeleteIfPresent(partial);
    datastore::DeleteIfPresent(ado::PresenceFilePath(partial));
    throw;
  }
  if (!stamped) return;
  // The stamp goes in by rename too, so a reader sees a whole stamp or the old one.
  // A stamp that cannot be written only means the template is written again next time.
  std::string stampPartial = StampPath(partial);
  try {
    fileSystem.WriteText(stampPartial, SchemaStamp() + "\n");
    fileSystem.ReplaceFile(stampPartial, StampPath(path));
  } catch (const com::ComError&) {
    try { fileSystem.DeleteIfPresent(stampPartial); } catch (const com::ComError&) {}
  }
}

void WriteNew(const std::string& path, bool stamped) {
  const auto fileSystem = AppFiles();
  if (fileSystem.FileExists(path)) files::RaiseFileError(58, path);
  Build(path, [&](const std::string& partial) { fileSystem.MoveFile(partial, path); }, stamped);
}

}  // namespace

void Write(const std::string& path) { WriteNew(path, false); }

bool Ensure(const std::string& path) {
  const auto fileSystem = AppFiles();
  if (fileSystem.FileExists(path) && StampMatches(path)) return true;
  try {
    if (!fileSystem.FileExists(path)) {
      WriteNew(path, true);
    } else {
      // A template another version of the program wrote: replaced in one rename, so a copy
      // taken meanwhile is the old file or the new one, never a mixture.
      Build(path, [&](const std::string& partial) { fileSystem.ReplaceFile(partial, path); }, true);
    }
    return true;
  } catch (const com::ComError&) {
    return fileSystem.FileExists(path);  // another program may have written it meanwhile
  }
}

}  // namespace benivo::JetTemplate
