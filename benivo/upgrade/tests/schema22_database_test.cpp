// A whole schema-22 database (`schema22_database.h`, the file the upgrade road opens) taken through
// every step to 31 as the driver runs them: its donors, gifts and payments kept, and every table a
// new database has standing in it afterwards.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "datastore/JetTemplate.h"
#include "schema22_database.h"
#include "services/Codes.h"
#include "upgrade/Schema31.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using com::Variant;

std::set<std::string> TableNames(const Variant& connection) {
  auto catalog = com::MakeObject<ado::Catalog>();
  catalog->SetActiveConnection(connection);
  std::set<std::string> names;
  auto tables = catalog->Tables();
  for (std::int32_t i = 0; i < tables->Count(); ++i)
    names.insert(schema22::Lower(com::Get(tables->Item(Variant(i)), "Name").ToDisplayString()));
  return names;
}

class Schema22DatabaseTest : public UpgradeTest {
 protected:
  void MakeFile() override { CreateSchema22Database(path); }
  // Every step to 31, as the driver runs them on a file at 22.
  void UpgradeTo31() {
    page().everyGate = Variant(true);
    app->modules->Register("Donation", com::ComPtr<com::IDispatch>(com::MakeObject<DonationModuleDouble>()));
    app->security->allowed.insert("settings/database");
    ASSERT_TRUE(modUpgrade::UpgradeToSchema23());
    bool (*const steps[])(const std::string&) = {
        modUpgrade::UpgradeToSchema24, modUpgrade::UpgradeToSchema25, modUpgrade::UpgradeToSchema26,
        modUpgrade::UpgradeToSchema27, modUpgrade::UpgradeToSchema28, modUpgrade::UpgradeToSchema29,
        modUpgrade::UpgradeToSchema30, modUpgrade::UpgradeToSchema31};
    for (int schema = 24; schema <= 31; ++schema) {
      ASSERT_TRUE(steps[schema - 24]("22")) << schema;
      if (schema == 24) SetCardFields();
    }
  }
};

TEST_F(Schema22DatabaseTest, ItsTablesAreSchema22sAndTheNewDatabasesOthers) {
  // The old shapes stand (the upgrade reshapes them), the others are a new database's.
  EXPECT_TRUE(HasTable("donor_ext_inds"));
  EXPECT_TRUE(HasTable("donor_ext_orgs"));
  EXPECT_TRUE(HasTable("INTERNAL_locks"));
  EXPECT_TRUE(HasTable("donor_funds_accounts"));
  EXPECT_TRUE(HasTable("donor_list_honorariums_notify"));
  for (const char* made : {"donor_ext_aggregates", "INTERNAL_usermap", "history", "donor_list_custom13",
                           "donor_list_gifts_custom100", "donor_grants", "varedidadid_events"})
    EXPECT_FALSE(HasTable(made)) << made;
  EXPECT_EQ(One("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'db_schema'"), "22");
  // Its code lists keep their items' order and descriptions, as the pages and the donors module read them.
  for (const char* list : {"donor_list_mailinglists", "donor_list_status", "donor_campaigns", "donor_list_group"})
    EXPECT_EQ(Columns(std::string("SELECT [order], [description] FROM ") + list), "order description") << list;
  EXPECT_EQ(Columns("SELECT actionState, actionTitle FROM actions_actions"), "actionState actionTitle");
  EXPECT_EQ(Columns("SELECT assignFKEntityId FROM actions_assignments"), "assignFKEntityId");
  EXPECT_EQ(Columns("SELECT * FROM vw_donor_list_query_simple"), "id type display friendlyDisplay");
  EXPECT_EQ(Columns("SELECT renewalDate FROM donor_donors"), "renewalDate");
  EXPECT_EQ(Columns("SELECT phoneNumber, faxNumber FROM donor_contactInfo_addresses"), "phoneNumber faxNumber");
  EXPECT_EQ(Columns("SELECT id, [value], FKuserid FROM donor_list_assignedto"), "id value FKuserid");
}

