// A new file database and a schema-22 file taken through every step: what the installers they
// share make stands alike in both, table by table (columns, indexes, rows, catalogue entries; the
// online fundraising tables with one row written alike, their defaults compared) and
// view by view (columns), row source by row source (columns, and the rows of one gift), and so
// do the columns of the program's own that the last step adds; then the whole of both files,
// where every difference left is listed with its reason.
#include <gtest/gtest.h>

#include <algorithm>

#include "database_shape.h"
#include "datastore/JetTemplate.h"
#include "schema/ListViews.h"
#include "upgrade/Schema27.h"
#include "upgrade/Schema31.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade_host.h"
#include "views_fixture.h"

namespace benivo::testupgrade {
namespace {

using com::Variant;

class NewDatabaseTest : public UpgradeTest {
 protected:
  // A new database beside the test's file, made as the program makes one.
  com::ComPtr<ado::Connection> NewFile() {
    const std::string freshPath = (dir / "new.bds").string();
    JetTemplate::Write(freshPath);
    auto fresh = com::MakeObject<ado::Connection>();
    fresh->Open(Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + freshPath + "\";"), com::Missing(),
                com::Missing(), com::Missing());
    return fresh;
  }
  // The test's schema-22 file, with records to keep, taken through every step to 31.
  bool UpgradedFrom22() {
    SeedRecordsToKeep();
    RunFrom22Through(30, [this] { SetCardFields(); });
    app->security->allowed.insert("settings/database");
    return modUpgrade::UpgradeToSchema31("22");
  }
  ado::Connection& Upgraded() {
    const Variant connection = com::Call(modDocHelper::GetConnectionManager(), "GetConnection");
    return *dynamic_cast<ado::Connection*>(connection.RawDispatch());
  }
};

// The catalogue entry of a list table: key, table, display name and description, whichever shape
// the catalogue has.
std::vector<std::string> Entry(const Query& run, bool upgraded, const std::string& table) {
  return RowsOf(run, upgraded ? "SELECT [Key], TableName, DisplayName, Description FROM donor_lists WHERE "
                                       "TableName = '" + table + "'"
                                     : "SELECT [key], tableName, display, description FROM donor_lists WHERE "
                                       "tableName = '" + table + "'");
}

TEST_F(NewDatabaseTest, TheSharedInstallersStandAlikeInANewAndAnUpgradedFile) {
  ASSERT_TRUE(UpgradedFrom22());
  auto fresh = NewFile();
  ado::Connection& connection = Upgraded();
  const Query mine = Over(connection), theirs = Over(*fresh);
  for (const auto& [table, rows, seeded, listed] : SharedInstallerTables()) {
    EXPECT_EQ(ColumnsOf(mine, table), ColumnsOf(theirs, table)) << table;
    EXPECT_EQ(FileIndexesOf(connection, table), FileIndexesOf(*fresh, table)) << table;
    const auto made = RowsOf(theirs, rows);
    EXPECT_EQ(made.empty(), !seeded) << table;
    EXPECT_EQ(RowsOf(mine, rows), made) << table;
    if (listed) {
      EXPECT_EQ(Entry(mine, true, table).size(), 1u) << table;
      EXPECT_EQ(Entry(mine, true, table), Entry(theirs, false, table)) << table;
    }
  }
  for (const auto& [table, insert, rows, listed] : SharedIntegrationTables()) {
    EXPECT_EQ(ColumnsOf(mine, table), ColumnsOf(theirs, table)) << table;
    EXPECT_EQ(FileIndexesOf(connection, table), FileIndexesOf(*fresh, table)) << table;
    mine(insert);
    theirs(insert);
    const auto made = RowsOf(theirs, rows);
    EXPECT_EQ(made.size(), 1u) << table;
    EXPECT_EQ(RowsOf(mine, rows), made) << table;
    if (listed) EXPECT_EQ(Entry(mine, true, table), Entry(theirs, false, table)) << table;
  }
  // The modules' views by their columns in order. The schema-22 road's actions table has no
  // `actionState` (no step adds it), so there the grants summary does not compile and the
  // compaction of the step to 31 leaves it out: a new file's is checked alone (the server test
  // compares it with an upgraded one).
  for (const auto& view : SharedViewNames()) {
    EXPECT_FALSE(ColumnsOf(theirs, view).empty()) << view;
    if (view != "vw_donor_grants") EXPECT_EQ(ColumnsOf(mine, view), ColumnsOf(theirs, view)) << view;
  }
  EXPECT_EQ(ColumnsOf(theirs, "vw_donor_grants").size(), 37u);
  // The row sources' columns and one donor's gift through each of them.
  EXPECT_EQ(SharedRowSourceDifferences(mine, theirs, "#2024-03-01#", "-1"),
            std::vector<std::string>{});
  // The columns this program's own code reads that a new database has from the start and the
  // last step adds (the gifts' figures, the donors' giving figures, the users' sign-in time),
  // with their types, and the gift indexes over them.
  const struct {
    const char* table;
    std::vector<std::string> columns;
  } own[] = {{"donor_gifts", {"amount", "giftdate", "deductedamount"}},
             {"donor_ext_aggregates",
              {"totaldonations", "numberdonations", "averagedonation", "largestdonation", "firstdonationamount",
               "firstdonationdate", "lastdonationamount", "lastdonationdate", "cyeartotaldonations",
               "cyearnumberdonations", "pyeartotaldonations", "pyearnumberdonations", "hasunacknowledgeddonations"}},
             {"INTERNAL_users", {"lastsignin"}}};
  for (const auto& [table, columns] : own) {
    auto pick = [&columns](const std::vector<std::string>& all) {
      std::vector<std::string> out;
      for (const auto& c : all)
        if (std::find(columns.begin(), columns.end(), c.substr(0, c.find(' '))) != columns.end()) out.push_back(c);
      std::sort(out.begin(), out.end());
      return out;
    };
    const auto made = pick(ColumnsOf(theirs, table));
    EXPECT_EQ(made.size(), columns.size()) << table;
    EXPECT_EQ(pick(ColumnsOf(mine, table)), made) << table;
  }
  // A table's indexes whose names begin with `prefix`.
  auto indexesNamed = [](ado::Connection& c, const char* table, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& index : FileIndexesOf(c, table))
      if (index.rfind(prefix, 0) == 0) out.push_back(index);
    return out;
  };
  const auto giftIndexes = [&](ado::Connection& c) { return indexesNamed(c, "donor_gifts", "idx_donor_gifts_"); };
  EXPECT_EQ(giftIndexes(connection), (std::vector<std::string>{
                                         "idx_donor_gifts_created: created, id",
                                         "idx_donor_gifts_date: giftdate, donorid",
                                         "idx_donor_gifts_donor: donorid, giftdate, id, deleted, pledge, amount, acknowledged"}));
  EXPECT_EQ(giftIndexes(connection), giftIndexes(*fresh));
  // The payments' index the gift list reads each gift's figures from.
  const auto figureIndex = [&](ado::Connection& c) { return indexesNamed(c, "donor_gifts_payments", "idx_gift_figures:"); };
  EXPECT_EQ(figureIndex(*fresh), (std::vector<std::string>{"idx_gift_figures: giftid, paymenttype, expectedamount, "
                                                           "actualamount, receiptedamount, expecteddate, actualdate"}));
  EXPECT_EQ(figureIndex(connection), figureIndex(*fresh));
  // The payments by the day received, where the donation list by day finds its first page.
  const auto receivedIndex = [&](ado::Connection& c) {
    return indexesNamed(c, "donor_gifts_payments", "idx_donor_gifts_payments_actual:");
  };
  EXPECT_EQ(receivedIndex(*fresh), (std::vector<std::string>{"idx_donor_gifts_payments_actual: actualdate, giftid"}));
  EXPECT_EQ(receivedIndex(connection), receivedIndex(*fresh));
  // The payments waiting for a receipt, indexed alone under the same condition.
  const auto dueIndex = [](const Query& run) {
    return RowsOf(run, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = "
                       "'donor_gifts_payments.idx_donor_gifts_payments_receipt_due'");
  };
  EXPECT_EQ(dueIndex(theirs), (std::vector<std::string>{
                                  "CREATE INDEX \"donor_gifts_payments.idx_donor_gifts_payments_receipt_due\" ON "
                                  "donor_gifts_payments (id) WHERE receipt <> 0 AND receiptNumber = 0 AND receiptDate Is Null"}));
  EXPECT_EQ(dueIndex(mine), dueIndex(theirs));
  // The gifts' event, reservation, grant and membership keys are indexed alike, under the same
  // names (and by no index of another name).
  auto keyIndexes = [](ado::Connection& c) {
    std::vector<std::string> out;
    const std::set<std::string> keys = {"fkeventid", "fkreservationid", "fkgrantid", "fkmembershipid"};
    for (const auto& index : FileIndexesOf(c, "donor_gifts"))
      if (keys.count(index.substr(index.find(':') + 2))) out.push_back(index);
    return out;
  };
  EXPECT_EQ(keyIndexes(*fresh), (std::vector<std::string>{"idx_FKEventId: fkeventid", "idx_FKGrantId: fkgrantid",
                                                          "idx_FKMembershipId: fkmembershipid",
                                                          "idx_FKReservationId: fkreservationid"}));
  EXPECT_EQ(keyIndexes(connection), keyIndexes(*fresh));
  // The reservations' donations, which a file has once the events add-in's tables stand (with the
  // events' fund, as the add-in makes them), read a new file's donation history as they read an
  // upgraded one's.
  for (const Query* run : {&mine, &theirs}) {
    for (const auto& sql : EventsTables(false)) (*run)(sql);
    (*run)("ALTER TABLE events_event_info ADD FKFundId LONG");
    schema::InstallReservationsDonations(schema::Target{false, schema::Catalogue::New, *run});
  }
  const auto reservations = ColumnsOf(theirs, "vw_events_reservations_donations");
  EXPECT_EQ(reservations.size(), 44u);
  EXPECT_EQ(Names(ColumnsOf(mine, "vw_events_reservations_donations")), Names(reservations));
  // The three standard designs, as the SmartEntry pages list them.
  EXPECT_EQ(RowsOf(theirs, "SELECT [Name], CreateUser FROM donor_list_batchentry_definitions ORDER BY Id"),
            (std::vector<std::string>{"Simple Donors|1", "Simple Donations|1", "Simple Donors and Donations|1"}));
  // The receipt letter (as the step to 28 repairs it, naming its donation table) and the
  // soft-credit letter, by name, type and content, and the donation table the receipt names.
  const std::string letters = "SELECT [name], [type], content FROM donor_mailing_templates WHERE [name] IN ('Canadian "
                              "Gift Receipt', 'Soft-Credit Thank You Letter') ORDER BY [name]";
  const auto madeLetters = RowsOf(theirs, letters);
  ASSERT_EQ(madeLetters.size(), 2u);
  EXPECT_EQ(RowsOf(mine, letters), madeLetters);
  const std::string table = "SELECT [Value] FROM donor_list_mailing_definitions WHERE Id = 1";
  EXPECT_EQ(RowsOf(theirs, table), (std::vector<std::string>{modUpgrade::ReceiptDonationTable()}));
  EXPECT_EQ(RowsOf(mine, table), RowsOf(theirs, table));
  // The soft-credit mailings' default letter is the soft-credit letter in both.
  const std::string softDefault = "SELECT t.[name] FROM donor_mailing_templates t, INTERNAL_settings s WHERE "
                                  "s.settingName = 'soft_credit_thankyou_letters_template' AND CStr(t.id) = s.settingValue";
  EXPECT_EQ(RowsOf(theirs, softDefault), (std::vector<std::string>{"Soft-Credit Thank You Letter"}));
  EXPECT_EQ(RowsOf(mine, softDefault), RowsOf(theirs, softDefault));
  // They follow a new file's own letters.
  EXPECT_EQ(RowsOf(theirs, "SELECT id, [order], FKCategory FROM donor_mailing_templates ORDER BY id"),
            (std::vector<std::string>{"1|1|1", "16|16|1", "17|17|1", "18|18|1", "19|19|1"}));
  // A new donor receipts its gifts into group 1 on both: the donor defaults the step to 27 writes.
  const std::string receipting = "SELECT contenttype, [value], defaultvalue, visible FROM donor_list_defaultvalues "
                                 "WHERE [value] IN ('receiptdonations', 'receiptgroup') ORDER BY [value]";
  EXPECT_EQ(RowsOf(theirs, receipting), (std::vector<std::string>{"0|receiptdonations|True|True", "0|receiptgroup|1|True"}));
  EXPECT_EQ(RowsOf(mine, receipting), RowsOf(theirs, receipting));
  // The row sources' donor, gift and payment, written above without a receipt group, take the
  // same default on both.
  const std::string groups = "SELECT d.FKdefaultReceiptGroup, g.FKdefaultReceiptGroup, p.FKreceiptGroup FROM "
                             "(donor_donors d INNER JOIN donor_gifts g ON g.donorId = d.id) INNER JOIN "
                             "donor_gifts_payments p ON p.giftId = g.id WHERE d.id = 9001";
  EXPECT_EQ(RowsOf(theirs, groups), (std::vector<std::string>{"0|0|0"}));
  EXPECT_EQ(RowsOf(mine, groups), RowsOf(theirs, groups));
  fresh->Close();
}

