// The embedded default database: a Jet file (on SQLite) in the user's data folder
// ($XDG_DATA_HOME/Benivo/benivo.bds). The first start creates it from the template with the
// user as its first user; later starts open it again. A file there that is not a database of
// this program is never changed: the caller shows the message and the user decides.
#pragma once

#include <string>

namespace benivo {

class Provider;

struct DefaultDatabaseResult {
  bool opened = false;
  bool created = false;
  std::string path;
  std::string userName;  // the database user the document was loaded for
  std::string message;   // why it could not be opened
};

// The default database's folder and file.
std::string DefaultDatabaseFolder();
std::string DefaultDatabasePath();

// Creates the file when it is missing, validates it otherwise, and loads it into the document
// (document type 0) for `preferredUser` (the identity's user; the database's first user when
// the file does not know that name).
DefaultDatabaseResult OpenDefaultDatabase(Provider& provider, const std::string& preferredUser);
// The same for a database file the user chose earlier; a missing file is not created.
DefaultDatabaseResult OpenDatabaseFile(Provider& provider, const std::string& path, const std::string& preferredUser);
// The Jet file the identity opened last ("" when none).
std::string RememberedDatabasePath();

}  // namespace benivo
