// The modules' installers (grants, memberships, letter categories) as a new database and the
// step to schema 30 run them: what each dialect issues, the lists' first items, and which
// failures an install passes over.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "com/error.h"
#include "schema/GrantSchema.h"
#include "schema/KeyedTable.h"
#include "schema/MembershipSchema.h"
#include "schema/ModuleSchema.h"

namespace benivo::schema {
namespace {

Target Of(bool server) { return Target{server, Catalogue::New, nullptr}; }

TEST(ModuleSchemaTest, TheStatementCountsByDialect) {
  // Per value list: the drop, the table, its index, its seeds and its registration (and on the
  // server one default constraint per defaulted column); a keyed table adds one index per key;
  // the gifts' event, reservation, grant and membership keys one index each.
  struct Case {
    bool server;
    std::size_t grants, memberships, all;
  };
  for (const Case& c : {Case{false, 128, 42, 184}, Case{true, 182, 85, 287}}) {
    EXPECT_EQ(GrantSchemaStatements(Of(c.server)).size(), c.grants) << c.server;
    EXPECT_EQ(MembershipSchemaStatements(Of(c.server)).size(), c.memberships) << c.server;
    EXPECT_EQ(ModuleSchemaStatements(Of(c.server)).size(), c.all) << c.server;
  }
}

TEST(ModuleSchemaTest, ANewDatabaseTakesTheListsFirstItemsOfTheStep) {
  // The first seed of each list on a file: the five plain grant lists open with the empty
  // default item, the statuses with "New" (type 0), the letter categories with "Uncategorized".
  struct Case {
    const char* table;
    const char* first;
  };
  const Case cases[] = {
      {"donor_list_grant_types", "INSERT INTO donor_list_grant_types ([Value], [Default], [Order], [Visible]) VALUES ('',-1,1,-1)"},
      {"donor_list_grant_ratings",
       "INSERT INTO donor_list_grant_ratings ([Value], [Default], [Order], [Visible]) VALUES ('',-1,1,-1)"},
      {"donor_list_grant_statuses", "INSERT INTO donor_list_grant_statuses ([Value], [Default], [Order], [Visible], "
                                    "[StatusType]) VALUES ('New',-1,1,-1,0)"},
      {"donor_list_membership_statuses", "INSERT INTO donor_list_membership_statuses ([Value], [Default], [Order], "
                                         "[Visible], [StatusType]) VALUES ('Active',-1,1,-1,1)"},
      {"donor_mailing_template_categories", "INSERT INTO donor_mailing_template_categories ([Value], [Order], [Default], "
                                            "[Visible]) VALUES ('Uncategorized',4,-1,-1)"},
  };
  const auto statements = ModuleSchemaStatements(Of(false));
  for (const auto& c : cases) {
    const auto first = std::find_if(statements.begin(), statements.end(), [&](const std::string& s) {
      return s.rfind(std::string("INSERT INTO ") + c.table + " ", 0) == 0;
    });
    ASSERT_NE(first, statements.end()) << c.table;
    EXPECT_EQ(*first, c.first);
  }
  // Each list registered once, in the new catalogue's shape, under the step's key.
  EXPECT_EQ(std::count_if(statements.begin(), statements.end(),
                          [](const std::string& s) { return s.rfind("INSERT INTO donor_lists ([key], [tableName]", 0) == 0; }),
            8 + 4 + 1);
}

TEST(ModuleSchemaTest, TheTablesAndViewsByDialect) {
  const auto file = GrantsTableStatements(Of(false)), server = GrantsTableStatements(Of(true));
  EXPECT_EQ(file[0], "DROP TABLE donor_grants");
  EXPECT_EQ(file[1].rfind("CREATE TABLE donor_grants (id IDENTITY(1,1), [FKDonorId] INT NULL DEFAULT 0, [name] TEXT(255)", 0), 0u);
  EXPECT_EQ(file.back(), "CREATE INDEX idx_FKGrantTarget ON donor_grants ([FKGrantTarget])");
  EXPECT_EQ(server[1].rfind("CREATE TABLE [dbo].[donor_grants]([id] [int] IDENTITY(1,1) NOT NULL, [FKDonorId] [int] NULL", 0), 0u);
  EXPECT_EQ(server[2], "ALTER TABLE [dbo].[donor_grants] ADD  DEFAULT ((0)) FOR [FKDonorId]");
  EXPECT_EQ(server.back(), "CREATE NONCLUSTERED INDEX [idx_FKGrantTarget] ON [dbo].[donor_grants] ([FKGrantTarget] ASC)");
  // A stored query on a file, a view of dbo on the server.
  EXPECT_EQ(MembershipViewsStatements(Of(false))[1].rfind("CREATE PROCEDURE vw_donor_memberships AS SELECT ", 0), 0u);
  EXPECT_EQ(MembershipViewsStatements(Of(true))[3].rfind("CREATE VIEW dbo.vw_donor_membership_levels AS SELECT TOP (100) PERCENT ", 0),
            0u);
  EXPECT_EQ(GrantsViewStatements(Of(true)), (std::vector<std::string>{"DROP VIEW vw_donor_grants", GrantsView(true)}));
}

TEST(ModuleSchemaTest, OnlyADropOfWhatIsNotThereIsPassedOver) {
  struct Case {
    const char* failing;  // the statement that fails
    com::HRESULT error;
    bool passes;
    std::size_t ranBefore;  // statements run before the failure stopped the install
  };
  const com::HRESULT notFound = com::MakeHResult(0x80040E37), other = com::MakeHResult(0x80004005);
  const Case cases[] = {
      {"DROP TABLE t", notFound, true, 0},
      {"DROP TABLE t", other, false, 0},
      {"CREATE TABLE t (Id INT)", notFound, false, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> ran;
    const Target target{false, Catalogue::New, [&](const std::string& sql) {
                          if (sql == c.failing) throw com::ComError(c.error);
                          ran.push_back(sql);
                        }};
    const std::vector<std::string> statements = {"DROP TABLE t", "CREATE TABLE t (Id INT)", "CREATE INDEX i ON t (Id)"};
    if (c.passes) {
      RunStatements(target, statements);
      EXPECT_EQ(ran, (std::vector<std::string>{"CREATE TABLE t (Id INT)", "CREATE INDEX i ON t (Id)"}));
    } else {
      EXPECT_THROW(RunStatements(target, statements), com::ComError) << c.failing;
      EXPECT_EQ(ran.size(), c.ranBefore) << c.failing;
    }
  }
}

// The gifts' grant and membership keys carry the upgrade's index names on every database, and a
// new database's modules' statements end with them.
TEST(ModuleSchemaTest, TheGiftsGrantAndMembershipKeysAreIndexedInEitherDialect) {
  struct Case {
    bool server;
    std::string grant, membership;
  };
  const Case cases[] = {
      {false, "CREATE INDEX idx_FKGrantId ON donor_gifts ([FKGrantId])",
       "CREATE INDEX idx_FKMembershipId ON donor_gifts ([FKMembershipId])"},
      {true, "CREATE NONCLUSTERED INDEX [idx_FKGrantId] ON [dbo].[donor_gifts] ([FKGrantId] ASC)",
       "CREATE NONCLUSTERED INDEX [idx_FKMembershipId] ON [dbo].[donor_gifts] ([FKMembershipId] ASC)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GiftGrantKeyIndexStatement(Of(c.server)), c.grant);
    EXPECT_EQ(GiftMembershipKeyIndexStatement(Of(c.server)), c.membership);
    const auto all = ModuleSchemaStatements(Of(c.server));
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()), (std::vector<std::string>{c.grant, c.membership}));
  }
}

}  // namespace
}  // namespace benivo::schema
