// Moving a database file to a database server: a new database is made on the server with the
// installed schema, the add-ins the file holds are given their server schema, every table of
// the file is copied into it in one transaction (its rows in batched, parameterised inserts,
// keys kept), each copy is counted against the file, and only then is the transaction
// committed. Every view and stored query of the file must be on the server as a view. The file is read under an exclusive hold and never
// written; a failure at any point drops the new server database, so nothing is half-moved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/variant.h"

namespace benivo {

class DataStoreJet;

struct UpsizeTarget {
  std::string name;      // the database's display name; its name on the server is the fixed form
  std::string server;    // "server", "server,port" or "server:port"
  std::string login;     // empty with an empty password: this computer's account
  std::string password;
  std::string username;  // the user moving it, the new database's first user until the copy
  // Where the add-ins' folders are (each `<addin>/data/data-schema-sql.xml`); empty: the
  // program's Modules folder.
  std::string addinsFolder;
};

struct UpsizeTable {
  std::string name;
  std::int64_t rows = 0;
};

struct UpsizeResult {
  std::string database;  // the database's name on the server
  std::vector<UpsizeTable> tables;
  std::vector<std::string> views;    // the file's views, each one now on the server
  std::vector<std::string> queries;  // the file's stored queries that are not views, each on the server
  std::int64_t Rows() const;
  // What the user is told: the database, its tables, rows, views and stored queries.
  std::string Summary() const;
};

// Copies the open file of `file` into a new database on the server. `progress` (Nothing or an
// object with ChangeProgressBar(percent)) hears the steps. Raises 1717 with a message for the
// user when the server refuses, the name is taken, other users have the file open, the server's
// tables have no place for data of the file, a view or stored query of the file cannot be made
// on the server, or a copy does not count out; the file is left
// as it was and connected shared again.
UpsizeResult UpsizeDatabase(DataStoreJet& file, const UpsizeTarget& target, const com::Variant& progress);

}  // namespace benivo
