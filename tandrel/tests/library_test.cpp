// The module library as the program loads it: its classes by ProgID, reached late-bound.
#include <gtest/gtest.h>

#include <filesystem>

#include "com/late.h"
#include "com/registry.h"
#include "testing/temp_dir.h"

namespace tandrel {
namespace {

TEST(TandrelLibrary, TheProgramsFolderLibraryRegistersItsClasses) {
  testing_support::TempDir folder;
  std::filesystem::create_symlink(TANDREL_LIBRARY, folder / std::filesystem::path(TANDREL_LIBRARY).filename());
  com::ClassRegistry loaded;
  ASSERT_EQ(loaded.LoadLibraries(folder.path()), com::S_OK);
  for (const char* progId : {"Tandrel50.QBConnection", "Tandrel50.XMLBLDR", "Tandrel50.QCEnum"})
    EXPECT_TRUE(loaded.IsRegistered(progId)) << progId;
}

TEST(TandrelLibrary, LateBoundCallersReachTheEnumerationsAndTheBuilder) {
  com::ClassRegistry registry;
  testing_support::TempDir folder;
  std::filesystem::create_symlink(TANDREL_LIBRARY, folder / std::filesystem::path(TANDREL_LIBRARY).filename());
  ASSERT_EQ(registry.LoadLibraries(folder.path()), com::S_OK);
  auto connection = registry.CreateObject("Tandrel50.QBConnection");
  ASSERT_TRUE(connection);
  auto types = com::Get(connection, "AccountTypes");
  EXPECT_EQ(com::Get(types, "Count").ToInt32(), 16);
  auto bank = com::Call(types, "Item", com::Variant("bank"));
  EXPECT_EQ(com::Get(bank, "Code").ToInt32(), 3);
  EXPECT_EQ(com::Get(bank, "CollectionKey").ToString(), "Bank");
  auto reports = com::Get(connection, "AvailableReports");
  auto first = com::Call(reports, "Item", com::Variant(1));
  EXPECT_EQ(com::Get(first, "Description").ToString(), "1099 Detail");

  auto builder = registry.CreateObject("Tandrel50.XMLBLDR");
  ASSERT_TRUE(builder);
  com::Call(builder, "OpenAggregateOnly", com::Variant("CustomerQueryRq"));
  com::Call(builder, "CreateElement", com::Variant("FullName"), com::Variant("A&B"));
  com::Variant tag("");
  com::Call(builder, "EndAggregate", com::Ref(tag));
  EXPECT_EQ(tag.ToString(), "CustomerQueryRq");
  EXPECT_EQ(com::Call(builder, "GetXML").ToString(), "<CustomerQueryRq><FullName>A&amp;B</FullName></CustomerQueryRq>");
}

}  // namespace
}  // namespace tandrel
