// The whole chain on a file: a schema-22 file with records taken through every step to 31 keeps
// them, and what the step to 31 makes stands as in a new database, every difference listed here
// with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "datastore/JetTemplate.h"
#include "upgrade/Schema31.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using com::Variant;

// The columns of each table or row source as "name type" in lower case, by name.
using Shape = std::map<std::string, std::map<std::string, std::int32_t>>;

Shape Describe(const Variant& connection, const std::vector<std::string>& tables) {
  auto catalog = com::MakeObject<ado::Catalog>();
  catalog->SetActiveConnection(connection);
  Shape shape;
  auto all = catalog->Tables();
  for (const auto& table : tables) {
    auto& columns = shape[com::AsciiLower(table)];
    Variant item;
    try {
      item = all->Item(Variant(table));
    } catch (const com::ComError&) {
      continue;  // a table the database does not have: no columns
    }
    Variant list = com::Get(item, "Columns");
    const std::int32_t count = com::Get(list, "Count").ToInt32();
    for (std::int32_t i = 0; i < count; ++i) {
      Variant column = com::Call(list, "Item", i);
      columns[com::AsciiLower(com::Get(column, "Name").ToDisplayString())] = com::Get(column, "Type").ToInt32();
    }
  }
  return shape;
}

// "table.column" for each column one side has and the other lacks, and for each type that differs.
std::vector<std::string> Differences(const Shape& upgraded, const Shape& fresh) {
  std::vector<std::string> out;
  for (const auto& [table, columns] : fresh) {
    const auto& mine = upgraded.at(table);
    for (const auto& [column, type] : columns) {
      auto it = mine.find(column);
      if (it == mine.end()) out.push_back(table + "." + column + " only new");
      else if (it->second != type)
        out.push_back(table + "." + column + " type " + std::to_string(it->second) + " new " + std::to_string(type));
    }
    for (const auto& [column, type] : mine)
      if (!columns.count(column)) out.push_back(table + "." + column + " only upgraded");
  }
  return out;
}

class Schema31ChainTest : public UpgradeTest {};