// The differences left between a schema-22 file taken through every step and a new file, besides
// those of both engines, each with the reason it stands.
const std::vector<KnownDifference> kFileDifferences = {
    {R"((donor_list_(gifts_)?custom\d*|donor_funds_accounts|donor_list_honorariums_notify): new only)",
     "Tables a new file makes at once and no step makes: the lists of custom fields not yet defined, the funds' "
     "accounts, the honorarium notices."},
    {R"((donor_donors\.renewaldate): new only)", "A donor column the schema-22 fixture leaves out and no step adds."},
    {R"((internal_users\.signin|internal_roles): upgraded only)",
     "The test store's own user column and the roles table, which no step drops."},
    {R"((vw_donor_gift_lastpayment_query|vw_donor_gift_summary_query|vw_donor_gift_topgift_query): upgraded only)",
     "The last-payment, gift summary and top-gift queries of the steps, which a new file does not make (as the "
     "list views)."},
    {R"((vw_donor_list_query|vw_donor_list_query_nosum|vw_donor_gift_payment_summary_query): upgraded only)",
     "Donor and gift list stored queries of the steps that a new file does not make (its readers use the "
     "modules' own statements; a new server database makes the server's forms); making them in new files is "
     "left open."},
    {R"(vw_donor_grants: upgraded does not compile)",
     "The schema-22 road's actions table has no actionState (no step adds it), so the grants view does not compile "
     "there."},
    {R"(\S+ index .*: (upgraded|new) only)",
     "The steps make the indexes their descriptions name (the code lists' unique idx_value, the donor, gift, "
     "payment and ledger indexes, the recurring profiles' and Vared Idadid tables'); a new file has its own set "
     "under its own names. Left open: a unique value index on a new file's code lists would refuse values its "
     "modules accept today."},
};

