// The donor list's find box over a small fixture, as a table both engines run: each place it
// searches, letters with and without accents, several words, and text that is no pattern.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/fold.h"
#include "com/safearray.h"
#include "procedures/common.h"
#include "donorsmodule/DonorFinder.h"

namespace donors::module::testing {

inline std::vector<std::string> FinderNames(const com::Variant& rows) {
  std::vector<std::string> names;
  const auto* a = rows.RawArray();
  if (!a) return names;
  for (std::size_t i = 1; i < a->items().size(); i += DonorFinder::kColumns) names.push_back(a->items()[i].ToString());
  return names;
}

// The donors' columns as a save writes them: the names, the display name the naming rules give,
// the profile, and the primary address's city, phone and e-mail copied into the row.
inline void FillFinderFixture(const std::function<void(const std::string&)>& sql) {
  struct Row {
    const char *display, *first, *last, *company, *city, *zip, *phone, *email;
    int profile;
  };
  const Row rows[] = {
      {"Łukasz Müller", "Łukasz", "Müller", "", "Kraków", "31-019", "+48 12 345 67 89", "lukasz@example.pl", 0},
      {"Siobhán Ó Súilleabháin", "Siobhán", "Ó Súilleabháin", "", "Galway", "H91 X2F4", "091 123456", "siobhan@example.ie", 0},
      {"Eilidh Fraser", "Eilidh", "Fraser", "", "Inverness", "IV3 5SQ", "01463 222333", "eilidh.fraser@example.org", 0},
      {"Callum Fraser", "Callum", "Fraser", "", "Inverness", "IV3 5SQ", "01463 222333", "", 0},
      {"Moray Firth Distillers Ltd", "", "", "Moray Firth Distillers Ltd", "Elgin", "IV30 1AA", "01343 555000", "orders@morayfirth.example", 1},
      {"The Fraser Household", "", "Fraser", "", "Inverness", "IV3 5SQ", "", "", 3},
  };
  for (const Row& r : rows) {
    auto text = [](const char* v) { return benivo::modCommon::VToSQL(com::Variant(std::string(v)), benivo::icSTRING); };
    sql(std::string("INSERT INTO donor_donors (display, fName, lName, companyName, city, zip, phone, email, profile, deleted) "
                    "VALUES (") +
        text(r.display) + ", " + text(r.first) + ", " + text(r.last) + ", " + text(r.company) + ", " + text(r.city) + ", " +
        text(r.zip) + ", " + text(r.phone) + ", " + text(r.email) + ", " + std::to_string(r.profile) + ", 0)");
  }
}

// The database's bv_fold folds every letter of Latin-1 and Latin Extended-A as the program does.
inline void CheckTheDatabaseFoldsAsTheProgram(const std::function<com::Variant(const std::string&)>& scalar) {
  std::string all = "AbC xyz ";
  for (char32_t c = 0xC0; c < 0x180; ++c) {
    all += static_cast<char>(0xC0 | (c >> 6));
    all += static_cast<char>(0x80 | (c & 0x3F));
  }
  const com::Variant folded =
      scalar("SELECT bv_fold(" + benivo::modCommon::VToSQL(com::Variant(all), benivo::icSTRING) + ") AS f FROM donor_list_status");
  EXPECT_EQ(folded.ToString(), com::FoldForSearch(all));
  EXPECT_EQ(com::FoldForSearch("Łukasz Müller, Ó Súilleabháin, Straße, Æsir"), "lukasz muller, o suilleabhain, strasse, aesir");
}

inline void CheckTheFindBox(DonorFinder& finder) {
  struct Case {
    const char* field;
    const char* search;
    std::vector<std::string> names;
  };
  const std::vector<std::string> frasers = {"Callum Fraser", "Eilidh Fraser", "The Fraser Household"};
  const Case cases[] = {
      {"any", "muller", {"Łukasz Müller"}},  // letters without their accents
      {"any", "MÜLLER", {"Łukasz Müller"}},
      {"any", "lukasz", {"Łukasz Müller"}},
      {"any", "ó súilleabháin", {"Siobhán Ó Súilleabháin"}},
      {"any", "o suilleabhain", {"Siobhán Ó Súilleabháin"}},
      {"any", "krakow", {"Łukasz Müller"}},                        // the city
      {"any", "krakow 31-019", {"Łukasz Müller"}},                 // and the postcode
      {"any", "eilidh.fraser@", {"Eilidh Fraser"}},                // the e-mail address
      {"any", "distillers", {"Moray Firth Distillers Ltd"}},       // the organization
      {"any", "fraser inverness", frasers},                        // each word in a column of its own
      {"any", "fraser galway", {}},
      {"any", "01463", {"Callum Fraser", "Eilidh Fraser"}},        // the phone number
      {"first", "eilidh", {"Eilidh Fraser"}},
      {"first", "fraser", {}},
      {"last", "fraser", frasers},
      {"last", "SUILLEABHAIN", {"Siobhán Ó Súilleabháin"}},
      {"organization", "moray", {"Moray Firth Distillers Ltd"}},
      {"city", "invern", frasers},
      {"email", "example.ie", {"Siobhán Ó Súilleabháin"}},
      {"phone", "+48", {"Łukasz Müller"}},
      {"begins", "eil", {"Eilidh Fraser"}},                        // the beginning of the name only
      {"begins", "fraser", {}},
      {"any", "a'; DROP TABLE donor_donors; --", {}},              // a quote is text
      {"any", "100%", {}},                                         // a typed wildcard is no pattern
      {"city", "_", {"Callum Fraser", "Eilidh Fraser", "Łukasz Müller", "Moray Firth Distillers Ltd",
                     "Siobhán Ó Súilleabháin", "The Fraser Household"}},  // nothing left to find: every donor
  };
  for (const Case& c : cases) {
    std::vector<std::string> found = FinderNames(finder.Find(c.field, c.search, 50));
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = c.names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << c.field << ": " << c.search;
  }
  // A page after the first goes on in name order under the same search.
  const com::Variant first = finder.Find("last", "fraser", 2);
  ASSERT_EQ(FinderNames(first).size(), 2u);
  const auto& row = first.RawArray()->items();
  EXPECT_EQ(FinderNames(finder.FindAfter("last", "fraser", row[7].ToString(), row[6].ToInt32(), 10)),
            std::vector<std::string>{"The Fraser Household"});
  EXPECT_THROW(finder.Find("display; DROP TABLE donor_donors", "x", 10), com::ComError);
}

}  // namespace donors::module::testing
