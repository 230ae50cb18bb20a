// The Jet template (see JetTemplate.h): the compiled-in schema description run statement by
// statement on a new file, written under a temporary name and renamed into place.
#include "datastore/JetTemplate.h"

#include <string_view>

#include <unistd.h>

#include "ado/access_database.h"
#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "datastore/ConnectionManagerJet.h"
#include "file_steps.h"
#include "files/file_ops.h"
#include "files/path.h"
#include "jet_schema_text.h"
#include "trim.h"

namespace benivo::JetTemplate {

namespace {

// Every folder of `folder` that is missing, from the top down.
void MakeFolders(const std::string& folder) {
  if (folder.empty() || files::FolderExists(folder)) return;
  MakeFolders(files::ParentFolderName(folder));
  try {
    files::CreateFolder(folder);
  } catch (const com::ComError&) {
    if (!files::FolderExists(folder)) throw;  // else another program made it meanwhile
  }
}

bool IsComment(std::string_view line) { return datastore::Trim(line).rfind("--", 0) == 0; }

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

void Write(const std::string& path) {
  if (files::FileExists(path)) files::detail::RaiseFileError(58, path);
  MakeFolders(files::ParentFolderName(path));
  // Several programs may write the template at once (first starts on one install): each
  // builds its own partial file, and the first to finish puts it in place.
  std::string partial = path + ".partial-" + std::to_string(::getpid());
  datastore::DeleteIfPresent(partial);
  try {
    auto connection = com::MakeObject<ado::Catalog>()->Create(ConnectionManagerJet::ConnectionString(partial, false));
    for (const auto& statement : Statements()) {
      com::Variant affected;
      connection->Execute(statement, affected, com::Missing());
    }
    connection->Close();
    // Nobody else ever opens the partial file, so its connection roster goes with it.
    datastore::DeleteIfPresent(ado::PresenceFilePath(partial));
    files::MoveFile(partial, path);
  } catch (...) {
    datastore::DeleteIfPresent(partial);
    datastore::DeleteIfPresent(ado::PresenceFilePath(partial));
    throw;
  }
}

bool Ensure(const std::string& path) {
  if (files::FileExists(path)) return true;
  try {
    Write(path);
    return true;
  } catch (const com::ComError&) {
    return files::FileExists(path);  // another program may have written it meanwhile
  }
}

}  // namespace benivo::JetTemplate
