// The component library as the program loads it: its classes by ProgID, reached late-bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "com/late.h"
#include "com/registry.h"
#include "testing/temp_dir.h"

namespace tarvex {
namespace {

TEST(TarvexLibrary, TheProgramsFolderLibraryRegistersItsCreatableClasses) {
  testing_support::TempDir folder;
  std::filesystem::create_symlink(TARVEX_LIBRARY, folder / std::filesystem::path(TARVEX_LIBRARY).filename());
  com::ClassRegistry registry;
  ASSERT_EQ(registry.LoadLibraries(folder.path()), com::S_OK);
  for (const char* progId : {"TARVEX_1_1_59.Importer", "TARVEX_1_1_59.CustomHandler", "TARVEX_1_1_59.xFullName",
                             "TARVEX_1_1_59.TraceLog", "TARVEX_1_1_59.xTrace", "TARVEX_1_1_59.xTraceRecords"})
    EXPECT_TRUE(registry.IsRegistered(progId)) << progId;
  // The import context comes from the importer only.
  EXPECT_FALSE(registry.IsRegistered("TARVEX_1_1_59.ImportContext"));

  // A client's own trace log writes its lines and hands its record tracer out.
  auto log = com::Variant(registry.CreateObject("TARVEX_1_1_59.TraceLog"));
  com::Put(log, "TraceLevel", std::int16_t{2});
  com::Call(log, "TraceWarning", std::int32_t{0}, std::string("m"));
  EXPECT_EQ(com::Get(log, "log").ToString(), "WARNING: m\r\n");
  EXPECT_EQ(com::Call(com::Get(log, "RecordTracer"), "GetXml").ToString(), "<records>\r\n</records>\r\n");
  auto trace = com::Variant(registry.CreateObject("TARVEX_1_1_59.xTrace"));
  EXPECT_EQ(com::Call(trace, "GetDisplay", com::Variant()).ToString(), "GetDisplayValue");
}

}  // namespace
}  // namespace tarvex
