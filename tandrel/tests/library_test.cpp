// The module library as the program loads it: its classes by ProgID, reached late-bound.
#include <gtest/gtest.h>

#include <filesystem>

#include "com/late.h"
#include "com/registry.h"
#include "testing/temp_dir.h"

namespace tandrel {
namespace {

// The library linked into a folder of its own, as the program's folder holds it, and loaded.
void LoadFromTheProgramsFolder(com::ClassRegistry& registry, const testing_support::TempDir& folder) {
  // The link keeps the library's own file name, so the folder shows it under the name it was built
  // with. This overload of create_symlink throws on failure, which fails the test before any load
  // is tried.
  std::filesystem::create_symlink(TANDREL_LIBRARY, folder / std::filesystem::path(TANDREL_LIBRARY).filename());
  // A failed ASSERT returns from this helper only, not from the test that called it. Callers
  // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a registry that
  // holds no classes.
  ASSERT_EQ(registry.LoadLibraries(folder.path()), com::S_OK);
}

TEST(TandrelLibrary, TheProgramsFolderLibraryRegistersItsClasses) {
  testing_support::TempDir folder;
  com::ClassRegistry loaded;
  ASSERT_NO_FATAL_FAILURE(LoadFromTheProgramsFolder(loaded, folder));
  // EXPECT lets the loop go on after a miss, so one run names each ProgID that is absent.
  for (const char* progId : {"Tandrel50.QBConnection", "Tandrel50.XMLBLDR", "Tandrel50.QCEnum", "Tandrel50.TandrelGlobals",
                             "Tandrel50.LogFile", "Tandrel50.DataExtensionDefinitions", "Tandrel50.DataExtensions",
                             "Tandrel50.qcBase"})
    EXPECT_TRUE(loaded.IsRegistered(progId)) << progId;
}

TEST(TandrelLibrary, LateBoundCallersReachTheEnumerationsAndTheBuilder) {
  com::ClassRegistry registry;
  testing_support::TempDir folder;
  ASSERT_NO_FATAL_FAILURE(LoadFromTheProgramsFolder(registry, folder));
  auto connection = registry.CreateObject("Tandrel50.QBConnection");
  ASSERT_TRUE(connection);
  // Each pair is a property of the connection and the exact Count its collection must give.
  // FieldNames is expected to be there and empty, so a change to an enumeration's size must be
  // matched here.
  const std::pair<const char*, int> getters[] = {
      {"MatchTypes", 3},       {"Operators", 5},        {"FieldNames", 0},          {"ItemTypes", 12},
      {"AccountTypes", 16},    {"Months", 12},          {"ListTypes", 25},          {"TxnTypes", 23},
      {"DateMacros", 8},       {"AvailableFields", 93}, {"ReportGroups", 13},       {"ReportDateMacros", 25},
      {"ReportColumnSortFields", 28}, {"EmployeeTypes", 4}, {"GenderTypes", 2},     {"EntityTypes", 4},
      {"DataExtensionDataTypes", 8},  {"ObjectTypes", 69},  {"ReportAccountFilters", 36},
      {"AvailableReports", 89},
  };
  for (const auto& [name, count] : getters)
    EXPECT_EQ(com::Get(com::Get(connection, name), "Count").ToInt32(), count) << name;
  auto types = com::Get(connection, "AccountTypes");
  // The key is given in lower case and the entry found has the CollectionKey "Bank", so the lookup
  // by text ignores case.
  auto bank = com::Call(types, "Item", com::Variant("bank"));
  // The same 3 is what the lists test passes to Accounts::Add for its bank account.
  EXPECT_EQ(com::Get(bank, "Code").ToInt32(), 3);
  EXPECT_EQ(com::Get(bank, "CollectionKey").ToString(), "Bank");
  auto reports = com::Get(connection, "AvailableReports");
  // An integer Variant selects by position, counted from 1, where a string selects by key.
  auto first = com::Call(reports, "Item", com::Variant(1));
  EXPECT_EQ(com::Get(first, "Description").ToString(), "1099 Detail");

  auto builder = registry.CreateObject("Tandrel50.XMLBLDR");
  ASSERT_TRUE(builder);
  com::Call(builder, "OpenAggregateOnly", com::Variant("CustomerQueryRq"));
  com::Call(builder, "CreateElement", com::Variant("FullName"), com::Variant("A&B"));
  // EndAggregate writes the name of the aggregate it closes back through the reference, so the
  // empty string becomes "CustomerQueryRq".
  com::Variant tag("");
  com::Call(builder, "EndAggregate", com::Ref(tag));
  EXPECT_EQ(tag.ToString(), "CustomerQueryRq");
  // The builder escapes element text itself: "A&B" goes in raw and comes out as "A&amp;B".
  EXPECT_EQ(com::Call(builder, "GetXML").ToString(), "<CustomerQueryRq><FullName>A&amp;B</FullName></CustomerQueryRq>");
}

// The base interface a client creates does nothing: each writer leaves the request as it was.
TEST(TandrelLibrary, ACreatedBaseWritesNothingAndAnswersZero) {
  com::ClassRegistry registry;
  testing_support::TempDir folder;
  ASSERT_NO_FATAL_FAILURE(LoadFromTheProgramsFolder(registry, folder));
  auto base = registry.CreateObject("Tandrel50.qcBase");
  auto builder = registry.CreateObject("Tandrel50.XMLBLDR");
  ASSERT_TRUE(base);
  ASSERT_TRUE(builder);
  // The aggregate stays open while the writers run, so anything they wrote would show between its
  // tags in the final GetXML.
  com::Call(builder, "OpenAggregateOnly", com::Variant("CustomerAdd"));
  for (const char* writer : {"XMLInsert", "XMLQueryRs", "XMLModify"}) {
    // The writers take the builder by reference, so each pass wraps it in a new Variant.
    com::Variant b(builder);
    EXPECT_EQ(com::Call(base, writer, com::Ref(b)).ToInt32(), 0) << writer;
  }
  EXPECT_EQ(com::Get(base, "ObjectType").ToInt32(), 0);
  com::Variant tag("");
  com::Call(builder, "EndAggregate", com::Ref(tag));
  EXPECT_EQ(com::Call(builder, "GetXML").ToString(), "<CustomerAdd></CustomerAdd>");
}

// Of the purchasing transactions only the item receipt is created by a client: a new receipt
// of its own, in no collection. Bills and vendor credits come only from their collections.
TEST(TandrelLibrary, AClientCreatesAnItemReceiptButNoBillOrCredit) {
  com::ClassRegistry registry;
  testing_support::TempDir folder;
  ASSERT_NO_FATAL_FAILURE(LoadFromTheProgramsFolder(registry, folder));
  auto receipt = registry.CreateObject("Tandrel50.ItemReceipt");
  ASSERT_TRUE(receipt);
  EXPECT_EQ(com::Get(receipt, "ObjectType").ToInt32(), 59);
  EXPECT_EQ(com::Get(receipt, "ObjectState").ToInt32(), 1);
  // A new receipt already has its ItemLines collection, which answers a Count of 0.
  EXPECT_EQ(com::Get(com::Get(receipt, "ItemLines"), "Count").ToInt32(), 0);
  // Only registration is asked about, so no object is created for these names.
  for (const char* progId : {"Tandrel50.Bill", "Tandrel50.VendorCredit", "Tandrel50.PurchaseOrder"})
    EXPECT_FALSE(registry.IsRegistered(progId)) << progId;
}

}  // namespace
}  // namespace tandrel
