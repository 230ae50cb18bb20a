// The donor lists' first entries by dialect: the categories as the step to 23 inserts them, and a
// new database's keyed statuses, empty first source and receipt groups, which the server takes
// only between the pair that lets a key be given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schema/DonorLists.h"

namespace benivo::schema {
namespace {

// The null executor is enough because these tests compare statement text and run none of it.
Target Of(bool server) { return Target{server, Catalogue::New, nullptr}; }

TEST(DonorListsTest, TheCategoriesAreInsertedInTheStepsOrderWithTheEnginesYesAndNo) {
  for (const bool server : {false, true}) {
    SCOPED_TRACE(server);
    const auto statements = DonorTypeStatements(Of(server));
    // Stops the test here on a wrong count, so the indexes below stay in range.
    ASSERT_EQ(statements.size(), 8u);
    const std::string yes = server ? "1" : "-1";
    EXPECT_EQ(statements[0], "INSERT INTO donor_list_donortypes ([Value], [Default], [Order], [Visible]) VALUES ('',"
                                 + yes + ",1," + yes + ")");
    // The fifth statement carries order 2, so the order value is not the statement's position. Its
    // default is 0 in both dialects; only a yes changes between -1 and 1.
    EXPECT_EQ(statements[4], "INSERT INTO donor_list_donortypes ([Value], [Default], [Order], [Visible]) VALUES "
                             "('Individual/Household',0,2," + yes + ")");
  }
}

TEST(DonorListsTest, ANewDatabasesKeyedEntriesFollowTheCategories) {
  // The caller passes the values with their parentheses, already in the dialect's yes and no.
  const auto row = [](const std::string& table, const std::string& values) {
    return "INSERT INTO " + table + " (id, [value], [description], [order], [default], [visible]) VALUES " + values;
  };
  const auto file = NewDatabaseDonorListStatements(Of(false));
  // The first eight are checked against the function that builds them, as their text is covered by
  // the test above.
  EXPECT_EQ(std::vector<std::string>(file.begin(), file.begin() + 8), DonorTypeStatements(Of(false)));
  // Deceased has key 10 but order 3: the key is given outright and does not follow the place in
  // the list.
  EXPECT_EQ(std::vector<std::string>(file.begin() + 8, file.end()),
            (std::vector<std::string>{row("donor_list_status", "(1, 'Active', '', 1, -1, -1)"),
                                      row("donor_list_status", "(2, 'Inactive', '', 2, 0, -1)"),
                                      row("donor_list_status", "(10, 'Deceased', '', 3, 0, -1)"),
                                      row("donor_list_source", "(1, '', '', 1, -1, -1)"),
                                      row("donor_list_receiptgroups", "(1, 'Receipts', '', 1, -1, -1)"),
                                      row("donor_list_receiptgroups", "(2, 'Year-End Receipts', '', 2, 0, -1)")}));
  // On the server each list's keyed rows stand between its own pair.
  const auto server = NewDatabaseDonorListStatements(Of(true));
  // Eight categories, then three statuses, one source and two receipt groups, each list with two
  // SET statements added: 8 + 5 + 3 + 4 = 20. The slices below rely on this count.
  ASSERT_EQ(server.size(), 8u + 5u + 3u + 4u);
  // SQL Server refuses a given identity key unless this setting is ON, and allows it for one table
  // at a time in a session. The OFF must therefore come before the next list's ON.
  EXPECT_EQ(std::vector<std::string>(server.begin() + 8, server.begin() + 13),
            (std::vector<std::string>{"SET IDENTITY_INSERT donor_list_status ON",
                                      row("donor_list_status", "(1, 'Active', '', 1, 1, 1)"),
                                      row("donor_list_status", "(2, 'Inactive', '', 2, 0, 1)"),
                                      row("donor_list_status", "(10, 'Deceased', '', 3, 0, 1)"),
                                      "SET IDENTITY_INSERT donor_list_status OFF"}));
  // Counted back from the end, so the three source statements in between are checked here by
  // number only.
  EXPECT_EQ(std::vector<std::string>(server.end() - 4, server.end()),
            (std::vector<std::string>{"SET IDENTITY_INSERT donor_list_receiptgroups ON",
                                      row("donor_list_receiptgroups", "(1, 'Receipts', '', 1, 1, 1)"),
                                      row("donor_list_receiptgroups", "(2, 'Year-End Receipts', '', 2, 0, 1)"),
                                      "SET IDENTITY_INSERT donor_list_receiptgroups OFF"}));
}

}  // namespace
}  // namespace benivo::schema
