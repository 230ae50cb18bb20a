// The front end's module library loaded as the host loads its folder: the class registers by
// its ProgID and parses late-bound with the engine taken from the program's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "com/late.h"
#include "com/registry.h"

namespace {

TEST(NomivexModule, RegistersNomivexParseAndParsesThroughIt) {
  namespace fs = std::filesystem;
  // The process id gives each concurrent run its own folder, so the library copied in is the one
  // file the loader should find there.
  fs::path folder = fs::temp_directory_path() / ("nomivex-module-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // A failed ASSERT returns before the folder is removed, so a later process with the same id may
  // meet an old copy; overwriting replaces it.
  fs::copy_file(NOMIVEX_MODULE_LIBRARY, folder / "libNomivex.so", fs::copy_options::overwrite_existing);
  com::LoadReport report;
  ASSERT_EQ(com::ClassRegistry::Instance().LoadLibraries(folder, &report), com::S_OK);
  ASSERT_EQ(report.loaded.size(), 1u);
  ASSERT_TRUE(com::ClassRegistry::Instance().IsRegistered("Nomivex.Parse"));

  // Lower case on purpose: the ProgID is registered as "Nomivex.Parse" and must be found whatever
  // its case.
  com::ComPtr<com::IDispatch> parser = com::ClassRegistry::Instance().CreateObject("nomivex.parse");
  com::Put(parser, "Reference_File_Path", std::string(NOMIVEX_APP_DIR) + "/Nomivex.ref");
  com::Put(parser, "Gender_File_Path", std::string(NOMIVEX_APP_DIR) + "/Nomivex.gnd");
  com::Put(parser, "Name_In", std::string("Mrs. Mary Ann Smith-Jones & John"));
  com::Put(parser, "Name_Style", std::string("FML&FM"));
  com::Put(parser, "Company_Check", true);
  com::Call(parser, "PARSE");
  // Blank means the name was parsed; a refused style would give "S00".
  EXPECT_EQ(com::Get(parser, "Return_Code").ToString(), "");
  EXPECT_EQ(com::Get(parser, "Prefix").ToString(), "Mrs");
  EXPECT_EQ(com::Get(parser, "First").ToString(), "Mary");
  EXPECT_EQ(com::Get(parser, "Middle").ToString(), "Ann");
  EXPECT_EQ(com::Get(parser, "Last").ToString(), "Smith-Jones");
  // "Mrs" decides only when no name does, so F comes from "Mary".
  EXPECT_EQ(com::Get(parser, "Gender").ToString(), "F");
  EXPECT_EQ(com::Get(parser, "First2").ToString(), "John");
  // The second person is just "John" under FM, so the surname is carried over from the first.
  EXPECT_EQ(com::Get(parser, "Last2").ToString(), "Smith-Jones");
  EXPECT_EQ(com::Get(parser, "Gender2").ToString(), "M");
  fs::remove_all(folder);
}

}  // namespace
