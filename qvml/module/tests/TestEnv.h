// The test fixture of the engine: a fake host with its class folder, cache and program
// folders in a temporary folder, stored as the engine's application object; and the example
// add-in of tests/example copied where a test wants it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "qvml/Globals.h"
#include "qvml/Loader.h"
#include "testing/temp_dir.h"

namespace qvmltest {

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A file system that finds the modules folder but refuses to list it.
class UnlistableFolder : public com::Object {
 public:
  bool FolderExists(const std::string&) { return true; }
  com::Variant EnumFolder(const std::string&, const std::string&) {
    throw com::ComError(static_cast<com::HRESULT>(0x80070005), "QVFSL.FileSystemLib", "Access is denied.");
  }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<UnlistableFolder>("FileSystemLib")
                                  .Method("FolderExists", &UnlistableFolder::FolderExists)
                                  .Method("EnumFolder", &UnlistableFolder::EnumFolder)
                                  .Done();
    return table;
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = com::MakeObject<fake::Application>();
    app->classDir = (dir.path() / "classes").string();
    app->cacheDir = (dir.path() / "cache").string();
    app->appDir = (dir.path() / "app").string();
    std::filesystem::create_directories(dir.path() / "tmp");
    setenv("TMPDIR", (dir.path() / "tmp").c_str(), 1);
    qvml::Globals::SetApp(app.get());
    qvml::Globals::ClearModuleDefs();
  }
  void TearDown() override {
    qvml::Globals::ClearModuleDefs();
    qvml::Globals::SetApp(nullptr);
    unsetenv("TMPDIR");
  }
  std::string ModulesFolder() const { return app->classDir + "/Modules"; }
  // A reference file named `name` in the modules folder.
  void Reference(const std::string& name, const std::string& text) { WriteAll(ModulesFolder() + "/" + name, text); }
  // The example add-in's folder copied under the temporary folder; answers its definition path.
  std::string ExampleAddin() {
    const auto target = dir.path() / "addins" / "example";
    std::filesystem::create_directories(target);
    std::filesystem::copy(QVML_EXAMPLE_DIR, target, std::filesystem::copy_options::recursive |
                                                        std::filesystem::copy_options::overwrite_existing);
    return (target / "example.module").string();
  }

  testing_support::TempDir dir;
  com::ComPtr<fake::Application> app;
};

// The engine fixture with the loader registered as the host's first module.
class LoaderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    loader = com::MakeObject<qvml::Loader>();
    std::string name;
    loader->Load(name);
    app->modules->Add("loader", com::ComPtr<com::IUnknown>(static_cast<com::Object*>(loader.get())));
  }
  qvml::LoaderFunctions& Bus() { return loader->Functions(); }
  com::ComPtr<qvml::Loader> loader;
};

}  // namespace qvmltest
