// The start and end of one test on the donor doubles' host: the doubles registered (once a
// process) and a new application installed, a fresh folder for the test's files, a new Jet
// database as the document, and at the end the host let go and the folder removed. Header-only.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "donormodules/DonorHost.h"
#include "procedures/accessors.h"
#include "testing/test_folder.h"

namespace donormodules {

inline com::ComPtr<App> StartTestHost() {
  static bool registered = (RegisterDoubles(), true);
  (void)registered;
  return InstallApp();
}

// <temp>/<prefix>-<pid>-<the running test's name>, new and empty.
inline std::filesystem::path NewTestFolder(const std::string& prefix) {
  const auto dir = testing_support::TestFolder(prefix);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A new Jet database at `path` from the schema description, open.
inline com::ComPtr<benivo::DocumentProvider> OpenJetDocument(const std::string& path) {
  benivo::JetTemplate::Write(path);
  auto doc = com::MakeObject<benivo::DocumentProvider>();
  doc->SetDocumentType(0, true);
  doc->Load(path, "Ada");
  doc->OpenDataStore();
  return doc;
}

// The first column of the first row `query` answers on `doc`.
inline com::Variant Scalar(benivo::DocumentProvider& doc, const std::string& query) {
  com::Variant rs = doc.Execute(query);
  com::Variant v = com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value");
  com::Call(rs, "Close");
  return v;
}

inline void EndTestHost(const std::filesystem::path& dir) {
  benivo::modQuorvane::SetApplication(nullptr);
  benivo::modQuorvane::SetModuleContext(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace donormodules
