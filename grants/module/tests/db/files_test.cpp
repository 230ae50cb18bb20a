// The module's report definitions and merge data on a real database of this build's back end:
// every definition's keys and rows, filters, view orders and charts run; a report on one grant gives that
// grant's rows only; the merge query with the module's joins gives each recipient's grant and
// funder fields, one row per recipient.
#include <gtest/gtest.h>

#include <filesystem>

#include "grants_fixture.h"
#include "grantsmodule/Module.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace grants::testing {
namespace {

using XmlNode = com::ComPtr<xml::Node>;

class ModuleFiles : public GrantsDb {
 protected:
  std::string Attr(const XmlNode& n, const char* name) const { return n->Attribute(name).value_or(""); }
  // A condition in the back end's spelling.
  std::string Where(const XmlNode& n) const { return SqlServer() && n->Attribute("wheresql") ? Attr(n, "wheresql") : Attr(n, "where"); }
  struct Definition {
    std::string fields, from, keys, where, order, source;
    com::ComPtr<xml::Document> doc;
  };
  Definition Load(const std::string& file) {
    Definition d;
    d.doc = com::MakeObject<xml::Document>();
    EXPECT_TRUE(d.doc->Load(file)) << file;
    auto data = d.doc->SelectSingleNode("/report/data");
    EXPECT_TRUE(data) << file;
    for (auto& f : data->SelectNodes("field")->Nodes())
      d.fields += (d.fields.empty() ? "" : ", ") + (SqlServer() && f->Attribute("sql") ? Attr(f, "sql") : f->text()) + " AS " +
                  Attr(f, "name");
    d.from = " FROM " + Attr(data, "from");
    // The engine reads the keys first, from `keyfrom` when the definition names fewer tables.
    d.keys = "SELECT " + Attr(data, "key") + " FROM " + (data->Attribute("keyfrom") ? Attr(data, "keyfrom") : Attr(data, "from"));
    d.where = Where(data);
    d.order = Attr(data, "order");
    d.source = Attr(data, "source");
    return d;
  }
  // The rows of a definition the way the report engine reads them, on one record when `record` is
  // given.
  std::vector<std::vector<std::string>> ReportRows(const Definition& d, const std::string& extra, const std::string& record,
                                                   const std::string& order, bool keysOnly = false) {
    std::vector<std::string> parts;
    if (!d.where.empty()) parts.push_back("(" + d.where + ")");
    if (!d.source.empty()) parts.push_back(d.source + " = " + (record.empty() ? "0" : record));
    if (!extra.empty()) parts.push_back("(" + extra + ")");
    std::string where;
    for (const auto& p : parts) where += (where.empty() ? " WHERE " : " AND ") + p;
    return Rows((keysOnly ? d.keys : "SELECT " + d.fields + d.from) + where + (order.empty() ? "" : " ORDER BY " + order));
  }
  std::string Dir() const { return std::string(BV_GRANTS_DIR) + "/reports"; }
};

TEST_F(ModuleFiles, EveryDefinitionsRowsFiltersOrdersAndChartsRun) {
  const std::int32_t funder = InsertDonor("Foundation");
  const std::int32_t grant = InsertGrant(funder, "Roof", 2, 400);
  InsertGift(grant, funder, false, 250, kMarch5, 0);
  InsertAction(grant, "Task");
  int definitions = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
    ++definitions;
    const std::string name = entry.path().filename().string(), record = std::to_string(grant);
    const Definition d = Load(entry.path().string());
    for (const bool keys : {true, false}) {
      EXPECT_NO_THROW(ReportRows(d, "", record, d.order, keys)) << name;
      for (auto& f : d.doc->SelectNodes("/report/filters/filter")->Nodes())
        EXPECT_NO_THROW(ReportRows(d, Where(f), record, d.order, keys)) << name << " " << Attr(f, "caption");
      for (auto& v : d.doc->SelectNodes("/report/views/view")->Nodes())
        if (v->Attribute("order")) EXPECT_NO_THROW(ReportRows(d, "", record, Attr(v, "order"), keys)) << name;
    }
    for (auto& v : d.doc->SelectNodes("/report/views/view")->Nodes()) {
      if (!v->Attribute("label")) continue;
      std::string where = d.where.empty() ? "" : " WHERE " + d.where;
      EXPECT_NO_THROW(Rows("SELECT " + Attr(v, "label") + ", " + Attr(v, "value") + d.from + where + " GROUP BY " + Attr(v, "label")))
          << name << " " << Attr(v, "caption");
    }
    // Every column shows a field the data reads.
    for (auto& c : d.doc->SelectNodes("/report/settings/columns/column")->Nodes())
      EXPECT_NE(d.fields.find(" AS " + Attr(c, "field")), std::string::npos) << name << " " << Attr(c, "field");
  }
  EXPECT_EQ(definitions, 11);
}

// The four reports on one grant, on two grants of two funders: each gives its grant's rows only.
TEST_F(ModuleFiles, EachReportOnOneGrantGivesThatGrantsRowsOnly) {
  const std::int32_t ann = InsertDonor("Ann Trust"), bob = InsertDonor("Bob Fund");
  const std::int32_t roof = InsertGrant(ann, "Roof", 3, 900), van = InsertGrant(bob, "Van", 1);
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
  const std::int32_t roof = InsertGrant(ann, "Roof", 3, 900);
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
  EXPECT_EQ(rows[0], (std::vector<std::string>{std::to_string(paid), "Roof", "Yes", "Foundation", "(Not specified)", "Mia Manager",
                                                 "Wes Writer"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{std::to_string(plain), "NULL", "No", "NULL", "NULL", "NULL", "NULL"}));
}

}  // namespace
}  // namespace grants::testing
