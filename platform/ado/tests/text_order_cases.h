// The text-order fixture both databases are checked against: donor names as the pages type
// them, the order a list of them takes, and matches with the rows they find.
#pragma once

#include <utility>
#include <vector>

namespace ado::testing {

// Donor names as the pages type them: marks, "ß", "Æ", apostrophes, mixed case, an empty text
// and a Null.
inline constexpr const char* kNames[] = {
    "'\xC3\x93 Briain, Se\xC3\xA1n'",  // 1 Ó Briain, Seán
    "'O''Brien, Pat'",                  // 2
    "'Obama'",                          // 3
    "'oakley'",                         // 4
    "'W\xC4\x85sowska'",                // 5 Wąsowska
    "'Zeller'",                         // 6
    "'\xC3\x86" "bel\xC3\xB8'",         // 7 Æbelø
    "'Aebischer'",                      // 8
    "'Stra\xC3\x9F" "e'",               // 9 Straße
    "'Strasse'",                        // 10
    "'Strauss'",                        // 11
    "''",                               // 12
    "NULL",                             // 13
    "'o briain, sean'",                 // 14
    "'ORTIZ'",                          // 15
};

// Ties (a name typed in two cases, "ss" against "ß") go to the bare, then the lower, form.
inline const std::vector<int> kOrder = {13, 12, 7, 8, 14, 1, 2, 4, 3, 15, 10, 9, 11, 5, 6};

// Matches without regard to case, marks counted, and the ids of kNames they find.
inline const std::pair<const char*, std::vector<int>> kLikeCases[] = {
    {"display LIKE 'o%'", {2, 3, 4, 14, 15}},                                   // Ó is not o
    {"display LIKE '\xC3\xB3%'", {1}},                                          // ó finds Ó
    {"display LIKE '%\xC3\x81N'", {1}},                                         // Á finds á
    {"display LIKE 'o''b%'", {2}},                                              // an apostrophe
    {"display LIKE 'STRA%'", {9, 10, 11}},
    {"display LIKE 'stra_e'", {9}},                                             // _ is one letter, ß too
    {"display LIKE 'w\xC4\x84%'", {5}},                                         // Ą finds ą
    {"display LIKE '\xC3\xA6%'", {7}},                                          // æ finds Æ, not "ae"
    {"display LIKE 'ae%'", {8}},
    {"display LIKE '%'", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}},     // the empty text, never Null
    {"display LIKE ''", {12}},
    {"display NOT LIKE 'o%'", {1, 5, 6, 7, 8, 9, 10, 11, 12}},
    {"display LIKE 'Z%' OR display LIKE 'zeller'", {6}},
    {"display LIKE 'Str[a]%'", {9, 10, 11}},
    {"display LIKE '%bri%n,%'", {1, 2, 14}},                                    // a later run found after a false start
    {"display LIKE '%a%a%'", {3, 14}},                                          // á and ą are not a
    {"display LIKE display", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}},  // a pattern read row by row
};

// Names written in both cases with letters beyond Latin-1 and Latin Extended-A (Romanian,
// Vietnamese, Armenian) and with Latin-1's marks, and the matches without regard to case that
// find them: every letter's case folded, as the server's case-blind collation folds it, marks
// still counted.
inline constexpr const char* kCasedNames[] = {
    "'\xC3\x89mile Zola'",                                  // 1 Émile Zola
    "'\xC3\xA9mile roux'",                                  // 2 émile roux
    "'Emile Dupont'",                                       // 3
    "'\xC3\x85SA BERG'",                                    // 4 ÅSA BERG
    "'\xC3\xA5sa lind'",                                    // 5 åsa lind
    "'Asa Nord'",                                           // 6
    "'\xC8\x98tefan Popa'",                                 // 7 Ștefan Popa
    "'\xC8\x99tefan ionescu'",                              // 8 ștefan ionescu
    "'Stefan Klein'",                                       // 9
    "'Nguy\xE1\xBB\x85n V\xC4\x83n An'",                    // 10 Nguyễn Văn An
    "'NGUY\xE1\xBB\x84N TH\xE1\xBB\x8A B\xC3\x8CNH'",       // 11 NGUYỄN THỊ BÌNH
    "'Nguyen Van Cuong'",                                   // 12
    "'\xD4\xB1\xD6\x80\xD5\xA1\xD5\xB4'",                   // 13 Արամ
    "'\xD4\xB1\xD5\x90\xD4\xB1\xD5\x84'",                   // 14 ԱՐԱՄ
};
inline const std::pair<const char*, std::vector<int>> kCaseFoldCases[] = {
    {"display LIKE '\xC3\xA9mile%'", {1, 2}},              // émile finds Émile
    {"display LIKE '%\xC3\x89MILE%'", {1, 2}},
    {"display LIKE 'emile%'", {3}},                         // e is not é
    {"display LIKE '\xC3\x85SA%'", {4, 5}},                 // ÅSA finds åsa
    {"display LIKE 'asa%'", {6}},
    {"display LIKE '\xC8\x99tefan%'", {7, 8}},              // ștefan finds Ștefan
    {"display LIKE '\xC8\x98TEFAN %'", {7, 8}},
    {"display LIKE 'stefan%'", {9}},
    {"display LIKE 'nguy\xE1\xBB\x85n%'", {10, 11}},        // nguyễn finds NGUYỄN
    {"display LIKE '%th\xE1\xBB\x8B%'", {11}},              // thị finds THỊ
    {"display LIKE 'NGUYEN%'", {12}},
    {"display LIKE '\xD5\xA1\xD6\x80\xD5\xA1\xD5\xB4'", {13, 14}},  // արամ finds Արամ and ԱՐԱՄ
    {"display LIKE '%\xD5\x90\xD4\xB1%'", {13, 14}},
};

}  // namespace ado::testing
