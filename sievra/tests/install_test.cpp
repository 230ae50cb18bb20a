// The builder schemas and record files in the program's folder, where the donor and donation
// list types name them ("Lists" directly under the cache folder, written with that case): a type
// whose schema is missing there gives the criteria dialog nothing to offer.
#include <gtest/gtest.h>

#include <filesystem>

namespace sievra::testing {
namespace {

TEST(InstalledListFiles, AreWhereTheListTypesNameThem) {
  const std::filesystem::path lists = std::filesystem::path(BV_APP_DIR) / "Cache" / "Lists";
  for (const char* file : {"builder.xml", "builder-sql.xml", "donor-record.xml", "builder-donations.xml",
                           "builder-donations-sql.xml", "donation-record.xml", "pledge-record.xml"})
    EXPECT_TRUE(std::filesystem::is_regular_file(lists / file)) << (lists / file);
}

}  // namespace
}  // namespace sievra::testing
