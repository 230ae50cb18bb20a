// The shared installers' statements, built with no program and no open document: the target
// alone decides the dialect and the catalogue's shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schema/StandardData.h"

namespace benivo::schema {
namespace {

// The runner is null because these tests just build statements and compare their texts. A test
// that executed one through this target would have nothing to call.
Target Of(bool server, Catalogue catalogue) { return Target{server, catalogue, nullptr}; }

TEST(StandardDataTest, ARegistrationIsWrittenInTheTargetsDialectAndCatalogue) {
  // Copied out of the list, so one registration serves every case below without depending on the
  // list it came from.
  const ListRegistration r = *RecurringTitlesList().registration;
  struct Case {
    bool server;
    Catalogue catalogue;
    std::vector<std::string> statements;
  };
  // The texts are compared whole, so spacing counts: the server's delete has two spaces before
  // FROM, and the upgraded shape writes [Key]= with none before the sign. The Upgraded case also
  // shows yes/no columns as 1 and 0, and a Null lock field and default.
  const Case cases[] = {
      {false, Catalogue::New,
       {"DELETE * FROM donor_lists WHERE [tableName] = 'donor_list_recurringtitles' OR [key] = 'recurringtitles'",
        "INSERT INTO donor_lists ([key], [tableName], [display], [description], [readonly]) VALUES ('recurringtitles', "
        "'donor_list_recurringtitles', 'Recurring Donation Profile Titles', 'Titles for recurring donation profiles', 0)"}},
      {true, Catalogue::New,
       {"DELETE  FROM donor_lists WHERE [tableName] = 'donor_list_recurringtitles' OR [key] = 'recurringtitles'",
        "INSERT INTO donor_lists ([key], [tableName], [display], [description], [readonly]) VALUES ('recurringtitles', "
        "'donor_list_recurringtitles', 'Recurring Donation Profile Titles', 'Titles for recurring donation profiles', 0)"}},
      {true, Catalogue::Upgraded,
       {"DELETE  FROM donor_lists WHERE [TableName] = 'donor_list_recurringtitles' OR [Key]= 'recurringtitles'",
        "INSERT INTO donor_lists ([LockField], [DisplayName], [Key], [Description], [TableName], [System], [ReadOnly], "
        "[Special], [DefaultValue], [EmptyValue], [UpdateQuery1], [UpdateQuery2], [moduleId]) VALUES (Null,'Recurring "
        "Donation Profile Titles','recurringtitles','Titles for recurring donation profiles','donor_list_recurringtitles',"
        "1,0,0,Null,1,'','','')"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RegisterLookupListStatements(r, Of(c.server, c.catalogue)), c.statements) << c.server;
  // A yes/no seed value as each engine stores it.
  EXPECT_EQ(InstallLookupListStatements(RecurringTitlesList(), Of(true, Catalogue::New))[8],
            "INSERT INTO donor_list_recurringtitles ([Value], [Default], [Order], [Visible]) VALUES ('',1,1,1)");
  // A file's first seed is at index 3, after the drop, the table and its index. The server issues
  // five more statements ahead of its seeds, which puts the same row at index 8 above.
  EXPECT_EQ(InstallLookupListStatements(RecurringTitlesList(), Of(false, Catalogue::New))[3],
            "INSERT INTO donor_list_recurringtitles ([Value], [Default], [Order], [Visible]) VALUES ('',-1,1,-1)");
}

TEST(StandardDataTest, TheDesignsAndFieldListsComeFromTheDataFiles) {
  const auto designs = SmartEntryDesigns();
  // Stops the test here on a wrong count, since the lines below index all three designs.
  ASSERT_EQ(designs.size(), 3u);
  EXPECT_EQ(designs[0].name, "Simple Donors");
  EXPECT_EQ(designs[1].name, "Simple Donations");
  EXPECT_EQ(designs[2].name, "Simple Donors and Donations");
  EXPECT_EQ(designs[0].definitionXml.rfind("<smartentryfields><fields><field id=\"profile\" visible=\"true\" width=\"150\">"
                                           "<default><![CDATA[0]]></default></field>",
                                           0),
            0u);
  const auto lists = FieldLists();
  std::vector<std::string> tables, firstValues;
  for (const auto& list : lists) {
    tables.push_back(list.table);
    ASSERT_GE(list.seedRows.size(), 1u);
    EXPECT_EQ(list.seedRows[0].value, "");  // the empty default opens every list
    EXPECT_TRUE(list.seedRows[0].isDefault);
    // Orders run from 1 without gaps in row order: the row at index 2 must carry order 3.
    for (std::size_t i = 0; i < list.seedRows.size(); ++i) EXPECT_EQ(list.seedRows[i].order, static_cast<int>(i) + 1);
    // The second row shows that each list got its own data. A list with a single row has no index
    // 1 to read, so it gives the empty text instead.
    firstValues.push_back(list.seedRows.size() > 1 ? list.seedRows[1].value : "");
  }
  EXPECT_EQ(tables, (std::vector<std::string>{"donor_list_howacknowledged", "donor_list_directedto",
                                              "donor_list_addressnames", "donor_list_phonenames", "donor_list_emailnames"}));
  EXPECT_EQ(firstValues, (std::vector<std::string>{"Phone Call", "", "Home Address", "Home Phone", "Personal Email"}));
  // Index 3 is donor_list_phonenames by the order just checked; its registration key is the
  // singular form, not the table's name.
  EXPECT_EQ(lists[3].registration->key, "phonename");
}

TEST(StandardDataTest, TheDesignStatementsByDialect) {
  // A day count with the time as its fraction, so .5 is noon. Passing a fixed value keeps the
  // expected date texts independent of the clock.
  const double day = 46000.5;  // 2025-12-09 12:00
  const auto file = SmartEntryDesignStatements(Of(false, Catalogue::New), day);
  const auto server = SmartEntryDesignStatements(Of(true, Catalogue::New), day);
  // The drop and the table, then one insert per design; index 2 is therefore the first design's
  // insert in both dialects.
  ASSERT_EQ(file.size(), 2u + 3u);
  ASSERT_EQ(server.size(), file.size());
  EXPECT_EQ(file[0], "DROP TABLE donor_list_batchentry_definitions");
  EXPECT_NE(file[1].find("Id IDENTITY(1,1)"), std::string::npos);
  EXPECT_NE(server[1].find("Id int IDENTITY(1,1) NOT NULL PRIMARY KEY"), std::string::npos);
  // The date is written month first with no zero padding, between # signs on a file and in single
  // quotes on the server.
  EXPECT_NE(file[2].find(", #12/9/2025 12:0:0#, 1)"), std::string::npos) << file[2];
  EXPECT_NE(server[2].find(", '12/9/2025 12:0:0', 1)"), std::string::npos) << server[2];
  // Everything a new database takes, in order: the designs, five field lists and the titles list.
  const auto all = StandardDataStatements(Of(false, Catalogue::New), day);
  // Each bracket is one list: drop, table and index, then its seed rows, then the registration's
  // delete and insert. With the designs' 5 that makes 5 + 10 + 6 + 10 + 13 + 15 + 6 = 65. Adding a
  // seed row to a list raises its middle figure by one.
  EXPECT_EQ(all.size(), file.size() + (3 + 5 + 2) + (3 + 1 + 2) + (3 + 5 + 2) + (3 + 8 + 2) + (3 + 10 + 2) + (3 + 1 + 2));
}

}  // namespace
}  // namespace benivo::schema
