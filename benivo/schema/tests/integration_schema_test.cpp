// The online fundraising service's tables as the step to schema 31 and a new database make them:
// what each dialect issues, each list's registration in either catalogue shape, and the order a
// new database runs them in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "com/error.h"
#include "schema/IntegrationSchema.h"

namespace benivo::schema {
namespace {

TEST(IntegrationSchemaTest, TheStatementCountsByDialect) {
  // Per table its create and indexes (and on the server one default constraint per defaulted
  // column); the events and teams add their registration's delete and insert.
  struct Case {
    bool server;
    std::vector<std::size_t> perTable;
    std::size_t all;  // with a drop per table
  };
  for (const Case& c : {Case{false, {6, 5, 7, 4, 4}, 31}, Case{true, {14, 13, 15, 7, 4}, 58}}) {
    const Target target{c.server, Catalogue::New, nullptr};
    const auto tables = IntegrationTables(target);
    std::vector<std::string> names;
    std::vector<std::size_t> counts;
    for (const auto& t : tables) {
      names.push_back(t.table);
      counts.push_back(t.statements.size());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"varedidadid_events", "varedidadid_events_participants", "varedidadid_teams",
                                               "varedidadid_teams_members", "varedidadid_contacts"}));
    EXPECT_EQ(counts, c.perTable) << c.server;
    EXPECT_EQ(IntegrationSchemaStatements(target).size(), c.all) << c.server;
  }
}

TEST(IntegrationSchemaTest, TheListsAreRegisteredInTheCataloguesShape) {
  // An upgraded catalogue takes the step's thirteen columns (special, not read-only); a new one
  // its five, read-only, as the code-list service reads them.
  struct Case {
    bool server;
    Catalogue catalogue;
    std::string remove, insert;
  };
  const Case cases[] = {
      {false, Catalogue::Upgraded,
       "DELETE * FROM donor_lists WHERE [TableName] = 'varedidadid_teams' OR [Key] = 'frontstreamteam'",
       "INSERT INTO donor_lists ([LockField], [DisplayName], [Key], [Description], [TableName], [System], [ReadOnly], "
       "[Special], [DefaultValue], [EmptyValue], [UpdateQuery1], [UpdateQuery2], [moduleId]) VALUES (Null, 'Fundraising "
       "Teams', 'frontstreamteam', 'Teams from VaredIdadid products', 'varedidadid_teams', -1, 0, -1, Null, 1, '', '', '')"},
      {true, Catalogue::Upgraded,
       "DELETE FROM donor_lists WHERE [TableName] = 'varedidadid_teams' OR [Key] = 'frontstreamteam'",
       "INSERT INTO donor_lists ([LockField], [DisplayName], [Key], [Description], [TableName], [System], [ReadOnly], "
       "[Special], [DefaultValue], [EmptyValue], [UpdateQuery1], [UpdateQuery2], [moduleId]) VALUES (Null, 'Fundraising "
       "Teams', 'frontstreamteam', 'Teams from VaredIdadid products', 'varedidadid_teams', 1, 0, 1, Null, 1, '', '', '')"},
      {false, Catalogue::New, "DELETE * FROM donor_lists WHERE [tableName] = 'varedidadid_teams' OR [key] = 'frontstreamteam'",
       "INSERT INTO donor_lists ([key], [tableName], [display], [description], [readonly]) VALUES ('frontstreamteam', "
       "'varedidadid_teams', 'Fundraising Teams', 'Teams from VaredIdadid products', -1)"},
      {true, Catalogue::New, "DELETE  FROM donor_lists WHERE [tableName] = 'varedidadid_teams' OR [key] = 'frontstreamteam'",
       "INSERT INTO donor_lists ([key], [tableName], [display], [description], [readonly]) VALUES ('frontstreamteam', "
       "'varedidadid_teams', 'Fundraising Teams', 'Teams from VaredIdadid products', 1)"},
  };
  for (const auto& c : cases) {
    const auto tables = IntegrationTables(Target{c.server, c.catalogue, nullptr});
    const auto& teams = tables[2].statements;
    ASSERT_GE(teams.size(), 2u);
    EXPECT_EQ(teams[teams.size() - 2], c.remove) << c.server;
    EXPECT_EQ(teams.back(), c.insert) << c.server;
    // The participants, members and contacts are no lists.
    for (std::size_t i : {1u, 3u, 4u})
      for (const auto& s : tables[i].statements) EXPECT_EQ(s.find("donor_lists"), std::string::npos) << s;
  }
}

TEST(IntegrationSchemaTest, ANewDatabaseDropsEachTableBeforeMakingItAndPassesOverOnlyAMissingOne) {
  std::vector<std::string> ran;
  auto install = [&](com::HRESULT dropError) {
    ran.clear();
    InstallIntegrationSchema(Target{false, Catalogue::New, [&](const std::string& sql) {
                                      if (sql.rfind("DROP TABLE ", 0) == 0) throw com::ComError(dropError);
                                      ran.push_back(sql);
                                    }});
  };
  install(com::MakeHResult(0x80040E37));  // not found
  EXPECT_EQ(ran.size(), 26u);
  EXPECT_EQ(ran.front().rfind("CREATE TABLE varedidadid_events (", 0), 0u) << ran.front();
  const auto contacts = std::find_if(ran.begin(), ran.end(), [](const std::string& s) {
    return s.rfind("CREATE TABLE varedidadid_contacts ", 0) == 0;
  });
  ASSERT_NE(contacts, ran.end());
  EXPECT_NE(contacts->find("PRIMARY KEY ([ContactSource], [VaredIdadidContactId], [FKDonorId])"), std::string::npos)
      << *contacts;
  EXPECT_THROW(install(com::MakeHResult(0x80004005)), com::ComError);
  EXPECT_TRUE(ran.empty());
}

}  // namespace
}  // namespace benivo::schema
