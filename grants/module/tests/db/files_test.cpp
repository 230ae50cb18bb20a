// The module's report definitions and merge data on a real database of this build's back end:
// every definition's keys and rows, filters, view orders and charts run; a report on one grant gives that
// grant's rows only; the merge query with the module's joins gives each recipient's grant and
// funder fields, one row per recipient; with the memberships module's merge data beside the
// module's, a letter's membership and grant fields read each recipient's own values.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "bvsdk/Mailings.h"
#include "com/enum.h"
#include "grants_fixture.h"
#include "grantsmodule/Module.h"
#include "mshipsmodule/Mailing.h"
#include "testing/report_definitions.h"

namespace grants::testing {
namespace {

class ModuleFiles : public GrantsDb {
 protected:
  using Definition = testing_support::ReportDefinitions::Definition;
  testing_support::ReportDefinitions Reports() {
    return testing_support::ReportDefinitions(SqlServer(), [this](const std::string& q) { return Rows(q); });
  }
  Definition Load(const std::string& file) { return Reports().Load(file); }
  std::vector<std::vector<std::string>> ReportRows(const Definition& d, const std::string& extra, const std::string& record,
                                                   const std::string& order) {
    return Reports().ReportRows(d, extra, record, order);
  }
  std::string Dir() const { return std::string(BV_GRANTS_DIR) + "/reports"; }
};

TEST_F(ModuleFiles, EveryDefinitionsRowsFiltersOrdersAndChartsRun) {
  const std::int32_t funder = InsertDonor("Foundation");
  const std::int32_t grant = InsertGrant(funder, "Roof", 3, 400);  // Submitted
  InsertGift(grant, funder, false, 250, kMarch5, 0);
  InsertAction(grant, "Task");
  EXPECT_EQ(Reports().RunEvery(Dir(), std::to_string(grant)), 11);
}

// The four reports on one grant, on two grants of two funders: each gives its grant's rows only.
TEST_F(ModuleFiles, EachReportOnOneGrantGivesThatGrantsRowsOnly) {
  const std::int32_t ann = InsertDonor("Ann Trust"), bob = InsertDonor("Bob Fund");
  const std::int32_t roof = InsertGrant(ann, "Roof", 4, 900), van = InsertGrant(bob, "Van", 1);
  InsertGift(roof, ann, false, 300, kMarch5, 0);
  InsertGift(roof, ann, false, 200, kMarch5 + 30, 0);
  InsertGift(roof, ann, true, 400, 0, kMarch5 + 60);  // due, not received: not in the history
  InsertGift(van, bob, false, 50, kMarch5, 0);
  InsertAction(roof, "Task");
  InsertAction(roof, "Note");
  InsertAction(van, "Task");
  InsertAction(van, "Task");
  const std::string r = std::to_string(roof), v = std::to_string(van);
  struct Case {
    const char* key;
    std::size_t roofRows, vanRows;
  };
  for (const Case& c : {Case{"grant-summary", 1, 1}, Case{"grant-tasks", 1, 2}, Case{"grant-notes", 1, 0},
                        Case{"grant-donation-history", 2, 1}}) {
    const Definition d = Load(Dir() + "/" + c.key + ".rpt");
    ASSERT_FALSE(d.source.empty()) << c.key;
    const auto roofRows = ReportRows(d, "", r, d.order), vanRows = ReportRows(d, "", v, d.order);
    EXPECT_EQ(roofRows.size(), c.roofRows) << c.key;
    EXPECT_EQ(vanRows.size(), c.vanRows) << c.key;
    EXPECT_TRUE(ReportRows(d, "", "", d.order).empty()) << c.key;  // no grant: no rows
  }
  const auto summary = ReportRows(Load(Dir() + "/grant-summary.rpt"), "", r, "");
  EXPECT_EQ(summary[0][1], "Roof");
  EXPECT_EQ(summary[0][3], "Ann Trust");
  EXPECT_EQ(summary[0][5], "Approved");
  const auto money = ReportRows(Load(Dir() + "/grant-donation-history.rpt"), "", r, "");
  EXPECT_EQ(std::stod(money[0][4]) + std::stod(money[1][4]), 500);
}

// The merge's base query is the recipients (T1, with DonorId and Giftid) and every module query
// wraps it, as the merge preparation puts it together.
TEST_F(ModuleFiles, TheMergeQueryGivesEachRecipientsGrantAndFunderFields) {
  const std::int32_t ann = InsertDonor("Ann Trust"), bob = InsertDonor("Bob"), mia = InsertDonor("Mia Manager"),
                     wes = InsertDonor("Wes Writer");
  Sql("INSERT INTO donor_list_grant_fundertypes ([Value]) VALUES ('Foundation')");
  const std::string type = Text("SELECT MAX(Id) FROM donor_list_grant_fundertypes");
  Sql("UPDATE donor_donors SET grantFunder = " + True() + ", FKGrantFunderType = " + type + ", FKGrantRating = 1, FKGrantManager = " +
      std::to_string(mia) + ", FKGrantWriter = " + std::to_string(wes) + " WHERE id = " + std::to_string(ann));
  const std::int32_t roof = InsertGrant(ann, "Roof", 4, 900);
  const std::int32_t paid = InsertGift(roof, ann, false, 300, kMarch5, 0), plain = InsertGift(0, bob, false, 20, kMarch5, 0);
  const std::string base =
      "(SELECT g.DonorId AS DonorId, g.Id AS Giftid FROM donor_gifts g WHERE g.Id IN (" + std::to_string(paid) + ", " +
      std::to_string(plain) + "))";
  std::string select, from = "FROM ", join = base + " T1";
  for (const auto& e : module::GrantMailingEntries(SqlServer()))
    if (e.kind == module::GrantMailingEntry::Query) {
      from += "(";
      select += "," + e.first;
      join += e.join + ")";
    }
  const auto rows = Rows("SELECT T1.Giftid " + select + " " + from + join + " ORDER BY T1.Giftid");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{std::to_string(paid), "Roof", "Yes", "Foundation", "", "Mia Manager",
                                                 "Wes Writer"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{std::to_string(plain), "NULL", "No", "NULL", "NULL", "NULL", "NULL"}));
}

// Both modules register their merge data as they do at "mailing-data"; the queries registered for
// a donors mailing wrap the recipients (T1) in registration order, as the merge preparation puts
// them together, and each field a letter names reads the column its mapping gives.
TEST_F(ModuleFiles, AMembershipAndAGrantFieldOfOneMergeReadEachRecipientsOwnValues) {
  const std::int32_t ann = InsertDonor("Ann Trust"), bob = InsertDonor("Bob"), cy = InsertDonor("Cy Lapsed");
  Sql("INSERT INTO donor_list_membership_programs ([Value], Description, [Order], [Default], [Visible]) VALUES "
      "('Friends', '', 1, 0, " + True() + ")");
  const std::string program = Text("SELECT MAX(Id) FROM donor_list_membership_programs");
  Sql("INSERT INTO donor_list_membership_levels ([Value], FKProgram, Dues, Units, Duration, Start, Description, [Order], "
      "[Default], [Visible]) VALUES ('Gold', " + program + ", 120, 1, 12, 0, '', 1, 0, " + True() + ")");
  const std::string level = Text("SELECT MAX(Id) FROM donor_list_membership_levels");
  const auto membership = [&](std::int32_t donor, int statusType) {
    Sql("INSERT INTO donor_memberships (FKDonorId, FKMembershipProgram, FKMembershipLevel, Dues, DuesPaid, "
        "FKMembershipStatus, MembershipType, Notes) VALUES (" + std::to_string(donor) + ", " + program + ", " + level +
        ", 120, 20, (SELECT MIN(Id) FROM donor_list_membership_statuses WHERE StatusType = " + std::to_string(statusType) +
        "), 1, '')");
  };
  membership(ann, 1);
  membership(cy, 3);  // inactive: no active membership to merge
  Sql("INSERT INTO donor_list_grant_fundertypes ([Value]) VALUES ('Family Foundation')");
  Sql("UPDATE donor_donors SET grantFunder = " + True() +
      ", FKGrantFunderType = (SELECT MAX(Id) FROM donor_list_grant_fundertypes) WHERE id = " + std::to_string(ann));

  auto mailings = com::MakeObject<bvsdk::Mailings>();
  app->Child("Modules")->Child("Benivo")->Set("Mailings", Variant(mailings.get()));
  memberships::AddMailingData();
  com::MakeObject<module::Module>()->LoadMailingData();
  const Variant info = com::Get(Variant(mailings.get()), "Info");
  const auto forDonors = [](const Variant& entry) {
    const std::string types = com::Get(entry, "MailingTypes").ToString();
    return ("," + types + ",").find(",-1,") != std::string::npos;
  };
  const std::string base = "(SELECT d.id AS DonorId, 0 AS Giftid FROM donor_donors d WHERE d.id IN (" + std::to_string(ann) +
                           ", " + std::to_string(bob) + ", " + std::to_string(cy) + "))";
  std::string select, from = "FROM ", join = base + " T1";
  com::ForEach(info, [&](const Variant& q) {
    if (!forDonors(q)) return;
    from += "(";
    if (const std::string s = com::Get(q, "SelectString").ToString(); !s.empty()) select += "," + s;
    join += com::Get(q, "Join").ToString() + ")";
  });
  std::map<std::string, std::string> column;
  com::ForEach(com::Get(info, "FieldMappings"), [&](const Variant& f) {
    if (forDonors(f)) column[com::Get(f, "Id").ToString()] = com::Get(f, "DataField").ToString();
  });
  const char* const letter[] = {"donor-membership-program", "donor-membership-level", "donor-membership-outstandingdues",
                                "donor-grant-fundertype", "donor-grant-funder"};
  std::string names;
  for (const char* id : letter) {
    ASSERT_TRUE(column.count(id)) << id << " is not mapped for a donors mailing";
    names += ", " + column[id];
  }
  // The merge's row, then the letter's fields read from it by their columns' names.
  const std::string merged = "SELECT T1.DonorId AS RecipientId" + select + " " + from + join;
  const auto rows = Rows("SELECT RecipientId" + names + " FROM (" + merged + ") merged ORDER BY RecipientId");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{std::to_string(ann), "Friends", "Gold", "100", "Family Foundation", "Yes"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{std::to_string(bob), "NULL", "NULL", "NULL", "NULL", "No"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{std::to_string(cy), "NULL", "NULL", "NULL", "NULL", "No"}));
}

}  // namespace
}  // namespace grants::testing
