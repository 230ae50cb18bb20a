// The core's own tables as far as the data-store tests and benchmarks read them, written into a
// fresh Jet database file (the schema installer will own the real definitions).
#pragma once

#include <string>

#include "ado/catalog.h"
#include "ado/connection.h"

namespace benivo::testds {

inline void RunSql(ado::Connection& c, const std::string& sql) {
  com::Variant affected;
  c.Execute(sql, affected, com::Missing());
}

// A new database file at `path` with INTERNAL_settings (a dbname row), INTERNAL_locks,
// INTERNAL_users_data, INTERNAL_users, donor_list_assignedto and a table `probe` for the tests' own rows.
inline void CreateStoreFile(const std::string& path) {
  auto catalog = com::MakeObject<ado::Catalog>();
  auto c = catalog->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + path + "\";");
  RunSql(*c, "CREATE TABLE INTERNAL_settings (settingName TEXT(50) NOT NULL PRIMARY KEY, settingValue MEMO)");
  RunSql(*c, "INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('dbname', 'Friends of the Park')");
  RunSql(*c,
         "CREATE TABLE INTERNAL_locks ([key] TEXT(50) NOT NULL, [record] LONG NOT NULL, [user] LONG, "
         "computername TEXT(255), [timestamp] DATETIME, [process] LONG, CONSTRAINT pk_locks PRIMARY KEY ([key], [record]))");
  RunSql(*c, "CREATE TABLE INTERNAL_users_data (userId LONG NOT NULL, [key] TEXT(255) NOT NULL, [value] MEMO, "
             "CONSTRAINT pk_users_data PRIMARY KEY (userId, [key]))");
  RunSql(*c, "CREATE TABLE INTERNAL_users (userId COUNTER PRIMARY KEY, fullName TEXT(100), roleId LONG, "
             "deleted LONG DEFAULT 0, active LONG DEFAULT -1, hint TEXT(255))");
  RunSql(*c, "CREATE TABLE donor_list_assignedto ([value] TEXT(100) NOT NULL PRIMARY KEY, [description] TEXT(255), "
             "[order] LONG, [default] YESNO, [visible] YESNO, [FKuserid] LONG)");
  RunSql(*c, "CREATE TABLE probe (id LONG PRIMARY KEY, note TEXT(50), picture LONGBINARY)");
  c->Close();
}

}  // namespace benivo::testds
