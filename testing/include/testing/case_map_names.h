// Donors' last names written in both cases with letters of many scripts, and what a match without
// regard to case finds among them: the table the smart lists' last-name criterion and the donor
// find box's search by the start of the name are both checked against, on both engines.
//
// The expectations are written by hand as Python's str.lower() gives them (Unicode's simple lower
// case of each letter), with two choices of the program's own: "İ" is the plain "i" (its simple
// mapping; str.lower() gives "i" and a combining dot, which no typed name holds), so "İNCE" finds
// "ince" as "INCE" would; and the final sigma "ς" is "σ" wherever it stands (str.lower() makes a
// capital "Σ" at a word's end "ς"; the program lowers letter by letter, so "ΣΑΜΑΡΆΣ" and
// "Σαμαράς" meet as both "σαμαράσ"). "ß" stays "ß" ("STRASSE" is another name), a capital "ẞ" is its "ß",
// and a mark still counts ("Serban" is not "Șerban").
#pragma once

#include <string>
#include <vector>

namespace testing_support::case_map {

// The last names, ids 1 up in this order.
inline const std::vector<std::string> kLastNames = {
    "\xC8\x98" "erban",                                      // 1 Șerban
    "\xC8\x98" "ERBAN",                                      // 2 ȘERBAN
    "Do\xC4\x9F" "an",                                       // 3 Doğan
    "DO\xC4\x9E" "AN",                                       // 4 DOĞAN
    "\xC5\x81ukasiewicz",                                    // 5 Łukasiewicz
    "\xC5\x82ukasiewicz",                                    // 6 łukasiewicz
    "\xC3\x98vergaard",                                      // 7 Øvergaard
    "\xC3\x98VERGAARD",                                      // 8 ØVERGAARD
    "\xCE\xA3\xCF\x89\xCF\x84\xCE\xB7\xCF\x81\xCE\xAF\xCE\xBF\xCF\x85",  // 9 Σωτηρίου
    "\xCE\xA3\xCE\xA9\xCE\xA4\xCE\x97\xCE\xA1\xCE\x8A\xCE\x9F\xCE\xA5",  // 10 ΣΩΤΗΡΊΟΥ
    "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB5\xD0\xB2",  // 11 Дмитриев
    "\xD0\x94\xD0\x9C\xD0\x98\xD0\xA2\xD0\xA0\xD0\x98\xD0\x95\xD0\x92",  // 12 ДМИТРИЕВ
    "\xC7\x85uri\xC4\x87",                                   // 13 ǅurić (the title-case digraph)
    "\xC7\x84URI\xC4\x86",                                   // 14 ǄURIĆ
    "\xC4\xB0nce",                                           // 15 İnce
    "ince",                                                  // 16
    "Stra\xC3\x9F" "e",                                      // 17 Straße
    "STRA\xE1\xBA\x9E" "E",                                  // 18 STRAẞE
    "Strasse",                                               // 19
    "Serban",                                                // 20
    "\xCE\xA3\xCE\xB1\xCE\xBC\xCE\xB1\xCF\x81\xCE\xAC\xCF\x82",  // 21 Σαμαράς
    "\xCE\xA3\xCE\x91\xCE\x9C\xCE\x91\xCE\xA1\xCE\x86\xCE\xA3",  // 22 ΣΑΜΑΡΆΣ
};

// A typed text and the ids of the names it finds.
struct Match {
  const char* typed;
  std::vector<int> ids;
};

// "Last name is …": the whole name typed in another case.
inline const Match kWholeNames[] = {
    {"\xC8\x99" "erban", {1, 2}},                                          // șerban
    {"DO\xC4\x9E" "AN", {3, 4}},                                           // DOĞAN
    {"\xC5\x81UKASIEWICZ", {5, 6}},                                        // ŁUKASIEWICZ
    {"\xC3\xB8vergaard", {7, 8}},                                          // øvergaard
    {"\xCF\x83\xCF\x89\xCF\x84\xCE\xB7\xCF\x81\xCE\xAF\xCE\xBF\xCF\x85", {9, 10}},  // σωτηρίου
    {"\xD0\xB4\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB5\xD0\xB2", {11, 12}},  // дмитриев
    {"\xC7\x86uri\xC4\x87", {13, 14}},                                     // ǆurić
    {"\xC4\xB0NCE", {15, 16}},                                             // İNCE
    {"stra\xC3\x9F" "e", {17, 18}},                                        // straße
    {"STRASSE", {19}},
    {"Serban", {20}},
    {"\xCF\x83\xCE\xB1\xCE\xBC\xCE\xB1\xCF\x81\xCE\xAC\xCF\x82", {21, 22}},  // σαμαράς
    {"\xCE\xA3\xCE\x91\xCE\x9C\xCE\x91\xCE\xA1\xCE\x86\xCE\xA3", {21, 22}},  // ΣΑΜΑΡΆΣ
};

// The start of a name typed in another case.
inline const Match kStarts[] = {
    {"\xC8\x99" "er", {1, 2}},                   // șer
    {"do\xC4\x9F", {3, 4}},                      // doğ
    {"\xC5\x81UK", {5, 6}},                      // ŁUK
    {"\xC3\xB8VER", {7, 8}},                     // øVER
    {"\xCF\x83\xCF\x89\xCF\x84", {9, 10}},       // σωτ
    {"\xD0\xB4\xD0\x9C\xD0\x98", {11, 12}},      // дМИ
    {"\xC7\x84UR", {13, 14}},                    // ǄUR
    {"\xC4\xB0n", {15, 16}},                     // İn
    {"STRA\xE1\xBA\x9E", {17, 18}},              // STRAẞ
    {"strass", {19}},
    {"se", {20}},
    {"\xCE\xA3\xCE\x91\xCE\x9C", {21, 22}},   // ΣΑΜ
};

}  // namespace testing_support::case_map
