// The server's donor aggregate columns: what a new server database adds to its aggregates (every
// figure the full donor list reads that the donors module's own columns leave out, then the step's
// pledge groups), the figures' types by name, and nothing on a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "schema/DonorAggregates.h"
#include "schema/ListViews.h"

namespace benivo::schema {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The figures a new database's aggregates table makes itself (the donors module writes them).
const std::vector<std::string> kOwn = {"FKDonorId", "FKGroupIdString", "GroupNameString", "FKMailingListIdString",
                                       "MailingListNameString", "totaldonations", "NumberDonations", "AverageDonation",
                                       "LargestDonation", "FirstDonationAmount", "FirstDonationDate", "LastDonationAmount",
                                       "LastDonationDate", "CYearTotalDonations", "CYearNumberDonations",
                                       "PYearTotalDonations", "PYearNumberDonations", "HasUnacknowledgedDonations"};

TEST(DonorAggregatesTest, ANewServerDatabaseAddsEveryFigureTheFullListReadsThenThePledges) {
  const auto statements = ServerAggregateColumnStatements(kOwn);
  const auto pledges = PledgeAggregateStatements();
  ASSERT_EQ(statements.size(), 1 + pledges.size());
  EXPECT_EQ(std::vector<std::string>(statements.begin() + 1, statements.end()), pledges);
  const std::string& added = statements[0];
  EXPECT_EQ(added.rfind("ALTER TABLE [donor_ext_aggregates] ADD [CYearAverageDonation] [money] NULL DEFAULT 0, ", 0), 0u);
  // Every aggregate column the full list names is the table's own or added here, and only those
  // missing are added (the own ones matched without case).
  const std::string create = DonorListViews()[1].create, list = create.substr(0, create.find(" FROM "));
  const std::string column = "dbo.donor_ext_aggregates.";
  std::size_t figures = 0;
  for (std::size_t at = list.find(column); at != std::string::npos; at = list.find(column, at + 1)) {
    const std::string name = list.substr(at + column.size(), list.find_first_of(", ", at + column.size()) - at - column.size());
    const bool own = std::any_of(kOwn.begin(), kOwn.end(), [&](const std::string& o) { return Lower(o) == Lower(name); });
    EXPECT_NE(added.find("[" + name + "] ") != std::string::npos, own) << name;
    ++figures;
  }
  EXPECT_EQ(figures, 92u);
  // The statement adds the list's 88 figures less the donors module's 13.
  std::size_t columns = 0;
  for (std::size_t at = added.find(", ["); at != std::string::npos; at = added.find(", [", at + 1)) ++columns;
  EXPECT_EQ(columns + 1, 88u - 13u);
}

TEST(DonorAggregatesTest, EachFigureTakesItsTypeByName) {
  struct Case {
    const char* name;
    const char* type;
  };
  const auto figures = DonorListFigures();
  for (const Case& c : {Case{"PFYearLargestSoftCredit", "[money]"}, Case{"CFYearNumberOverallDonations", "[int]"},
                        Case{"FirstSoftCreditDate", "[datetime]"}, Case{"HasOverduePayments", "[bit]"},
                        Case{"OverdueNumberPayments", "[int]"}, Case{"LastOverallPaymentId", "[int]"},
                        Case{"OverdueAmount", "[money]"}}) {
    const auto at = std::find_if(figures.begin(), figures.end(), [&](const AggregateColumn& f) { return f.name == c.name; });
    ASSERT_NE(at, figures.end()) << c.name;
    EXPECT_EQ(at->type, c.type) << c.name;
  }
  // A date may be Null; the other figures start at 0.
  EXPECT_NE(ServerAggregateColumnStatements(kOwn)[0].find("[FirstSoftCreditDate] [datetime] NULL, "), std::string::npos);
}

TEST(DonorAggregatesTest, AFileTakesNothingAndAServerRunsTheStatementsInOrder) {
  std::vector<std::string> ran;
  const auto recording = [&](bool server) {
    return Target{server, Catalogue::New, [&](const std::string& sql) { ran.push_back(sql); }};
  };
  InstallServerAggregateColumns(recording(false), kOwn);
  EXPECT_TRUE(ran.empty());
  InstallServerAggregateColumns(recording(true), kOwn);
  EXPECT_EQ(ran, ServerAggregateColumnStatements(kOwn));
}

}  // namespace
}  // namespace benivo::schema
