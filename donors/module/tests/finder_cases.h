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
#include "testing/case_map_names.h"

namespace donors::module::testing {

inline std::vector<std::string> FinderNames(const com::Variant& rows) {
  std::vector<std::string> names;
  const auto* a = rows.RawArray();
  if (!a) return names;
  for (std::size_t i = 1; i < a->items().size(); i += DonorFinder::kColumns) names.push_back(a->items()[i].ToString());
  return names;
}

// A search of the find box in a place, and the names it finds, in any order.
struct FinderCase {
  const char* field;
  const char* search;
  std::vector<std::string> names;
};
template <std::size_t N>
void ExpectFinderCases(DonorFinder& finder, const FinderCase (&cases)[N]) {
  for (const FinderCase& c : cases) {
    std::vector<std::string> found = FinderNames(finder.Find(c.field, c.search, 50));
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = c.names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << c.field << ": " << c.search;
  }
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

// The database's bv_fold folds every letter of Latin-1 and Latin Extended-A as the program does,
// and the letters of other scripts and blocks in the names of testing_support::case_map.
inline void CheckTheDatabaseFoldsAsTheProgram(const std::function<com::Variant(const std::string&)>& scalar) {
  std::string all = "AbC xyz ";
  for (char32_t c = 0xC0; c < 0x180; ++c) {
    all += static_cast<char>(0xC0 | (c >> 6));
    all += static_cast<char>(0x80 | (c & 0x3F));
  }
  for (const std::string& last : testing_support::case_map::kLastNames) all += " " + last;
  all += " \xD4\xB1\xD5\x90\xD4\xB1\xD5\x8F \xE1\xB2\x9C\xE1\xB2\x98\xE1\xB2\x9C\xE1\xB2\x9D";  // ԱՐԱՏ ᲜᲘᲜᲝ
  const com::Variant folded =
      scalar("SELECT bv_fold(" + benivo::modCommon::VToSQL(com::Variant(all), benivo::icSTRING) + ") AS f FROM donor_list_status");
  EXPECT_EQ(folded.ToString(), com::FoldForSearch(all));
  EXPECT_EQ(com::FoldForSearch("Łukasz Müller, Ó Súilleabháin, Straße, Æsir"), "lukasz muller, o suilleabhain, strasse, aesir");
}

inline void CheckTheFindBox(DonorFinder& finder) {
  const std::vector<std::string> frasers = {"Callum Fraser", "Eilidh Fraser", "The Fraser Household"};
  const FinderCase cases[] = {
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
  ExpectFinderCases(finder, cases);
  // A page after the first goes on in name order under the same search.
  const com::Variant first = finder.Find("last", "fraser", 2);
  ASSERT_EQ(FinderNames(first).size(), 2u);
  const auto& row = first.RawArray()->items();
  EXPECT_EQ(FinderNames(finder.FindAfter("last", "fraser", row[7].ToString(), row[6].ToInt32(), 10)),
            std::vector<std::string>{"The Fraser Household"});
  EXPECT_THROW(finder.Find("display; DROP TABLE donor_donors", "x", 10), com::ComError);
}

// Names written in both cases, with the marks of Latin-1 and letters beyond it (Romanian,
// Vietnamese): first and last names, and the display name the naming rules give.
inline void FillCasedFinderFixture(const std::function<void(const std::string&)>& sql) {
  const char* names[][2] = {
      {"\xC3\x89mile", "Zola"},                  // Émile Zola
      {"\xC3\xA9mile", "roux"},                  // émile roux
      {"Emile", "Dupont"},
      {"\xC3\x85SA", "BERG"},                    // ÅSA BERG
      {"\xC3\xA5sa", "Lind"},                    // åsa Lind
      {"Asa", "Nord"},
      {"\xC8\x98tefan", "Popa"},                 // Ștefan Popa
      {"\xC8\x99tefan", "ionescu"},              // ștefan ionescu
      {"Stefan", "Klein"},
      {"Minh", "NGUY\xE1\xBB\x84N"},             // Minh NGUYỄN
      {"Lan", "Nguy\xE1\xBB\x85n"},              // Lan Nguyễn
  };
  for (const auto& n : names) {
    auto text = [](const std::string& v) { return benivo::modCommon::VToSQL(com::Variant(v), benivo::icSTRING); };
    sql("INSERT INTO donor_donors (display, fName, lName, profile, deleted) VALUES (" + text(std::string(n[0]) + " " + n[1]) +
        ", " + text(n[0]) + ", " + text(n[1]) + ", 0, 0)");
  }
}

// What the find box finds in that fixture: every letter in either case; the names by their
// beginning with their accents, the places' words with or without the accents of Latin-1 and
// Latin Extended-A (as bv_fold folds them).
inline void CheckTheFindBoxFoldsEveryCase(DonorFinder& finder) {
  const std::vector<std::string> emiles = {"\xC3\x89mile Zola", "\xC3\xA9mile roux"},
                                 asas = {"\xC3\x85SA BERG", "\xC3\xA5sa Lind"},
                                 stefans = {"\xC8\x98tefan Popa", "\xC8\x99tefan ionescu"},
                                 nguyens = {"Lan Nguy\xE1\xBB\x85n", "Minh NGUY\xE1\xBB\x84N"};
  const FinderCase cases[] = {
      {"begins", "\xC3\xA9mile", emiles},                   // émile finds Émile
      {"begins", "\xC3\x89MILE", emiles},
      {"begins", "emile", {"Emile Dupont"}},                // e is not é
      {"begins", "\xC3\x85SA", asas},                       // ÅSA finds åsa
      {"begins", "asa", {"Asa Nord"}},
      {"begins", "\xC8\x99tefan", stefans},                 // ștefan finds Ștefan
      {"begins", "\xC8\x98TEFAN", stefans},
      {"begins", "stefan", {"Stefan Klein"}},
      {"first", "\xC3\xA9MILE", {"Emile Dupont", "\xC3\x89mile Zola", "\xC3\xA9mile roux"}},
      {"first", "\xC8\x98TEFAN", stefans},                 // Ș is a letter of its own
      {"last", "nguy\xE1\xBB\x85n", nguyens},               // nguyễn finds NGUYỄN
      {"last", "NGUY\xE1\xBB\x84N", nguyens},
      {"any", "\xC3\xA5sa", {"Asa Nord", "\xC3\x85SA BERG", "\xC3\xA5sa Lind"}},  // without accents too
  };
  ExpectFinderCases(finder, cases);
}

// The search by the start of the name over the last names of testing_support::case_map (each
// the display name "<last name>, Ana"): every letter in either case, the expectations by hand.
// The donors of those last names, each the display name "<last name>, Ana".
inline void FillCaseMapNames(const std::function<void(const std::string&)>& sql) {
  auto text = [](const std::string& v) { return benivo::modCommon::VToSQL(com::Variant(v), benivo::icSTRING); };
  for (const std::string& last : testing_support::case_map::kLastNames)
    sql("INSERT INTO donor_donors (display, fName, lName, profile, deleted) VALUES (" + text(last + ", Ana") + ", 'Ana', " +
        text(last) + ", 0, 0)");
}

// A search in `field` finds the donors of the last names `ids` (of testing_support::case_map).
inline void ExpectCaseMapNames(DonorFinder& finder, const char* field, const std::string& typed, const std::vector<int>& ids) {
  std::vector<std::string> want, found = FinderNames(finder.Find(field, typed, 50));
  for (int id : ids) want.push_back(testing_support::case_map::kLastNames[static_cast<std::size_t>(id - 1)] + ", Ana");
  std::sort(want.begin(), want.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, want) << field << ": " << typed;
}

inline void CheckTheStartOfANameFindsEveryCase(DonorFinder& finder, const std::function<void(const std::string&)>& sql) {
  FillCaseMapNames(sql);
  for (const testing_support::case_map::Match& m : testing_support::case_map::kStarts)
    ExpectCaseMapNames(finder, DonorFinder::kBeginsWith, m.typed, m.ids);
}

// The search of a place over the same last names: the whole name typed in another case finds
// the names a match without regard to case finds, and those the fold makes the same where it
// drops the marks of Latin-1 and Latin Extended-A ("ß" is "ss": "Straße" and "Strasse" meet).
inline void CheckTheSearchFindsEveryCase(DonorFinder& finder, const std::function<void(const std::string&)>& sql) {
  FillCaseMapNames(sql);
  const std::vector<std::pair<std::string, std::vector<int>>> alsoWithoutMarks = {
      {"stra\xC3\x9F" "e", {19}}, {"STRASSE", {17, 18}}};
  for (const char* field : {"last", "any"})
    for (const testing_support::case_map::Match& m : testing_support::case_map::kWholeNames) {
      std::vector<int> ids = m.ids;
      for (const auto& [typed, more] : alsoWithoutMarks)
        if (typed == m.typed) ids.insert(ids.end(), more.begin(), more.end());
      ExpectCaseMapNames(finder, field, m.typed, ids);
    }
}

}  // namespace donors::module::testing
