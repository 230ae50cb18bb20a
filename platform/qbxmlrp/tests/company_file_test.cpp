// A company file's ids: the counter in capital hexadecimal, then the clock's second.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CompanyFile.h"
#include "testing/temp_dir.h"

namespace {

TEST(ResponderCompanyFile, IdsCountInCapitalHexadecimalBesideTheClocksSecond) {
  testing_support::TempDir dir;
  qbxmlrp::ResponderClock clock;
  clock.Set(1767000000);
  auto company = qbxmlrp::CompanyFile::Create((dir / "c.sqlite").string(), "C", clock);
  std::vector<std::string> lists, txns;
  for (int i = 0; i < 26; ++i) {
    lists.push_back(company->NewListId());
    txns.push_back(company->NewTxnId());
  }
  const struct {
    std::size_t index;
    std::string txn;
  } cases[] = {{0, "1-1767000000"}, {9, "A-1767000000"}, {15, "10-1767000000"}, {25, "1A-1767000000"}};
  for (const auto& c : cases) EXPECT_EQ(txns[c.index], c.txn);
  // List ids run on from the records a new company starts with, the same way.
  for (const char* id : {"8000000A-1767000000", "80000010-1767000000", "8000001A-1767000000"})
    EXPECT_NE(std::find(lists.begin(), lists.end(), id), lists.end()) << id;
  // The pending id is the one the next add takes.
  const std::string pending = company->PendingListId();
  company->TakeListId();
  EXPECT_NE(pending, lists.back());
  EXPECT_NE(company->NewListId(), pending);
}

}  // namespace
