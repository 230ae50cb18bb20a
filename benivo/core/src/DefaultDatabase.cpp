// Creating and reopening the embedded default database, and reopening the file or server
// database chosen last.
#include "core/DefaultDatabase.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "ado/connection.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "core/Provider.h"
#include "core/ProviderHandler.h"
#include "core/WorkingFolders.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DatastoreSQL.h"
#include "host_access.h"
#include "utilities/modModule.h"
#include "win/system.h"

namespace benivo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabaseName = "Benivo";

}  // namespace

std::string DefaultDatabaseFolder() {
  return (fs::path(modModule::GetSpecialFolderPath(win::CSIDL_LOCAL_APPDATA)) / kDatabaseName).string();
}

std::string DefaultDatabasePath() {
  return (fs::path(DefaultDatabaseFolder()) / core::FixDataStoreName(kDatabaseName, 0)).string();
}

namespace {

DefaultDatabaseResult Open(Provider& provider, const std::string& path, const std::string& preferredUser,
                           bool create) {
  DefaultDatabaseResult result;
  result.path = path;
  const std::string folder = fs::path(path).parent_path().string();
  try {
    provider.Handler()->SetDocumentType(com::Variant(std::int32_t{0}));
    const auto fileSystem = AppFiles();
    if (!fileSystem.Exists(result.path)) {
      if (!create) {
        result.message = "The Benivo database \"" + result.path + "\" could not be found.";
        return result;
      }
      try {
        fileSystem.CreateFolders(folder);
      } catch (const com::ComError& e) {
        result.message = "The Benivo database folder \"" + folder + "\" could not be created: " + e.description();
        return result;
      }
      auto store = com::MakeObject<DataStoreJet>();
      store->CreateDatabase(kDatabaseName, folder + "/", preferredUser);
      store->Disconnect();
      result.created = true;
      result.userName = preferredUser;
      core::Trace("PROVIDER", "Created the default database " + result.path);
    } else {
      auto probe = com::MakeObject<DataStoreJet>();
      // Attaching validates on a read-only connection, so a refused file is never written.
      probe->Attach(result.path);
      std::string why;
      if (!probe->IsValid(&why)) {
        result.message = "The Benivo database \"" + result.path + "\" could not be opened: " + why +
                         "\r\n\r\nThe file was left as it is. Move it elsewhere or restore it from a backup, then "
                         "start Benivo again.";
        return result;
      }
      // The document opens for this program's own user: the sign-in finds them among the
      // database's users or asks them to join, and never takes another user's name for theirs.
      result.userName = preferredUser;
      probe->Disconnect();
    }
    provider.Document()->Load(result.path, result.userName);
    result.opened = true;
  } catch (const com::ComError& e) {
    result.message = "The Benivo database \"" + result.path + "\" could not be opened: " + e.description();
  }
  return result;
}

}  // namespace

DefaultDatabaseResult OpenDefaultDatabase(Provider& provider, const std::string& preferredUser) {
  return Open(provider, DefaultDatabasePath(), preferredUser, true);
}

DefaultDatabaseResult OpenDatabaseFile(Provider& provider, const std::string& path, const std::string& preferredUser) {
  return Open(provider, path, preferredUser, false);
}

namespace {

std::string Preference(const com::Variant& preferences, const char* name) {
  return com::Get(preferences, "Value", std::string("provider"), std::string(name), com::Missing()).ToDisplayString();
}

}  // namespace

std::string ServerProblemMessage(ServerProblem problem, const RememberedDatabase& db) {
  return ServerProblemText(problem, db.host, db.path, db.name, db.username) +
         " Nothing was changed: Benivo still remembers the database as it was.";
}

DefaultDatabaseResult OpenServerDatabase(Provider& provider, const RememberedDatabase& db,
                                         const std::string& preferredUser) {
  DefaultDatabaseResult result;
  result.onServer = true;
  result.path = db.path;
  result.host = db.host;
  try {
    provider.Handler()->SetDocumentType(com::Variant(std::int32_t{1}));
    std::string why;
    if (const auto problem = AskServer(db.host, db.path, db.username, DatastoreSQL::Unprotected(db.password), why)) {
      core::Trace("PROVIDER", "The server database " + db.path + " on " + db.host + " could not be opened: " + why);
      result.message = ServerProblemMessage(*problem, db);
      return result;
    }
    auto probe = com::MakeObject<DatastoreSQL>();
    probe->Attach(db.host, db.path, db.username, db.password);
    if (!probe->IsValid(&why)) {
      result.message = "The Benivo database \"" + db.path + "\" on the server \"" + db.host +
                       "\" could not be opened: " + why + "\r\n\r\nNothing was changed on the server.";
      return result;
    }
    result.userName = preferredUser;
    probe->Disconnect();
    // The document validates it once more and remembers it again, the password still protected.
    provider.Document()->Load(db.path, result.userName, com::Variant(db.host), com::Variant(db.username),
                              com::Variant(db.password));
    result.opened = true;
  } catch (const com::ComError& e) {
    result.message = "The Benivo database \"" + db.path + "\" on the server \"" + db.host +
                     "\" could not be opened: " + e.description();
  }
  return result;
}

RememberedDatabase ReadRememberedDatabase() {
  RememberedDatabase db;
  try {
    const com::Variant preferences = core::AppMember("Preferences");
    db.name = Preference(preferences, "last-database-name");
    db.path = Preference(preferences, "last-database-path");
    db.host = Preference(preferences, "last-database-host");
    db.username = Preference(preferences, "last-database-username");
    db.password = Preference(preferences, "last-database-password");
  } catch (const com::ComError&) {
    // No preferences: nothing was chosen.
  }
  return db;
}

void RemoveLeftRosters() {
  std::vector<std::string> folders{DefaultDatabaseFolder()};
  if (const RememberedDatabase db = ReadRememberedDatabase(); !db.OnServer() && !db.path.empty())
    folders.push_back(fs::path(db.path).parent_path().string());
  std::error_code ec;
  if (folders.size() == 2 && fs::equivalent(folders[0], folders[1], ec)) folders.pop_back();
  for (const std::string& folder : folders) DataStoreJet::RemoveRefusedRosters(folder);
}

}  // namespace benivo
