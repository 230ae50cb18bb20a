// Shared by the importer's tests: the error log's growth during one test, map files written
// into a temporary folder, and SQLite document files to import into.
#pragma once

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "com/error.h"
#include "tarvex/Errors.h"
#include "testing/temp_dir.h"
#ifdef BV_HAS_PG
#include "testing/pg_server.h"
#endif

namespace tarvex_test {

// What a component may throw at the importer: an automation error (number 5, `source`, `text`),
// a standard exception (`text`), out of memory, and anything else.
struct FailureKind {
  const char* name;
  std::function<void()> fail;
};
inline std::vector<FailureKind> FailureKinds(const std::string& source, const std::string& text) {
  return {{"an automation error", [=] { com::Raise(5, source, text); }},
          {"a standard exception", [=] { throw std::runtime_error(text); }},
          {"out of memory", [] { throw std::bad_alloc(); }},
          {"anything else", [] { throw 42; }}};
}

// The entries the thread's error log gained since it was constructed.
class LogWatch {
 public:
  LogWatch() : start_(tarvex::ErrorLogText().size()) {}
  std::string Added() const { return tarvex::ErrorLogText().substr(start_); }

 private:
  std::size_t start_;
};

inline std::string WriteFile(const testing_support::TempDir& dir, const std::string& name, const std::string& text) {
  auto path = (dir / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A Jet connection string for a document file (SQLite) in `dir`.
inline std::string JetConnection(const testing_support::TempDir& dir, const std::string& name) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (dir / name).string();
}

// Creates an empty document file in `dir` and answers its Jet connection string.
inline std::string NewJetFile(const testing_support::TempDir& dir, const std::string& name) {
  auto connection = JetConnection(dir, name);
  com::MakeObject<ado::Catalog>()->Create(connection)->Close();
  return connection;
}

// The output the run tests import into: a document file, or in the server build (the tests'
// twin on PostgreSQL) a database of the test server reached through the SQL Server provider.
#ifdef BV_HAS_PG
inline constexpr const char* kOutputType = "MSSQL";
inline std::string NewOutput(const testing_support::TempDir&, const std::string& name) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string database = "tarvex_" + std::string(test ? test->name() : "run") + "_" + name;
  for (auto& ch : database)
    ch = std::isalnum(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(ch))) : '_';
  database.resize(std::min<std::size_t>(database.size(), 60));  // the server's names hold 63 bytes
  auto& server = testing_support::PgServer::Shared();
  server.CreateDatabase(database);
  return "Provider=sqloledb;Data Source=" + server.SocketDir().string() + "," + std::to_string(server.Port()) +
         ";Initial Catalog=" + database + ";User Id=" + testing_support::PgServer::kUser + ";Password=;";
}
// A table definition written with Jet's type words, in the server's words.
inline std::string OutputDdl(std::string sql) {
  const std::pair<const char*, const char*> words[] = {{"COUNTER PRIMARY KEY", "INT IDENTITY(1,1) PRIMARY KEY"},
                                                       {"TEXT(", "VARCHAR("}, {" LONG", " INT"},
                                                       {" MEMO", " VARCHAR(MAX)"}, {" CURRENCY", " MONEY"}};
  for (const auto& [jet, server] : words)
    for (auto at = sql.find(jet); at != std::string::npos; at = sql.find(jet, at + std::string_view(server).size()))
      sql.replace(at, std::string_view(jet).size(), server);
  return sql;
}
#else
inline constexpr const char* kOutputType = "ACCESS";
inline std::string NewOutput(const testing_support::TempDir& dir, const std::string& name) {
  return NewJetFile(dir, name);
}
inline std::string OutputDdl(std::string sql) { return sql; }
#endif

}  // namespace tarvex_test