// The whole of both files, table by table (columns, types, indexes) and view by view: every
// difference is one listed above, and every one listed is still there.
TEST_F(NewDatabaseTest, AnUpgradedFileDiffersFromANewFileOnlyAsListed) {
  ASSERT_TRUE(UpgradedFrom22());
  auto fresh = NewFile();
  ado::Connection& connection = Upgraded();
  const DatabaseShape mine{Over(connection), FileCatalogNames(connection, false), FileCatalogNames(connection, true),
                           [&connection](const std::string& t) { return FileIndexesOf(connection, t); }};
  const DatabaseShape theirs{Over(*fresh), FileCatalogNames(*fresh, false), FileCatalogNames(*fresh, true),
                             [&fresh](const std::string& t) { return FileIndexesOf(*fresh, t); }};
  auto known = KnownDifferencesOnBothEngines();
  known.insert(known.end(), kFileDifferences.begin(), kFileDifferences.end());
  EXPECT_EQ(Unexplained(SchemaDifferences(mine, theirs), known), std::vector<std::string>{});
  // The upgraded file holds every index of a new file by what it holds (table, columns in order,
  // uniqueness), whatever its name, but the tables' keys the steps leave as they are and two
  // indexes over an assignment column the schema-22 fixture lacks. Running the index sub-step
  // again makes none.
  const auto shapes = [](const DatabaseShape& db) {
    std::vector<std::string> out;
    for (const auto& table : db.tables)
      for (const auto& index : db.indexes(table))
        out.push_back(table + (index.find(" unique:") != std::string::npos ? " unique:" : ":") +
                      index.substr(index.find(':') + 1));
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto upgraded = shapes(mine);
  std::vector<std::string> lacking;
  for (const auto& index : shapes(theirs))
    if (std::binary_search(mine.tables.begin(), mine.tables.end(), index.substr(0, index.find_first_of(" :"))) &&
        !std::binary_search(upgraded.begin(), upgraded.end(), index))
      lacking.push_back(index);
  EXPECT_EQ(lacking, (std::vector<std::string>{"actions_assignments: assignfkentityid, assignisuser",
                                               "actions_assignments: assignfkentityid, assignwasnotified, assignreminder",
                                               "donor_donorgroups unique: id", "donor_list_assignedto unique: id",
                                               "donor_lists unique: key", "donor_mailing_lists unique: id",
                                               "internal_rolemap unique: maproleid, mapzonekey, mapoperationkey"}));
  EXPECT_EQ(modUpgrade::AddNewDatabaseIndexes(), std::vector<std::string>{});
  fresh->Close();
}

// The default a design's layout gives field `id` (the text of its CDATA section), or "(none)".
std::string DefaultOf(const std::string& layout, const std::string& id) {
  const std::size_t field = layout.find("<field id=\"" + id + "\"");
  if (field == std::string::npos) return "(none)";
  const std::size_t from = layout.find("<![CDATA[", field), to = layout.find("]]>", from);
  return from == std::string::npos || to == std::string::npos ? "(none)" : layout.substr(from + 9, to - from - 9);
}

// The state and country a standard design gives a new donor are entries of a new database's own
// lists: "no state" and the United States.
TEST_F(NewDatabaseTest, TheStandardDesignsDefaultsAreEntriesOfANewDatabasesLists) {
  auto fresh = NewFile();
  const Query theirs = Over(*fresh);
  struct Case {
    const char* field;
    const char* list;
    const char* value;
  };
  const Case cases[] = {{"fkstate", "donor_list_states", ""}, {"fkcountry", "donor_list_countries", "United States"}};
  for (const auto& layout : RowsOf(theirs, "SELECT DefinitionXML FROM donor_list_batchentry_definitions WHERE [Name] "
                                           "<> 'Simple Donations' ORDER BY Id")) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.field);
      const std::string id = DefaultOf(layout, c.field);
      ASSERT_NE(id, "(none)") << layout;
      EXPECT_EQ(RowsOf(theirs, std::string("SELECT [value] FROM ") + c.list + " WHERE id = " + id),
                std::vector<std::string>{c.value});
    }
  }
  // The United States is the list's default and shown; "no country", like "no state", is not.
  EXPECT_EQ(RowsOf(theirs, "SELECT id, [value], [default], [visible] FROM donor_list_countries WHERE id <= 2 OR "
                           "NOT [default] = 0 ORDER BY id"),
            (std::vector<std::string>{"1||False|False", "2|United States|True|True"}));
  fresh->Close();
}

