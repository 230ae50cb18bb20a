// Creating and reopening the embedded default database.
#include "core/DefaultDatabase.h"

#include <filesystem>

#include "com/error.h"
#include "core/Provider.h"
#include "core/ProviderHandler.h"
#include "core/WorkingFolders.h"
#include "datastore/DataStoreJet.h"
#include "host_access.h"
#include "utilities/modModule.h"
#include "win/system.h"

namespace benivo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabaseName = "Benivo";

// The user the document opens for: the preferred name when the database knows it, else its
// first user.
std::string DatabaseUser(DataStoreJet& store, const std::string& preferred) {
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

std::string RememberedDatabasePath() {
  try {
    return com::Get(core::AppMember("Preferences"), "Value", std::string("provider"),
                    std::string("last-database-path"), com::Missing())
        .ToDisplayString();
  } catch (const com::ComError&) {
    return {};
  }
}

}  // namespace benivo
