// Creating a Jet database: a new file named after the database, copied from the template in
// the host's cache (written from the compiled-in schema description when the cache has none),
// then attached, named and given its first user.
#include "com/error.h"
#include "com/late.h"
#include "datastore/DataStoreJet.h"
#include "datastore/JetTemplate.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "procedures/win_functions.h"
#include "trim.h"

namespace benivo {

namespace {

constexpr const char* kCannotCreate = "The database could not be created in the folder specified:\r\n\r\n";
constexpr const char* kCannotCreateAdvice =
    "\r\n\r\nMake sure the folder is valid, is not read-only and that you have permission to write to it. The "
    "specific error is: ";

// The copy of FileManage.CopyFile: never over an existing file; false with the reason otherwise.
bool CopyNew(const std::string& from, const std::string& to, std::string& error) {
  try {
    AppFiles().CopyFile(from, to, false);
    return true;
  } catch (const com::ComError& e) {
    error = e.description();
    return false;
  }
}

}  // namespace

void DataStoreJet::CreateDatabase(const std::string& name, const std::string& pathIn, const std::string& username) {
  if (datastore::Trim(name).empty()) datastore::Fail("You must specify a name for the database.");
  if (datastore::Trim(pathIn).empty()) datastore::Fail("You must specify a path for the database.");
  std::string folder = pathIn;
  // The separator the caller's path already uses: a path is never given a mix of both.
  if (char last = folder.back(); last != '/' && last != '\\' && last != ':')
    folder += folder.find('/') != std::string::npos ? '/' : '\\';
  if (!modWinFunctions::FileExists(folder))
    datastore::Fail(kCannotCreate + folder + kCannotCreateAdvice + "The specified path is invalid.");
  std::string file = folder + ConnectionManagerJet::GetFixedName(name);
  if (modWinFunctions::FileExists(file))
    datastore::Fail(
        "A database with that name already exists in that folder, please pick another name or choose another "
        "location.");
  std::string cacheDir = com::Get(RequireApplication(), "CacheDir").ToDisplayString();
  std::string templateFile = JetTemplate::PathIn(cacheDir);
  if (!JetTemplate::Ensure(templateFile))
    datastore::Fail("A database template could not be found, you may need to reinstall Benivo.");
  if (std::string error; !CopyNew(templateFile, file, error))
    datastore::Fail(kCannotCreate + file + kCannotCreateAdvice + error);
  Attach(file);
  SetName(name);
  AddUser(username);
}

}  // namespace benivo