// A new file offers the United States' states, the District of Columbia and the territories by
// postal code, with their names, after the hidden "no state" item (id 1).
TEST_F(NewDatabaseTest, ANewFileOffersTheStatesByPostalCode) {
  auto fresh = NewFile();
  const auto rows = RowsOf(Over(*fresh), "SELECT id, [value], [description], [order], [visible] FROM "
                                         "donor_list_states ORDER BY id");
  ASSERT_EQ(rows.size(), 57u);
  const std::vector<std::string> expected = {"1|||0|False",        "2|AK|Alaska|1|True",
                                             "10|DC|District of Columbia|9|True", "18|IL|Illinois|17|True",
                                             "44|PR|Puerto Rico|43|True", "52|VI|U.S. Virgin Islands|51|True",
                                             "57|WY|Wyoming|56|True"};
  for (const auto& row : expected) {
    const std::size_t id = std::stoul(row.substr(0, row.find('|')));
    EXPECT_EQ(rows[id - 1], row);
  }
  // Ordered by code, none twice.
  for (std::size_t i = 2; i < rows.size(); ++i) {
    const std::string before = rows[i - 1].substr(rows[i - 1].find('|') + 1, 2),
                      code = rows[i].substr(rows[i].find('|') + 1, 2);
    EXPECT_LT(before, code) << rows[i];
  }
  fresh->Close();
}