TEST_F(Schema22DatabaseTest, EveryStepTo31KeepsItsRecordsAndLeavesEveryTableOfANewDatabase) {
  SeedRecordsToKeep();
  Exec("INSERT INTO donor_donors (id, [type], display) VALUES (4, 1, 'Park Trust')");
  Exec("INSERT INTO donor_ext_orgs (FKdonorId, name, FKprimaryContact) VALUES (4, 'Park Trust', 1)");
  const char* const kept[] = {
      "SELECT id, display, custom1 FROM donor_donors ORDER BY id",
      "SELECT FKdonorId, name FROM donor_ext_orgs ORDER BY FKdonorId",
      "SELECT id, donorId, custom1 FROM donor_gifts ORDER BY id",
      "SELECT id, giftId, expectedAmount, actualAmount, Format(actualDate, 'yyyy-mm-dd') FROM donor_gifts_payments "
      "ORDER BY id",
      "SELECT FKFund, DonationType, FKCreditAccount, FKDebitAccount FROM donor_funds_accounts ORDER BY FKFund, DonationType"};
  std::vector<std::vector<std::string>> before;
  for (const char* query : kept) before.push_back(Rows(query));
  ASSERT_FALSE(before[4].empty());  // a new database's rows come with its tables

  ASSERT_NO_FATAL_FAILURE(UpgradeTo31());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Rows(kept[i]), before[i]) << kept[i];
  EXPECT_EQ(Rows("SELECT id, display FROM donor_donors WHERE deleted = 0 ORDER BY id"),
            (std::vector<std::string>{"1|Donor 1", "2|Donor 2", "3|Donor 3", "4|Park Trust"}));

  // Every table of a new database stands in the upgraded file, but for these: a new database
  // holds a list table for every custom list field and the generic `donor_list_custom`, while the
  // relayout of schema 24 makes list tables only for the visible list fields (field 7 here, now
  // 100) and drops the old ones it moved. The grants summary of the step to 30 stands too, over
  // the actions' state.
  const std::string freshPath = (dir / "new.bds").string();
  JetTemplate::Write(freshPath);
  auto fresh = com::MakeObject<ado::Connection>();
  fresh->Open(Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + freshPath + "\";"), com::Missing(),
              com::Missing(), com::Missing());
  const auto upgraded = TableNames(com::Call(modDocHelper::GetConnectionManager(), "GetConnection"));
  EXPECT_TRUE(upgraded.count("donor_list_custom100"));
  std::vector<std::string> missing;
  for (const auto& table : TableNames(Variant(com::ComPtr<com::IDispatch>(fresh))))
    if (!upgraded.count(table) && table.rfind("donor_list_custom", 0) != 0 && table.rfind("donor_list_gifts_custom", 0) != 0)
      missing.push_back(table);
  fresh->Close();
  EXPECT_EQ(missing, std::vector<std::string>{});
}

TEST_F(Schema22DatabaseTest, EveryCodeListOfTheUpgradedFileReadsAsTheProgramReadsIt) {
  // Items with their descriptions in two lists the step to 23 leaves in their schema-22 shape.
  Exec("INSERT INTO donor_list_status (id, [value], [description], [order], [visible]) VALUES (1, 'Active', "
       "'Gives every year', 1, -1)");
  Exec("INSERT INTO donor_list_status (id, [value], [order], [visible]) VALUES (2, 'Lapsed', 2, 0)");
  Exec("INSERT INTO donor_list_source (id, [value], [description], [order]) VALUES (1, 'Gala', 'Met at the gala', 1)");
  ASSERT_NO_FATAL_FAILURE(UpgradeTo31());

  // Every list the registry names reads through the code lists, as a donor's page reads them.
  auto codes = com::MakeObject<Codes>();
  codes->OnInitialize();
  auto lists = com::MakeObject<CodeListEditor>()->Lists();
  ASSERT_GT(lists->Count(), 40);
  std::vector<std::string> failed;
  for (const Variant& list : *lists) {
    const std::string key = com::Get(list, "Key").ToString();
    try {
      codes->GetList(Variant(key), Variant(true));
    } catch (const com::ComError& e) {
      const bool noTable = e.description().find("cannot find the input table") != std::string::npos;
      failed.push_back(key + (noTable ? ": table" : e.description().find("no such column") != std::string::npos
                                                        ? ": column"
                                                        : ": " + e.description()));
    }
  }
  // All but these: the lists of the hidden custom fields 100 to 105, whose tables the relayout of
  // schema 24 does not make, and the grant managers and writers, lists of donors that a new
  // database cannot read as items either.
  std::vector<std::string> expected;
  for (const char* prefix : {"custom", "gifts_custom"})
    for (int n = 100; n <= 105; ++n) expected.push_back(prefix + std::to_string(n) + ": table");
  expected.push_back("grantmanager: column");
  expected.push_back("grantwriter: column");
  EXPECT_EQ(failed, expected);

  struct Expected {
    const char* key;
    std::vector<std::string> items;  // value|description|visible
  };
  for (const Expected& c : {Expected{"status", {"Active|Gives every year|1", "Lapsed||0"}},
                            Expected{"source", {"Gala|Met at the gala|1"}}}) {
    std::vector<std::string> items;
    for (const Variant& item : *codes->GetList(Variant(c.key), Variant(true)))
      items.push_back(com::Get(item, "value").ToString() + "|" + com::Get(item, "Description").ToString() + "|" +
                      (com::Get(item, "Visible").ToBool() ? "1" : "0"));
    EXPECT_EQ(items, c.items) << c.key;
  }
}

}  // namespace
}  // namespace benivo::testupgrade
