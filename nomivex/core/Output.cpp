// Gender determination, quality grading, nicknames, output case, the full name and the
// transfer of the results into the record.
#include <cstddef>
#include <cstring>

#include "Engine.h"
#include "Fields.h"

namespace nomivex::engine {
namespace {

// Compared with an upper-cased suffix as a whole field, so each spelling needs its own row: JR
// does not match "JR.". New rows must be in capitals.
constexpr const char* kMaleSuffixes[] = {"JR",  "JR.",  "JUNIOR", "SR", "SR.", "SENIOR", "II",
                                         "II.", "SECOND", "2D", "2D.", "III", "III.", "THIRD",
                                         "3D",  "3D.",  "IV",     "IV.", "FOURTH"};
// \xD1 is the single Latin-1 byte for N with tilde. The escape ends at the O, which is not a hex
// digit.
constexpr const char* kMaleTitles[] = {"MR", "MISTER", "SIR", "SENOR", "SE\xD1OR"};
constexpr const char* kFemaleTitles[] = {"MS", "MISS", "MADAM", "SENORITA", "SE\xD1ORITA"};
// These do not decide the gender at once: a title from this list is only remembered, and gives F
// when none of the names does.
constexpr const char* kMarriedTitles[] = {"MRS", "SENORA", "SE\xD1ORA"};

// The field must be 256 bytes wide, because the match covers the padding too: "MR X" does not
// match MR.
template <std::size_t N>
bool In_List(const Byte* field, const char* const (&list)[N]) {
  for (const char* word : list)
    if (Is(field, 256, word)) return true;
  return false;
}

// N counts as an answer and stops the search, while U does not, so the next name is still tried.
bool Decided(Byte code) { return code == 'F' || code == 'M' || code == 'N'; }

// A byte is a letter here when either case table changes it, so digits and punctuation fail
// without a class lookup.
bool Is_Case_Letter(Byte c) { return kToUpper[c] != c || kToLower[c] != c; }

bool Is_Letter(Byte c) { return c != ' ' && Alphabetic_Class[c]; }

// The abbreviations of the mixed-case routine, in ascending byte order of their keys; the
// output is the key in capitals except for the nine words given with their own form.
struct Abbreviation {
  // In small letters, because the text is lowered before the lookup.
  const char* key;
  // Null means the key in capitals. A given form must be as long as the key, since it overwrites
  // the word in place, as "PhD" does "phd".
  const char* output;
};
// The binary search needs this order, taken on blank-padded keys: "at" comes before "at&t" because
// a blank sorts below "&", and "at&t" before "atv".
constexpr Abbreviation kAbbreviations[] = {
    {"aa", nullptr},    {"aaa", nullptr},   {"abc", nullptr},     {"aclu", nullptr},  {"afl", nullptr},
    {"aflcio", nullptr}, {"amic", nullptr}, {"and", "and"},       {"ap", nullptr},    {"apo", nullptr},
    {"ar", nullptr},    {"at", "at"},       {"at&t", nullptr},    {"atv", nullptr},   {"basf", nullptr},
    {"bcc", nullptr},   {"bpoe", nullptr},  {"by", "by"},         {"cbbc", nullptr},  {"ceo", nullptr},
    {"cfi", nullptr},   {"cio", nullptr},   {"cpa", nullptr},     {"cwa", nullptr},   {"dba", nullptr},
    {"dc", nullptr},    {"eaa", nullptr},   {"faa", nullptr},     {"fbo", nullptr},   {"fdr", nullptr},
    {"fm", nullptr},    {"fob", nullptr},   {"fpo", nullptr},     {"fsma", nullptr},  {"gmac", nullptr},
    {"gmc", nullptr},   {"gte", nullptr},   {"hc", nullptr},      {"ibm", nullptr},   {"ihop", nullptr},
    {"ii", nullptr},    {"iii", nullptr},   {"iv", nullptr},      {"ix", nullptr},    {"ls", nullptr},
    {"mcmxcix", nullptr}, {"mm", nullptr},  {"na", nullptr},      {"naacp", nullptr}, {"ncr", nullptr},
    {"ne", nullptr},    {"nsc", nullptr},   {"nw", nullptr},      {"of", "of"},       {"on", "on"},
    {"or", "or"},       {"peta", nullptr},  {"phd", "PhD"},       {"pm", nullptr},    {"po", nullptr},
    {"pta", nullptr},   {"rr", nullptr},    {"se", nullptr},      {"sw", nullptr},    {"the", "the"},
    {"to", "to"},       {"tv", nullptr},    {"tva", nullptr},     {"ual", nullptr},   {"uaw", nullptr},
    {"umw", nullptr},   {"us", nullptr},    {"usa", nullptr},     {"usaf", nullptr},  {"uscgc", nullptr},
    {"usmc", nullptr},  {"usn", nullptr},   {"usps", nullptr},    {"uss", nullptr},   {"vi", nullptr},
    {"vii", nullptr},   {"viii", nullptr},  {"vp", nullptr},      {"vw", nullptr},    {"xi", nullptr},
    {"xii", nullptr},   {"xiii", nullptr},  {"xiv", nullptr},     {"xix", nullptr},   {"xv", nullptr},
    {"xvi", nullptr},   {"xvii", nullptr},  {"xviii", nullptr},   {"xx", nullptr},
};
// Ties the table to the fixed upper bound 93 in the search below; adding a row means changing
// both.
static_assert(sizeof kAbbreviations / sizeof kAbbreviations[0] == 94);

// The row whose key, padded to 32, equals the 32-byte word; -1 when there is none.
int Find_Abbreviation(const Byte* word32) {
  int low = 0, high = 93;
  while (low <= high) {
    int mid = (low + high) / 2;
    Byte key[32];
    // The padding makes the comparison cover all 32 bytes, so "us" cannot match the beginning of
    // "usaf".
    Move_Text(key, 32, kAbbreviations[mid].key);
    int c = std::memcmp(key, word32, 32);
    if (c > 0) high = mid - 1;
    else if (c < 0) low = mid + 1;
    else return mid;
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Gender

void Engine::Find_Gender() {
  // Works on Lookup_Name and answers through Gender_Work, which keeps its old value when neither
  // table has the name.
  To_Upper(Lookup_Name, 15);
  // Overrides come before the gender table and skip the confidence test. The first match in
  // Reference_Table order wins.
  for (int i = 0; i < Override_Count; ++i) {
    const ReferenceEntry& e = Reference_Table[Override_Index[i]];
    // The key has 32 bytes but the name only 15, so the other 17 must be blank; otherwise a longer
    // key would match on its beginning.
    if (std::memcmp(e.Match_Text, Lookup_Name, 15) == 0 && All_Blank(e.Match_Text + 15, 17)) {
      Gender_Work = e.Output_Text[0];
      return;
    }
  }
  // Loading keeps the file's order and does not sort, so the gender file must hold its names in
  // ascending byte order. An empty table gives high = -1 and the loop is skipped.
  int low = 0, high = Gender_Table_Count - 1;
  while (low <= high) {
    int mid = (low + high) / 2;
    const GenderEntry& row = Gender_Table[mid];
    int c = std::memcmp(row.Name, Lookup_Name, 15);
    if (c > 0) {
      high = mid - 1;
    } else if (c < 0) {
      low = mid + 1;
    } else {
      // Both confidences are three digits with leading zeros, so comparing bytes compares numbers.
      // With "090" asked for, a row of "085" gives N, and one of "090" or more gives its own code.
      if (Decided(row.Code))
        Gender_Work = std::memcmp(row.Confidence, Record->Gender_Confidence, 3) < 0 ? 'N' : row.Code;
      return;
    }
  }
}

// Tries the evidence in a fixed order and stops at the first answer: suffix, title, whole first
// name, its hyphenated halves, up to three middle names, and last a married title. Gender_Work
// starts from the code already in the result and carries that code through every lookup that finds
// nothing.
void Engine::Determine_Gender(Name_Result& person) {
  Gender_Work = person.Result_Gender[0];
  Married_Title = ' ';
  Blank(Lookup_Name, 15);
  // Only the first 15 bytes of the name are looked up, the width of the table's names. The answer
  // is also true when Gender_Work was decided before the call and the name is not found.
  auto lookUp = [&](const Byte* name) {
    std::memcpy(Lookup_Name, name, 15);
    Find_Gender();
    return Decided(Gender_Work);
  };
  // A T that no lookup has replaced turns the result into a company: the code becomes C and the
  // person's name fields are blanked, while Result_Company is left as it is.
  auto result = [&] {
    if (Gender_Work == 'T') {
      Set_Code(person.Result_Gender, 256, 'C');
      Blank(person.Result_Prefix, 256);
      Blank(person.Result_First, 256);
      Blank(person.Result_Middle, 256);
      Blank(person.Result_Last, 256);
      Blank(person.Result_Suffix, 256);
      Blank(person.Result_Name_Out, 256);
    } else {
      Set_Code(person.Result_Gender, 256, Gender_Work);
    }
  };

  // A result that starts as T skips suffix and titles, but its names are still looked up below.
  if (Gender_Work != 'T') {
    std::memcpy(Work_Word, person.Result_Suffix, 256);
    To_Upper(Work_Word, Trimmed_Length(Work_Word, 256));
    // The suffix is tested before the prefix, so MRS together with JR gives M.
    if (In_List(Work_Word, kMaleSuffixes)) {
      Gender_Work = 'M';
      return result();
    }
    std::memcpy(Work_Word, person.Result_Prefix, 256);
    To_Upper(Work_Word, Trimmed_Length(Work_Word, 256));
    if (In_List(Work_Word, kMaleTitles)) {
      Gender_Work = 'M';
      return result();
    }
    if (In_List(Work_Word, kFemaleTitles)) {
      Gender_Work = 'F';
      return result();
    }
    if (In_List(Work_Word, kMarriedTitles)) Married_Title = 'Y';
  }

  const Byte* first = person.Result_First;
  // A first name of one letter is an initial and is not looked up; the test from the second byte
  // on filters it out.
  if (!All_Blank(first + 1, 255) && lookUp(first)) return result();

  // The two halves of a hyphenated first name.
  std::memset(Name_Pieces, ' ', sizeof Name_Pieces);
  {
    // Cuts at the first two hyphens: MARY-ANN gives MARY and ANN, and text after a second hyphen
    // is ignored. Without a hyphen the first piece is the whole name and the second stays blank.
    int i = 0;
    while (i < 256 && first[i] != '-') ++i;
    std::memcpy(Name_Pieces[0], first, static_cast<std::size_t>(i));
    if (i < 256) {
      int j = i + 1;
      while (j < 256 && first[j] != '-') ++j;
      std::memcpy(Name_Pieces[1], first + i + 1, static_cast<std::size_t>(j - i - 1));
    }
  }
  // The first half is tried only when there is a second one; otherwise it is the whole name that
  // has just been looked up.
  if (!All_Blank(Name_Pieces[0] + 1, 255) && !All_Blank(Name_Pieces[1], 256) && lookUp(Name_Pieces[0]))
    return result();
  if (!All_Blank(Name_Pieces[1] + 1, 255) && lookUp(Name_Pieces[1])) return result();

  // The first three middle names, split at single blanks.
  std::memset(Name_Pieces, ' ', sizeof Name_Pieces);
  {
    const Byte* middle = person.Result_Middle;
    int piece = 0, at = 0;
    // Every blank closes a piece, so two blanks in a row use up one of the three: "LEE  ANN" gives
    // LEE, an empty piece and ANN. Empty pieces and initials are skipped in the lookups.
    for (int i = 0; i < 256 && piece < 3; ++i) {
      if (middle[i] == ' ') {
        ++piece;
        at = 0;
      } else {
        Name_Pieces[piece][at++] = middle[i];
      }
    }
  }
  for (int k = 0; k < 3; ++k)
    if (!All_Blank(Name_Pieces[k] + 1, 255) && lookUp(Name_Pieces[k])) return result();

  // Reached only when no lookup decided. A name that gave N has already ended the method, so the
  // title does not replace it.
  if (Married_Title == 'Y') Gender_Work = 'F';
  result();
}

// ---------------------------------------------------------------------------------------------
// Quality

void Engine::Grade_Name_Quality() {
  for (Name_Result* person : {&Name_Result_1, &Name_Result_2}) {
    Name_Result& p = *person;
    if (Is_Code(p.Result_Gender, 256, 'C')) continue;
    // A missing first name, or a last name of fewer than two characters, is enough for L, and the
    // other tests are skipped.
    if (All_Blank(p.Result_First, 256) || All_Blank(p.Result_Last + 1, 255)) {
      Set_Code(p.Result_Quality, 256, 'L');
      continue;
    }
    // A first name that is only an initial gives M, but a low grade set earlier is kept.
    if (All_Blank(p.Result_First + 1, 255) && p.Result_Quality[0] != 'L') Set_Code(p.Result_Quality, 256, 'M');
    // The three parts lose their letters, double quotes, hyphens, blanks, backquotes and
    // apostrophes; anything left makes the quality low (the blank padding passes anyway).
    bool other = false;
    for (const Byte* part : {p.Result_First, p.Result_Middle, p.Result_Last}) {
      std::size_t n = Trimmed_Length(part, 256);
      for (std::size_t i = 0; i < n && !other; ++i) {
        Byte c = part[i];
        // O'BRIEN-SMITH passes, while a digit or a period, as in SMITH3 or "ST.", counts as other
        // and lowers even an M to L.
        other = !(Is_Case_Letter(c) || c == '"' || c == '-' || c == ' ' || c == '`' || c == '\'');
      }
    }
    if (other) Set_Code(p.Result_Quality, 256, 'L');
  }
}

// ---------------------------------------------------------------------------------------------
// Nicknames

void Engine::Find_Nicknames(Name_Result& person) {
  std::memcpy(Lookup_Name, person.Result_First, 15);
  To_Upper(Lookup_Name, 15);
  if (Nickname_Count == 0) return;
  // Needs Nickname_Table in ascending name order, which comes from the gender file. If a name has
  // several rows, the search may stop at any of them, and that row's group is used.
  int low = 0, high = Nickname_Count - 1, found = -1;
  while (low <= high) {
    int mid = (low + high) / 2;
    int c = std::memcmp(Nickname_Table[mid].Name, Lookup_Name, 15);
    if (c > 0) high = mid - 1;
    else if (c < 0) low = mid + 1;
    else {
      found = mid;
      break;
    }
  }
  if (found < 0) return;
  Byte group[4];
  std::memcpy(group, Nickname_Table[found].Group, 4);
  int e = 0;
  // Members of a group may lie anywhere in the table, so all rows are scanned in file order until
  // the entries are full. The name that was looked up is listed too.
  for (int row = 0; row < Nickname_Count && e < kNicknameEntries; ++row) {
    const NicknameEntry& k = Nickname_Table[row];
    if (std::memcmp(k.Group, group, 4) != 0) continue;
    // An entry is 15 bytes of name and one gender letter: entry 2 starts at offset 32 and has its
    // letter at offset 47.
    Byte* entry = person.Result_Nicknames + 16 * e;
    std::memcpy(entry, k.Name, 15);
    entry[15] = k.Code;
    ++e;
  }
}

// ---------------------------------------------------------------------------------------------
// Case and the full name

void Engine::Make_Mixed_Case() {
  // The caller puts the text into Case_Work and takes it back from there. Everything is lowered
  // first, and the steps below only raise letters.
  Byte* w = Case_Work;
  To_Lower(w, Trimmed_Length(w, 256));
  auto alnum = [](Byte c) { return Is_Letter(c) || Is_Digit(c); };
  int p = 1;
  for (;;) {
    while (p <= 256 && !alnum(w[p - 1])) ++p;
    if (p > 256) break;
    // An ampersand continues a word but cannot start one, so "at&t" is looked up as one word.
    int q = p;
    while (q <= 256 && (alnum(w[q - 1]) || w[q - 1] == '&')) ++q;
    int n = q - p;
    Byte* word = w + p - 1;
    Byte word32[32];
    // Cutting to 32 cannot cause a false match, since all the keys are far shorter.
    Move(word32, 32, word, static_cast<std::size_t>(n < 32 ? n : 32));
    int row = Find_Abbreviation(word32);
    bool anyNonLetter = false;
    for (int i = 0; i < n; ++i)
      if (!Is_Letter(word[i])) anyNonLetter = true;
    // The order of these tests matters: listed words come first, and ordinals must precede the
    // test for non-letters, which would turn "21st" into "21ST".
    if (row >= 0) {
      const Abbreviation& a = kAbbreviations[row];
      for (int i = 0; i < n; ++i) word[i] = a.output ? static_cast<Byte>(a.output[i]) : kToUpper[word[i]];
    } else if (n == 1 && p > 1 && Is_Letter(word[0]) && w[p - 2] == '\'') {
      // a single letter after an apostrophe stays small
    } else if (n >= 3 && n <= 5 && [&] {
                 // One to three digits must come before the ending. "th" may follow any digit, but
                 // "st", "nd" and "rd" need 1, 2 and 3: "22nd" stays small, "1000th" is too long
                 // and becomes "1000TH".
                 for (int i = 0; i < n - 2; ++i)
                   if (!Is_Digit(word[i])) return false;
                 Byte d = word[n - 3], a = word[n - 2], b = word[n - 1];
                 return (a == 't' && b == 'h') || (a == 's' && b == 't' && d == '1') ||
                        (a == 'n' && b == 'd' && d == '2') || (a == 'r' && b == 'd' && d == '3');
               }()) {
      // an ordinal number stays small
    } else if (anyNonLetter) {
      // Words with a digit or an ampersand become capitals, such as "3m" to "3M".
      To_Upper(word, static_cast<std::size_t>(n));
    } else if (n >= 4 && word[0] == 'm' && word[1] == 'c') {
      // "mcdonald" becomes "McDonald"; with fewer than four letters only the first is raised.
      word[0] = kToUpper[word[0]];
      word[2] = kToUpper[word[2]];
    } else {
      word[0] = kToUpper[word[0]];
    }
    p = q;
  }
  // Raises the start of the text even where a listed word stayed small: "the" becomes "The".
  w[0] = kToUpper[w[0]];
}

// A mode other than U, L or M leaves the name fields as they are; the nicknames are still changed.
void Engine::Apply_Output_Case() {
  const Byte mode = Record->Output_Case[0];
  for (Name_Result* person : {&Name_Result_1, &Name_Result_2}) {
    Name_Result& p = *person;
    Byte* seven[] = {p.Result_Prefix, p.Result_First, p.Result_Middle, p.Result_Last,
                     p.Result_Suffix, p.Result_Name_Out, p.Result_Company};
    if (mode == 'U') {
      for (Byte* f : seven) To_Upper(f, Trimmed_Length(f, 256));
    } else if (mode == 'L') {
      for (Byte* f : seven) To_Lower(f, Trimmed_Length(f, 256));
    } else if (mode == 'M') {
      // Prefix and suffix are left out here, so they keep their case in mixed mode.
      for (Byte* f : {p.Result_First, p.Result_Middle, p.Result_Last, p.Result_Name_Out, p.Result_Company}) {
        std::memcpy(Case_Work, f, 256);
        Make_Mixed_Case();
        std::memcpy(f, Case_Work, 256);
      }
    }
    // Nicknames in mixed case whatever the mode: each entry's 16 characters as one text, so a
    // name that fills its 15 positions runs into its gender letter.
    for (int i = 0; i < kNicknameEntries; ++i) {
      Byte* entry = p.Result_Nicknames + 16 * i;
      // Entries are filled from the front without gaps, so the first blank one ends the list.
      if (All_Blank(entry, 16)) break;
      Move(Case_Work, 256, entry, 16);
      Make_Mixed_Case();
      std::memcpy(entry, Case_Work, 16);
    }
  }
}

// Joins the non-empty parts with one blank between them. The gaps are skipped, not written, so
// Result_Name_Out must be blank beforehand. MR and JOHN fill positions 1 to 2 and 4 to 7, and the
// next part starts at 9.
void Engine::Build_Name_Out() {
  for (Name_Result* person : {&Name_Result_1, &Name_Result_2}) {
    Name_Result& p = *person;
    if (Is_Code(p.Result_Gender, 256, 'C')) continue;
    int pointer = 1;
    const Byte* parts[] = {p.Result_Prefix, p.Result_First, p.Result_Middle, p.Result_Last, p.Result_Suffix};
    for (int i = 0; i < 5; ++i) {
      const Byte* part = parts[i];
      if (Trimmed_Length(part, 256) == 0) continue;
      if (pointer > 256) break;
      // A part ends at its first run of five blanks, so shorter gaps inside it are kept. If fewer
      // than five blanks trail the text, n is the full width and the limit below cuts it.
      std::size_t n = Text_Up_To_Blanks(part, 256, 5);
      std::size_t room = static_cast<std::size_t>(257 - pointer);
      if (n > room) n = room;
      std::memcpy(p.Result_Name_Out + pointer - 1, part, n);
      pointer += static_cast<int>(n);
      if (i != 4) pointer += 1;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Transfer

void Engine::Transfer_Results() {
  ParseRecord* r = Record;
  // Clears both persons' blocks first, so fields not copied below reach the caller blank and not
  // with old data.
  Blank(reinterpret_cast<Byte*>(r) + kOutputBlockOffset, 2 * kOutputBlockSize);
  for (int i = 0; i < 2; ++i) {
    const Name_Result& p = i == 0 ? Name_Result_1 : Name_Result_2;
    // The second person's fields lie one output block after the first person's.
    Byte* base = reinterpret_cast<Byte*>(r) + i * kOutputBlockSize;
    // Takes the offset of a first-person field and shifts it by the block, so both blocks must
    // have the same layout.
    auto field = [&](std::size_t offset) { return base + offset; };
    *field(offsetof(ParseRecord, Gender)) = p.Result_Gender[0];
    *field(offsetof(ParseRecord, Name_Quality)) = p.Result_Quality[0];
    // Copied for companies and persons alike. Work fields are 256 bytes wide and record fields
    // 128, so longer text is cut.
    std::memcpy(field(offsetof(ParseRecord, Name_Filtered_Data)), p.Result_Filtered_Data, 128);
    // Name_Style can force only the first result to be a company; the second needs the code C.
    bool company = Is_Code(p.Result_Gender, 256, 'C') || (i == 0 && Is(r->Name_Style, 15, "COMPANY"));
    Byte g = p.Result_Gender[0];
    if (company) {
      std::memcpy(field(offsetof(ParseRecord, Company)), p.Result_Company, 128);
    } else if ((g == 'M' || g == 'F' || g == 'N' || g == 'U') && All_Blank(p.Result_Gender + 1, 255)) {
      std::memcpy(field(offsetof(ParseRecord, Name_Out)), p.Result_Name_Out, 128);
      std::memcpy(field(offsetof(ParseRecord, Prefix)), p.Result_Prefix, 128);
      std::memcpy(field(offsetof(ParseRecord, First)), p.Result_First, 128);
      std::memcpy(field(offsetof(ParseRecord, Middle)), p.Result_Middle, 128);
      std::memcpy(field(offsetof(ParseRecord, Last)), p.Result_Last, 128);
      std::memcpy(field(offsetof(ParseRecord, Suffix)), p.Result_Suffix, 128);
      std::memcpy(field(offsetof(ParseRecord, Nicknames)), p.Result_Nicknames, 1024);
    }
  }
}

}  // namespace nomivex::engine
