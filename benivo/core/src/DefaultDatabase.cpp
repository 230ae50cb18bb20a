// Creating and reopening the embedded default database, and reopening the file or server
// database chosen last.
#include "core/DefaultDatabase.h"

#include <filesystem>
#include <optional>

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

// The user the document opens for: the preferred name when the database knows it, else its
// first user.
template <class Store>
std::string DatabaseUser(Store& store, const std::string& preferred) {
  auto names = store.Usernames();
  const auto count = names->Count();
  for (std::size_t i = 1; i <= count; ++i)
    if (names->Item(i).ToString() == preferred) return preferred;
  return count > 0 ? names->Item(1).ToString() : preferred;
}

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
    std::error_code ec;
    if (!fs::exists(result.path, ec)) {
      if (!create) {
        result.message = "The Benivo database \"" + result.path + "\" could not be found.";
        return result;
      }
      fs::create_directories(folder);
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
      result.userName = DatabaseUser(*probe, preferredUser);
      probe->Disconnect();
    }
    provider.Document()->Load(result.path, result.userName);
    result.opened = true;
  } catch (const com::ComError& e) {
    result.message = "The Benivo database \"" + result.path + "\" could not be opened: " + e.description();
  } catch (const fs::filesystem_error& e) {
    result.message = "The Benivo database folder \"" + folder + "\" could not be created: " + e.code().message();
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

bool Mentions(std::string_view text, std::string_view word) {
  return com::ToLower(std::string(text)).find(word) != std::string::npos;
}

// The server's own answer to a connection of our own: none when the database opens. The
// message box then says what is wrong, where the store's own probe would report every failure
// as a database that is not valid.
std::optional<ServerProblem> AskServer(const RememberedDatabase& db, std::string& why) {
  auto connection = com::MakeObject<ado::Connection>();
  try {
    connection->Open(com::Variant(ConnectionManagerSQL::ConnectionString(db.host, db.path, db.username,
                                                                         DatastoreSQL::Unprotected(db.password))),
                     com::Variant(""), com::Variant(""), com::Missing());
  } catch (const com::ComError& e) {
    why = e.description();
    return ClassifyServerFailure(why);
  }
  connection->Close();
  return std::nullopt;
}

}  // namespace

ServerProblem ClassifyServerFailure(std::string_view description) {
  // The server answered (PostgreSQL's "FATAL:", SQL Server's own texts): it does not have the
  // database, or it does not take the login. Anything else never reached a server.
  const bool answered = Mentions(description, "fatal:") || Mentions(description, "login failed") ||
                        Mentions(description, "cannot open database");
  // A server starting up or shutting down answers, but is not there yet for anybody.
  if (!answered || Mentions(description, "the database system is")) return ServerProblem::Unreachable;
  if (Mentions(description, "cannot open database") ||
      (Mentions(description, "database \"") && Mentions(description, "does not exist")))
    return ServerProblem::NoDatabase;
  return ServerProblem::LoginRefused;
}

std::string ServerProblemMessage(ServerProblem problem, const RememberedDatabase& db) {
  const std::string database = "the Benivo database \"" + (db.name.empty() ? db.path : db.name) + "\"";
  const std::string login = db.username.empty() ? "this computer's account" : "the login \"" + db.username + "\"";
  std::string what, next;
  switch (problem) {
    case ServerProblem::Unreachable:
      what = "The database server \"" + db.host + "\" could not be reached, so " + database + " could not be opened.";
      next = "Check that the server is running and that this computer can reach it, then open the database again.";
      break;
    case ServerProblem::LoginRefused:
      what = "The database server \"" + db.host + "\" refused " + login + " for " + database + ".";
      next = "Give the server login and its password again to open the database.";
      break;
    case ServerProblem::NoDatabase:
      what = "The database server \"" + db.host + "\" has no database \"" + db.path + "\", so " + database +
             " could not be opened.";
      next = "Open the database where it is now, or create a new one.";
      break;
  }
  return what + "\r\n\r\n" + next + " Nothing was changed: Benivo still remembers the database as it was.";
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
    if (const auto problem = AskServer(db, why)) {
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
    result.userName = DatabaseUser(*probe, preferredUser);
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

}  // namespace benivo
