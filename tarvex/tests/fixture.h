// Shared by the importer's tests: the error log's growth during one test, map files written
// into a temporary folder, and SQLite document files to import into.
#pragma once

#include <fstream>
#include <string>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "tarvex/Errors.h"
#include "testing/temp_dir.h"

namespace tarvex_test {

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

}  // namespace tarvex_test
