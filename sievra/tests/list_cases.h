// A table of saved lists over a small seeded database whose expected records are known: each
// list is stored, read back, turned into its statement (pinned as golden text per dialect)
// and run. Shared by the SQLite and the PostgreSQL tests.
#pragma once

#include <fstream>
#include <sstream>

#include "com/late.h"
#include "fixture.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "sievra/Catalogue.h"
#include "sievra/Engine.h"
#include "sievra/Filters.h"
#include "sievra/SmartList.h"

namespace sievra::testing {

struct Criterion {
  std::string key, data;
};
struct ListCase {
  const char* name;
  std::string contentType;
  std::vector<std::vector<Criterion>> includes, excludes;
  std::vector<std::string> select;  // field keys
  std::string params;               // the parameter document ("" for the type's default)
  std::vector<std::string> expected;  // record ids in the list's order
};

// The preset expressions of a dialect, by caption.
inline std::string Preset(bool sqlServer, const std::string& caption) {
  for (const auto& p : DatePresets(sqlServer))
    if (p.caption == caption) return "5:" + p.from + ":" + p.to;
  ADD_FAILURE() << "no preset " << caption;
  return {};
}

inline std::string Sort(const std::string& key, const std::string& direction, const std::string& extra = "") {
  return "<params><orderby><field key=\"" + key + "\" order=\"1\" direction=\"" + direction + "\"/></orderby>" + extra +
         "</params>";
}

inline std::vector<ListCase> ListCases(bool sql) {
  const std::string byName = Sort("donor_display", "ASC");
  const std::string periodLast3Years =
      "<params><customperiods active=\"true\"><period1 id=\"1\" name=\"Recent\" type=\"2\" startdate=\"" +
      std::to_string(static_cast<int>(benivo::clock::Now()) - 1095) + "\" enddate=\"" +
      std::to_string(static_cast<int>(benivo::clock::Now()) + 1) + "\" campaigns=\"\" appeals=\"\" funds=\"\"/></customperiods>" +
      "<orderby><field key=\"donor_display\" order=\"1\" direction=\"ASC\"/></orderby></params>";
  return {
      {"state_is_ma", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display", "donor_state"}, byName, {"1", "5"}},
      // The columns the donors' list type selects by default: every one is a field of the donors' schema.
      {"donors_default_columns", "donors", {{{"donor-state", "MA"}}}, {},
       {"donor_display", "donor_donorid", "donor_queryid", "donor_address", "donor_citystate", "donor_phone",
        "donor_entitytype"}, byName, {"1", "5"}},
      {"state_ma_or_nh", "donors", {{{"donor-state", "MA:NH"}}}, {}, {"donor_display"}, byName, {"1", "5", "2"}},
      {"gave_last_12_months", "donors", {{{"donor-gave", Preset(sql, "Last 12 Months") + ":0:0"}}}, {}, {"donor_display"}, byName,
       {"1", "5", "2"}},
      {"gave_last_x_days", "donors", {{{"donor-gave", Preset(sql, "Last X Days") + ":0:60"}}}, {}, {"donor_display"}, byName,
       {"1", "5"}},
      {"exclude_group", "donors", {{{"donor-state", "MA:NH:VT"}}}, {{{"donor-group", "1"}}}, {"donor_display"}, byName,
       {"1", "5"}},
      {"two_sets_or", "donors", {{{"donor-state", "VT"}}, {{"total-given", "1:400:0"}}}, {}, {"donor_display", "donor_totalgiven"},
       byName, {"4", "2"}},
      {"apostrophe_name", "donors", {{{"donor-lastname", "O'B"}}}, {}, {"donor_display"}, byName, {"2"}},
      {"bracket_name", "donors", {{{"donor-display", "Dunn, [D"}}}, {}, {"donor_display"}, byName, {"5"}},
      {"total_between", "donors", {{{"total-given", "2:$50:200"}}}, {}, {"donor_display", "donor_totalgiven"}, byName, {"1", "5"}},
      {"period_total", "donors", {{{"period-total", "1:0:0"}}}, {}, {"donor_display", "donor_period1total"}, periodLast3Years,
       {"1", "4", "5", "2"}},
      {"top_two_desc", "donors", {{{"donor-state", "MA:NH:VT"}}}, {}, {"donor_display"},
       Sort("donor_display", "DESC", "<rows><row action=\"top\" count=\"2\"/></rows>"), {"2", "5"}},
      // A gift's amount is the money its payments brought in (the 500 came as two payments of 250).
      {"gift_over_300", "donors", {{{"donor-gift-amount", "1:300:0"}}}, {}, {"donor_display"}, byName, {"2"}},
      {"no_criteria", "donors", {}, {}, {"donor_display"}, byName, {}},
      {"has_email", "donors", {{{"donor-has-email", "0"}}}, {}, {"donor_display"}, byName, {"1"}},
      {"total_above_last_gift", "donors", {{{"total-given", "4:fieldcompare:donor_lastgiftamount:last-gift-amount:"}}}, {}, {"donor_display"}, byName, {"1"}},
      {"assigned_to_me", "donors", {{{"details-assignedto", "MY"}}}, {}, {"donor_display", "donor_sortname"}, byName, {"2"}},
      {"donations_over_60", "donations", {{{"donation-amount", "1:60:0"}}}, {}, {"donation_date", "donation_amount", "donation_donor"},
       Sort("donation_amount", "DESC"), {"3", "1", "5"}},
  };
}

// Donors 1–5 (3 deleted), their gifts, one group and the aggregates.
inline void Seed(SievraFixture& f, bool) {
  auto date = [](double daysAgo) {
    return benivo::modCommon::VToSQL(com::Variant(com::Date{benivo::clock::Now() - daysAgo}), benivo::icDATE);
  };
  auto yes = [](bool b) { return benivo::modCommon::VToSQL(com::Variant(b), benivo::icBOOLEAN); };
  struct D {
    const char *display, *last, *state, *email;
    bool deleted;
    int assigned;
  } donors[] = {{"Adams, Ann", "Adams", "MA", "ann@example.org", false, 1},
                {"O'Brien, Pat", "O'Brien", "NH", "", false, 3},
                {"Baker, Bo", "Baker", "MA", "", true, 3},
                {"Clark, Cy", "Clark", "VT", "", false, 0},
                {"Dunn, [Di]", "Dunn", "MA", "", false, 0}};
  for (const auto& d : donors)
    f.Sql(std::string("INSERT INTO donor_donors ([display], lName, fName, [state], email, [deleted], assignedTo) VALUES (") +
          benivo::modCommon::VToSQL(com::Variant(d.display), benivo::icSTRING) + ", " +
          benivo::modCommon::VToSQL(com::Variant(d.last), benivo::icSTRING) + ", 'X', '" + d.state + "', " +
          (std::string(d.email).empty() ? std::string("NULL") : "'" + std::string(d.email) + "'") + ", " + yes(d.deleted) + ", " +
          std::to_string(d.assigned) + ")");
  struct G {
    int donor;
    double amount, daysAgo;
  } gifts[] = {{1, 100, 30}, {1, 50, 400}, {2, 500, 100}, {4, 20, 800}, {5, 75, 10}, {3, 30, 5}};
  for (std::size_t i = 0; i < std::size(gifts); ++i) {
    const auto& g = gifts[i];
    // The gift save keeps a gift's date in `created` and its money on its payments; the donor
    // who gave 500 did so in two.
    f.Sql("INSERT INTO donor_gifts (DonorId, created) VALUES (" + std::to_string(g.donor) + ", " + date(g.daysAgo) + ")");
    const int parts = g.amount == 500 ? 2 : 1;
    for (int p = 0; p < parts; ++p) {
      const std::string amount = std::to_string(static_cast<int>(g.amount) / parts);
      f.Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES (" +
            std::to_string(i + 1) + ", " + amount + ", " + amount + ", " + date(g.daysAgo) + ", " + date(g.daysAgo) + ")");
    }
  }
  f.Sql("INSERT INTO donor_list_group ([value]) VALUES ('Board')");
  f.Sql("INSERT INTO donor_list_group ([value]) VALUES ('Volunteers')");
  f.Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (2, 1)");
  f.Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (4, 1)");
  struct A {
    int donor;
    double total, last;
    int gifts;
  } aggregates[] = {{1, 150, 100, 2}, {2, 500, 500, 1}, {4, 20, 20, 1}, {5, 75, 75, 1}};
  // The stored figures as the cases give them, whatever a server's triggers made of the gifts.
  for (const auto& a : aggregates) f.Sql("DELETE FROM donor_ext_aggregates WHERE FKDonorId = " + std::to_string(a.donor));
  for (const auto& a : aggregates)
    f.Sql("INSERT INTO donor_ext_aggregates (FKDonorId, TotalDonations, LastDonationAmount, NumberDonations) VALUES (" +
          std::to_string(a.donor) + ", " + std::to_string(static_cast<int>(a.total)) + ", " +
          std::to_string(static_cast<int>(a.last)) + ", " + std::to_string(a.gifts) + ")");
}

// The case's list as the builder holds it before it is stored.
inline com::ComPtr<SmartList> BuildList(const com::Variant& services, const ListCase& c) {
  auto manager = com::ComPtr<ListManager>(dynamic_cast<ListManager*>(com::Get(services, "ListManager").RawDispatch()));
  auto list = manager->CreateList(com::Missing());
  list->SetContentType(c.contentType);
  list->name = c.name;
  list->published = true;
  std::string select = "<select>";
  for (const auto& k : c.select) select += "<field key=\"" + k + "\"/>";
  list->selectXml = select + "</select>";
  auto addSets = [&](const std::vector<std::vector<Criterion>>& sets, bool includes) {
    for (const auto& s : sets) {
      auto set = list->FilterSets().Add(includes);
      for (const auto& cr : s)
        set->filters->Add(cr.key, cr.data, com::Variant(cr.key), com::Missing(), com::Missing());
      set->isDirty = true;
    }
  };
  addSets(c.includes, true);
  addSets(c.excludes, false);
  if (!c.params.empty()) {
    com::Variant root = list->Params().Root();
    com::Call(root, "loadXML", c.params);
  }
  return list;
}

// Stores the case's list through the catalogue and loads it again, as a page would.
inline com::ComPtr<SmartList> StoreList(const com::Variant& services, const ListCase& c) {
  auto manager = com::ComPtr<ListManager>(dynamic_cast<ListManager*>(com::Get(services, "ListManager").RawDispatch()));
  auto list = BuildList(services, c);
  list->Update();
  auto stored = manager->GetList(list->id);
  stored->selectXml = list->selectXml;  // the select document is not stored; settings write it
  return stored;
}

inline std::vector<std::string> Ids(const com::Variant& rs, const std::string& field) {
  std::vector<std::string> out;
  while (!com::Get(rs, "EOF").ToBool()) {
    out.push_back(com::Get(com::Call(com::Get(rs, "Fields"), "Item", field), "Value").ToString());
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
  return out;
}

// The golden text of a case and dialect; BV_UPDATE_GOLDEN=1 writes it instead.
inline void ExpectGolden(const std::string& name, bool sql, const std::string& text) {
  const std::string path = std::string(BV_SIEVRA_GOLDEN) + "/" + name + (sql ? ".tsql" : ".jet") + ".sql";
  if (std::getenv("BV_UPDATE_GOLDEN")) {
    std::ofstream(path) << text << "\n";
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "no golden text " << path;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string want = ss.str();
  while (!want.empty() && want.back() == '\n') want.pop_back();
  EXPECT_EQ(text, want) << name;
}

// Replaces the dates that depend on the day the test runs, so that the golden texts hold.
inline std::string Stable(std::string text) {
  for (char quote : {'#', '\''}) {
    std::size_t at = 0;
    while ((at = text.find(quote, at)) != std::string::npos) {
      const std::size_t end = text.find(quote, at + 1);
      if (end == std::string::npos) break;
      const std::string inner = text.substr(at + 1, end - at - 1);
      const bool looksDate = inner.size() >= 8 && inner.find('/') != std::string::npos && inner.find(':') != std::string::npos &&
                             inner.find_first_not_of("0123456789/: ") == std::string::npos;
      if (looksDate) {
        text.replace(at + 1, inner.size(), "<date>");
        at += 8;
      } else {
        at = end + 1;
      }
    }
  }
  return text;
}

inline void RunListCases(SievraFixture& f, bool sql) {
  Seed(f, sql);
  for (const auto& c : ListCases(sql)) {
    SCOPED_TRACE(c.name);
    auto list = StoreList(f.ServicesVariant(), c);
    com::Variant items = list->ItemList();
    ASSERT_TRUE(items.IsObject());
    ExpectGolden(c.name, sql, Stable(com::Get(items, "Sql").ToString()));
    const std::string idField = c.contentType == "donations" ? "donation_id" : "donor_id";
    EXPECT_EQ(Ids(com::Get(items, "Recordset"), idField), c.expected);
  }
}

// A list of one criterion; answers the item list's statement, or the error that stopped it.
struct Outcome {
  bool failed = false;
  std::string text;  // the statement, or the error's description
  std::vector<std::string> ids;
};

inline Outcome RunOne(SievraFixture& f, const std::string& key, const std::string& data, const std::string& params = "",
               const std::string& contentType = "donors", bool stored = true) {
  ListCase c{"one", contentType, {{{key, data}}}, {}, {"donor_display"}, params, {}};
  Outcome out;
  try {
    auto list = stored ? StoreList(f.ServicesVariant(), c) : BuildList(f.ServicesVariant(), c);
    com::Variant items = list->ItemList();
    out.text = com::Get(items, "Sql").ToString();
    out.ids = Ids(com::Get(items, "Recordset"), contentType == "donors" ? "donor_id" : "donation_id");
  } catch (const com::ComError& e) {
    out.failed = true;
    out.text = e.description();
  }
  return out;
}

// A NUL character inside a criterion's value is refused with a clear message, in every kind of
// value: neither cut short (a match for "A" would widen the list) nor dropped.
inline void ExpectNulValuesRefused(SievraFixture& f, bool sql) {
  Seed(f, sql);
  struct Case {
    const char* what;
    std::string key, data;
  } cases[] = {
      {"a text match", "donor-lastname", std::string("A\0dams", 6)},
      {"a match that would become a prefix", "donor-lastname", std::string("A\0x*", 4)},
      {"a list value", "donor-state", std::string("MA:N\0H", 6)},
      {"a number", "total-given", std::string("1:5\0 OR 1=1:0", 14)},
      {"a date", "date-entered", std::string("3:1/1/2020\0:1/1/2030", 20)},
  };
  // Storing refuses the value already; a list the builder has not stored yet (a preview) meets the
  // engine's own refusal.
  for (bool stored : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (stored ? ", stored" : ", not stored"));
      const Outcome o = RunOne(f, c.key, c.data, "", "donors", stored);
      EXPECT_TRUE(o.failed) << o.text;
      EXPECT_NE(o.text.find(stored ? "holds a NUL character" : "\" holds a NUL character (code 0)"), std::string::npos)
          << o.text;
      EXPECT_TRUE(o.ids.empty());
    }
}

}  // namespace sievra::testing
