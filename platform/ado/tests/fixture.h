// A temporary Jet database for the layer's tests: a fresh file per test, a connection open on
// it, and helpers that set up tables in the engine's own dialect.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "engine.h"
#include "testing/test_folder.h"

namespace ado::testing {

inline std::string JetConnectionString(const std::string& path, const std::string& extra = {}) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";" + extra;
}

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::TestFolder("ado-test");
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "org.bds").string();
    auto catalog = com::MakeObject<Catalog>();
    conn_ = catalog->Create(JetConnectionString(path_));
  }
  void TearDown() override {
    conn_.reset();
    std::filesystem::remove_all(dir_);
  }
  // Statements in the engine's dialect, bypassing translation.
  void Native(const std::string& sql) { conn_->engine().Run(sql, {}, nullptr); }
  com::ComPtr<Recordset> Open(const std::string& sql, std::int32_t cursor = adOpenKeyset,
                              std::int32_t lock = adLockOptimistic) {
    auto rs = com::MakeObject<Recordset>();
    rs->Open(com::Variant(sql), com::Variant(conn_), cursor, lock, adCmdText);
    return rs;
  }
  com::Variant Scalar(const std::string& sql) {
    com::Variant affected;
    auto rs = conn_->Execute(sql, affected, com::Missing());
    return rs->Value(0);
  }
  // The HRESULT of the ComError `f` throws (S_OK when it throws nothing).
  template <class F>
  static com::HRESULT HResultOf(F&& f, std::string* description = nullptr) {
    try {
      f();
    } catch (const com::ComError& e) {
      if (description) *description = e.description();
      return e.hr();
    }
    return com::S_OK;
  }

  std::filesystem::path dir_;
  std::string path_;
  com::ComPtr<Connection> conn_;
};

}  // namespace ado::testing
