// A fixture for the data-store tests: the host double installed as the application, a
// signed-in user, and a fresh Jet database file in a temporary folder holding the core's own
// tables as far as these tests read them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/Application.h"
#include "procedures/accessors.h"
#include "store_schema.h"
#include "testing/test_folder.h"

namespace benivo::testds {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = com::MakeObject<hostdouble::Application>();
    app->security->signedIn = true;
    app->security->hasSession = true;
    app->security->currentUser = com::MakeObject<hostdouble::User>();
    app->security->currentUser->userId = 7;
    app->security->currentUser->name = "Ada";
    modQuorvane::SetApplication(app);
    dir = testing_support::TestFolder("bv-ds");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = (dir / "Org Data.bds").string();
    CreateStoreFile(path);
  }
  void TearDown() override {
    modQuorvane::SetApplication(nullptr);
    std::filesystem::remove_all(dir);
  }
  // The lines the stores traced under "DataStore" since the last call, in order.
  std::vector<std::string> TakeStoreTraces() {
    std::vector<std::string> lines;
    for (const auto& t : app->shell->traces)
      if (t.filter == "DataStore") lines.push_back(t.message);
    app->shell->traces.clear();
    return lines;
  }

  com::ComPtr<hostdouble::Application> app;
  std::filesystem::path dir;
  std::string path;
};

}  // namespace benivo::testds