// A new file offers every country of ISO 3166-1 by name, shown, its two-letter code as the
// description, the list's order sorting them by name whatever their ids.
TEST_F(NewDatabaseTest, ANewFileOffersEveryCountry) {
  auto fresh = NewFile();
  const Query theirs = Over(*fresh);
  EXPECT_EQ(RowsOf(theirs, "SELECT COUNT(*) FROM donor_list_countries WHERE NOT visible = 0"),
            std::vector<std::string>{"249"});
  for (const char* row : {"GB|United Kingdom|True", "DE|Germany|True", "CA|Canada|True", "CI|Côte d'Ivoire|True",
                          "AX|Åland Islands|True", "US|United States|True"})
    EXPECT_EQ(RowsOf(theirs, "SELECT [description], [value], [visible] FROM donor_list_countries WHERE [description] = '" +
                                 std::string(row).substr(0, 2) + "'"),
              std::vector<std::string>{row});
  const auto byOrder = RowsOf(theirs, "SELECT [description] FROM donor_list_countries WHERE [order] > 0 ORDER BY [order]");
  ASSERT_EQ(byOrder.size(), 249u);
  EXPECT_EQ(byOrder.front(), "AF");  // Afghanistan
  EXPECT_EQ(byOrder[1], "AX");       // Åland Islands, its accent aside
  EXPECT_EQ(byOrder.back(), "ZW");   // Zimbabwe
  fresh->Close();
}

// A new gift that nothing gives a campaign or an appeal names row 1 of each list: a new file has
// those rows as "none", so the first campaign a user adds is not taken for it.
TEST_F(NewDatabaseTest, ANewFilesCampaignsAndAppealsStartWithTheirNoneRow) {
  auto fresh = NewFile();
  const Query theirs = Over(*fresh);
  for (const char* list : {"donor_campaigns", "donor_list_gifts_sources"}) {
    SCOPED_TRACE(list);
    EXPECT_EQ(RowsOf(theirs, std::string("SELECT id, [value], [visible] FROM ") + list + " ORDER BY id"),
              std::vector<std::string>{"1|(none)|True"});
  }
  fresh->Close();
}

}  // namespace
}  // namespace benivo::testupgrade