TEST_F(Schema31ChainTest, ASchema22FileAt31KeepsItsRecordsAndStandsAsANewDatabase) {
  SeedRecordsToKeep();
  for (int d = 1; d <= 3; ++d) {
    const std::string id = std::to_string(d);
    Exec("INSERT INTO donor_gifts_payments_transactions (FKPayment, amount, lastactionby, transactiondate) VALUES (" + id +
         ", " + id + "0, " + id + ", #2024-01-0" + id + "#)");
  }
  Exec("INSERT INTO donor_mailing_templates (name) VALUES ('Welcome')");
  Exec("ALTER TABLE actions_actions ADD actionTitle TEXT(255), actionState LONG DEFAULT 1");
  Exec("INSERT INTO actions_actions (actionSubject) VALUES ('Call back')");
  Exec("INSERT INTO actions_assignments (assignFKActionId, assignFKId) VALUES (1, 1)");
  RunFrom22Through(30, [this] { SetCardFields(); });
  const char* const kept[] = {
      "SELECT id, display, custom1, custom51, FKcustom100, createdBy FROM donor_donors ORDER BY id",
      "SELECT id, donorId, FKcreditId, custom1, createdBy, lastAction, FKMembershipId, OriginalPledgeAmount FROM "
      "donor_gifts ORDER BY id",
      "SELECT id, giftId, expectedAmount, actualAmount, creditCardType, Format(actualDate, 'yyyy-mm-dd') FROM "
      "donor_gifts_payments ORDER BY id",
      "SELECT id, FKPayment, amount, active FROM donor_gifts_payments_transactions ORDER BY id",
      "SELECT id, [value] FROM donor_list_custom100 ORDER BY id",
      "SELECT actionId, actionSubject, actionLastAction FROM actions_actions ORDER BY actionId",
      "SELECT id, name FROM donor_mailing_templates ORDER BY id",
      "SELECT [Key], TableName, DisplayName FROM donor_lists WHERE [Key] NOT IN ('frontstreamevent', 'frontstreamteam') "
      "ORDER BY [Key]",
      "SELECT settingName, settingValue FROM INTERNAL_settings WHERE settingName <> 'last-compact' ORDER BY settingName",
      "SELECT mapRoleId, mapRightId FROM INTERNAL_rolemap ORDER BY mapRoleId, mapRightId",
      "SELECT userId, fullName FROM INTERNAL_users ORDER BY userId"};
  std::vector<std::vector<std::string>> before;
  for (const char* query : kept) before.push_back(Rows(query));
  app->security->allowed.insert("settings/database");
  ASSERT_TRUE(modUpgrade::UpgradeToSchema31("22"));
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Rows(kept[i]), before[i]) << kept[i];
  const auto steps = page().Steps();
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(steps.end() - 4, steps.end()),
            (std::vector<std::string>{"preparing schema 31|Step 50 of 53", "integration database changes|Step 51 of 53",
                                      "finalizing schema 31|Step 52 of 53", "compacting database|Step 53 of 53"}));
  EXPECT_EQ(page().Reports("Progress").back(), "The database was compacted.");
  for (const char* view : {"vw_donor_gift_list_query", "vw_donor_donation_history", "vw_donor_donation_transaction_history",
                           "vw_donor_gift_payment_query", "vw_donor_gift_payments_query"})
    EXPECT_EQ(One(std::string("SELECT COUNT(*) FROM ") + view), "3") << view;

  // A new database beside it, compared over what the step to 31 makes.
  const std::string freshPath = (dir / "new.bds").string();
  JetTemplate::Write(freshPath);
  auto fresh = com::MakeObject<ado::Connection>();
  fresh->Open(Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + freshPath + "\";"), com::Missing(),
              com::Missing(), com::Missing());
  const Variant mine = com::Call(modDocHelper::GetConnectionManager(), "GetConnection");
  const Variant theirs{com::ComPtr<com::IDispatch>(fresh)};
  // What the step makes stands column for column (name and type) as in a new database.
  const std::vector<std::string> made = {"varedidadid_events",        "varedidadid_events_participants",
                                         "varedidadid_teams",         "varedidadid_teams_members",
                                         "varedidadid_contacts",      "donor_recurring_donation_profiles",
                                         "vw_varedidadid_donation_information", "vw_donor_recurring_donation_profiles"};
  EXPECT_EQ(Differences(Describe(mine, made), Describe(theirs, made)), std::vector<std::string>{});
  // So do the columns it adds to tables it does not make.
  const Shape upgraded = Describe(mine, {"donor_gifts_payments", "actions_actions"});
  const Shape fresher = Describe(theirs, {"donor_gifts_payments", "actions_actions"});
  for (const char* column : {"varedidadidsource", "fundraiserid", "varedidadidfundraiserid", "varedidadideventid",
                             "varedidadidteamid", "varedidadidcontactid", "fkrecurringprofileid"}) {
    ASSERT_TRUE(fresher.at("donor_gifts_payments").count(column)) << column;
    EXPECT_EQ(upgraded.at("donor_gifts_payments").at(column), fresher.at("donor_gifts_payments").at(column)) << column;
  }
  EXPECT_EQ(upgraded.at("actions_actions").at("actionfkpaymentid"), fresher.at("actions_actions").at("actionfkpaymentid"));
  // The gift and payment row sources stand in a new database with the same columns (their types
  // follow tables that still differ: NewDatabaseTest lists them).
  for (const char* source : {"vw_donor_gift_payment_query", "vw_donor_donation_history",
                             "vw_donor_donation_transaction_history", "vw_donor_gift_payments_query",
                             "vw_donor_gift_list_query"}) {
    const Shape ours = Describe(mine, {source}), new_ = Describe(theirs, {source});
    std::vector<std::string> a, b;
    for (const auto& [column, type] : ours.at(source)) a.push_back(column);
    for (const auto& [column, type] : new_.at(source)) b.push_back(column);
    EXPECT_FALSE(a.empty()) << source;
    EXPECT_EQ(a, b) << source;
  }
  fresh->Close();
}

}  // namespace
}  // namespace benivo::testupgrade
