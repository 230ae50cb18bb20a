// The criteria keys the schema-23 upgrade gives saved lists: every new key of its rename table
// (and the criteria it writes itself) must be a criterion of the list's type in the builder
// schema, or the upgraded list stops with "Smartlist category ... is undefined". Each key is
// looked up under its type and a list of it is generated and read on the fixture's database.
// Shared by the SQLite (engine_test.cpp) and the PostgreSQL (lists_pg_test.cpp) tests, so both
// dialects' builder files are read.
#pragma once

#include <set>

#include "list_cases.h"
#include "upgrade/SmartListRepairs.h"

namespace sievra::testing {

// The type a schema-22 list of `listType` has after the upgrade (organization lists, type 1,
// become donor lists). A key renamed on every list is a donor list's.
inline std::string TypeAfterUpgrade(int listType) {
  return listType == 2 ? "donations" : listType == 4 ? "pledges" : "donors";
}

// A value the criterion editor could write for a criterion of the category's `type`.
inline std::string SampleValue(const std::string& type) {
  if (type == "list") return "1";
  if (type == "match") return "a*";
  if (type == "date") return "3:1/1/2024:12/31/2024:0:0";
  if (type == "bool") return "0";
  return "1:0:0";  // currency, number, double: greater than 0
}

// Criteria the builder does not offer yet: a list the upgrade gives one of these keys still
// stops. None is left; a key the upgrade comes to write before its criterion is built goes here
// and leaves when the criterion comes (the test fails until it does).
inline const std::set<std::string>& NotYetInTheBuilder() {
  static const std::set<std::string> keys;
  return keys;
}

inline void ExpectTheUpgradesKeysResolve(SievraFixture& f) {
  struct Written {
    std::string type, key, data;  // data "" for a value of the category's kind
  };
  std::vector<Written> keys;
  for (const auto& r : benivo::modUpgrade::KeyRenames())
    keys.push_back({TypeAfterUpgrade(r.listType == benivo::modUpgrade::kEveryList ? 0 : r.listType), r.newKey, ""});
  // Written by the upgrade itself, with the values it writes: list 2's criteria and the
  // organization lists' profile (schema 23), the all-dates payment date of the standard
  // donation lists 1002 and 1918 (schema 26), and the number of gifts of the standard lists of
  // last and this year's givers (schema 29).
  const std::string allDates = benivo::modUpgrade::YearsRange(30, true);
  keys.push_back({"donors", "date-entered", allDates});
  keys.push_back({"donors", "details-entitytype", "all"});
  keys.push_back({"donors", "details-profile", "1"});
  keys.push_back({"donations", "payment-date", allDates});
  keys.push_back({"donors", "giving-number-gifts-previous-year", "1:0:"});
  keys.push_back({"donors", "giving-number-gifts-current-year", "1:0:"});

  const com::Variant dom = com::Get(com::Get(f.ServicesVariant(), "Schema"), "Dom");
  std::set<std::string> missing;
  for (const auto& k : keys) {
    SCOPED_TRACE(k.type + "/" + k.key);
    const com::Variant node = com::Call(dom, "selectSingleNode", "/builder/action/type[@id='" + k.type +
                                                                     "']/category[@id='" + k.key + "']");
    if (node.IsNothing() || node.IsEmpty()) {
      missing.insert(k.key);
      EXPECT_TRUE(NotYetInTheBuilder().count(k.key)) << "no criterion in the builder";
      continue;
    }
    EXPECT_FALSE(NotYetInTheBuilder().count(k.key)) << "the builder has it now: take it off NotYetInTheBuilder";
    const std::string data = k.data.empty() ? SampleValue(com::Call(node, "getAttribute", "type").ToString()) : k.data;
    const char* select = k.type == "donors" ? "donor_display" : k.type == "pledges" ? "donation_queryid" : "payment_queryid";
    try {
      auto list = StoreList(f.ServicesVariant(), {"upgraded", k.type, {{{k.key, data}}}, {}, {select}, "", {}});
      com::Variant items = list->ItemList();
      ASSERT_TRUE(items.IsObject());
      com::Get(items, "Recordset");
    } catch (const com::ComError& e) {
      ADD_FAILURE() << k.key << ":" << data << ": " << e.description();
    }
  }
  // Every key the set holds is one the upgrade writes.
  for (const auto& key : NotYetInTheBuilder()) EXPECT_TRUE(missing.count(key)) << key << " is no key the upgrade writes";
}

}  // namespace sievra::testing
