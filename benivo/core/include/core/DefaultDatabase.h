// The database a start opens: the embedded default one, a Jet file (on SQLite) in the user's data
// folder ($XDG_DATA_HOME/Benivo/benivo.bds), or the database the identity chose last, a file or a
// database on a server, as the document remembers it. The first start creates the default file
// from the template with the user as its first user; later starts open what was chosen last. A
// file that is not a database of this program is never changed, and a server that cannot be
// reached or refuses the login changes nothing that is remembered: the caller shows the message
// and the user decides.
#pragma once

#include <string>
#include <string_view>

#include "datastore/ServerRefusal.h"

namespace benivo {

class Provider;

struct DefaultDatabaseResult {
  bool opened = false;
  bool created = false;
  bool onServer = false;  // a server database was tried
  std::string path;       // the file, or the database's name on the server
  std::string host;       // the server ("" for a file)
  std::string userName;   // the database user the document was loaded for
  std::string message;    // why it could not be opened
};

// What the identity's preferences ("provider") remember of the last database.
struct RememberedDatabase {
  std::string name;      // its display name
  std::string path;      // the file, or the database's name on the server
  std::string host;      // the server; empty for a file
  std::string username;  // the server login
  std::string password;  // the login's password, in its protected form only
  bool OnServer() const { return !host.empty() && !path.empty(); }
};

// The default database's folder and file.
std::string DefaultDatabaseFolder();
std::string DefaultDatabasePath();
// Removes the rosters programs that ended left beside files the store refuses, in the default
// database's folder and the remembered file's folder (DataStoreJet::RemoveRefusedRosters).
void RemoveLeftRosters();

// Creates the file when it is missing, validates it otherwise, and loads it into the document
// (document type 0) for `preferredUser` (the identity's user; the database's first user when
// the file does not know that name).
DefaultDatabaseResult OpenDefaultDatabase(Provider& provider, const std::string& preferredUser);
// The same for a database file the user chose earlier; a missing file is not created.
DefaultDatabaseResult OpenDatabaseFile(Provider& provider, const std::string& path, const std::string& preferredUser);
// The same for the remembered server database (document type 1): the server is asked first on
// a connection of its own, so that an unreachable server, a refused login or a database the
// server does not have is named as such; the remembered details are written again only once the
// database has been validated.
DefaultDatabaseResult OpenServerDatabase(Provider& provider, const RememberedDatabase& database,
                                         const std::string& preferredUser);
// The last database as the identity's preferences remember it.
RememberedDatabase ReadRememberedDatabase();

// The message for the user: what went wrong, with which server, login and database, and that
// nothing was changed.
std::string ServerProblemMessage(ServerProblem problem, const RememberedDatabase& database);

}  // namespace benivo
