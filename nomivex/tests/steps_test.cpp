// The engine's shared steps on its own fields: keyword scan, company words, word split,
// gender, mixed case, output case and transfer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Fields.h"
#include "fixture.h"

namespace nomivex {
namespace {

using engine::Engine;
using test::Put;
using test::Text;

class Steps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { engine_ = test::LoadedEngine().release(); }
  static void TearDownTestSuite() {
    delete engine_;
    engine_ = nullptr;
  }
  // The name in both working copies as the main line puts it there, and the scan run.
  Engine& Scan(std::string_view name, std::string_view style = "FML", bool company = true) {
    record_ = test::NewRecord(name, style);
    record_.Company_Check[0] = company ? 'Y' : 'N';
    Engine& e = *engine_;
    e.Record = &record_;
    std::memset(&e.Name_Result_1, ' ', sizeof e.Name_Result_1);
    std::memset(&e.Name_Result_2, ' ', sizeof e.Name_Result_2);
    engine::Move(e.Work_Name_Given, 256, record_.Name_In, 128);
    engine::Move(e.Work_Name_Upper, 256, record_.Name_In, 128);
    engine::To_Upper(e.Work_Name_Upper, 256);
    e.Keyword_Scan();
    return e;
  }
  // The words of the first segment of a name (with no keywords).
  std::vector<std::string> Split(std::string_view name) {
    Engine& e = *engine_;
    Put(e.Work_Name_Given, 256, name);
    Put(e.Work_Name_Upper, 256, name);
    engine::To_Upper(e.Work_Name_Upper, 256);
    e.Word_Scan_Position = 1;
    e.Split_Words();
    std::vector<std::string> words;
    for (int i = 0; i < e.Word_Count; ++i) {
      std::string w = Text(e.Word_Table[i], 256);
      EXPECT_EQ(static_cast<int>(w.size()), e.Word_Length[i]) << w;
      std::string marks;
      if (e.Word_Comma[i] == ',') marks += ",";
      if (e.Word_Particle[i] == 'Y') marks += "P";
      if (e.Word_Surname[i] == 'Y') marks += "S";
      words.push_back(marks.empty() ? w : w + "/" + marks);
    }
    return words;
  }
  static Engine* engine_;
  ParseRecord record_;
};
Engine* Steps::engine_ = nullptr;

using Words = std::vector<std::string>;

TEST_F(Steps, KeywordScanCutsTitlesSuffixesAndConnectors) {
  Engine& e = Scan("Dr John Smith");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Prefix, 256), "Dr.");
  EXPECT_EQ(Text(e.Work_Name_Upper, 256), "   JOHN SMITH");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Company, 256), "Dr John Smith");

  e = Scan("   Dr.   Rev  John   Smith III");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Prefix, 256), "Dr. Rev");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Suffix, 256), "III");
  EXPECT_EQ(Text(e.Compact_Name, 256), "Dr. Rev John Smith III");

  e = Scan("DREW SMITH");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Prefix, 256), "");
  e = Scan("DR.SMITH");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Prefix, 256), "Dr.");
  EXPECT_EQ(Text(e.Work_Name_Upper, 256), "   SMITH");

  e = Scan("Estate of John Smith");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Filtered_Data, 256), "Estate of");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Company, 256), "John Smith");

  e = Scan("John and Mary Smith");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(e.Work_Name_Upper), 16), "JOHN \t   MARY SM");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Company, 256), "John");
  EXPECT_EQ(Text(e.Name_Result_2.Result_Company, 256), "Mary Smith");
  EXPECT_EQ(e.Second_Person, 'Y');

  e = Scan("JOHN&MARY");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Company, 256), "JOHN");
  EXPECT_EQ(Text(e.Name_Result_2.Result_Company, 256), "MARY");

  e = Scan("A AND B AND C");
  EXPECT_EQ(Text(e.Work_Name_Upper, 256), "A \t   B \t   C");
  EXPECT_EQ(Text(e.Name_Result_2.Result_Company, 256), "B");

  e = Scan("& Mary");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Company, 256), "");
  EXPECT_EQ(Text(e.Name_Result_2.Result_Company, 256), "Mary");

  // Under FML the filtered words of a second person are cut out but not kept.
  e = Scan("John & Estate Mary");
  EXPECT_EQ(Text(e.Name_Result_2.Result_Filtered_Data, 256), "");
  e = Scan("John & Estate Mary", "FML&FML");
  EXPECT_EQ(Text(e.Name_Result_2.Result_Filtered_Data, 256), "Estate");
}

// Which keywords the scan takes depends on the style; the second person's prefixes start at
// the beginning of its own field.
TEST_F(Steps, KeywordScanByStyle) {
  Engine& e = Scan("Dr Rev John & Mrs Ann");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Prefix, 256), "Dr. Rev");
  EXPECT_EQ(Text(e.Name_Result_2.Result_Prefix, 256), "Mrs");

  // COMPANY: no prefixes, suffixes or connectors; filter words still go; company words are
  // looked up whatever the company check says.
  e = Scan("Estate Dr Smith & Jones Jr Corp", "COMPANY", false);
  EXPECT_EQ(Text(e.Name_Result_1.Result_Prefix, 256), "");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Suffix, 256), "");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Filtered_Data, 256), "Estate");
  EXPECT_EQ(e.Second_Person, 'N');
  EXPECT_EQ(Text(e.Name_Result_1.Result_Company, 256), "Dr Smith & Jones Jr Corp");
  EXPECT_EQ(e.Name_Result_1.Result_Gender[0], 'C');

  // SPLIT: no prefixes, suffixes or gender overrides; filter words and connectors work.
  e = Scan("Estate Dr Smith Foundation and Ann Jr", "SPLIT");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Prefix, 256), "");
  EXPECT_EQ(Text(e.Name_Result_2.Result_Suffix, 256), "");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Filtered_Data, 256), "Estate");
  EXPECT_EQ(e.Second_Person, 'Y');
  EXPECT_EQ(e.Name_Result_1.Result_Gender[0], 'U');
  EXPECT_EQ(Text(e.Name_Result_2.Result_Company, 256), "Ann Jr");
}

TEST_F(Steps, CompanyWordsMarkThePerson) {
  Engine& e = Scan("First National Bank");
  EXPECT_EQ(e.Name_Result_1.Result_Gender[0], 'C');
  e = Scan("First Church");
  EXPECT_EQ(e.Name_Result_1.Result_Gender[0], 'T');
  e = Scan("John Ince");
  EXPECT_EQ(e.Name_Result_1.Result_Gender[0], 'U');
  e = Scan("Smith Inc.");
  EXPECT_EQ(e.Name_Result_1.Result_Gender[0], 'C');
  e = Scan("John Smith & Ann Corp");
  EXPECT_EQ(e.Name_Result_1.Result_Gender[0], 'U');
  EXPECT_EQ(e.Name_Result_2.Result_Gender[0], 'C');
  e = Scan("Smith Foundation");  // a gender override of the code C
  EXPECT_EQ(e.Name_Result_1.Result_Gender[0], 'C');
  // An override of another code is left to the gender step: the word stays, the mark is none.
  e = Scan("Pat Smith");
  EXPECT_EQ(e.Name_Result_1.Result_Gender[0], 'U');
  EXPECT_EQ(Text(e.Work_Name_Upper, 256), "PAT SMITH");
  // A blank name: both persons unmarked, nothing else filled.
  e = Scan("");
  EXPECT_EQ(Text(e.Work_Name_Upper, 256), "");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Gender, 256) + "|" + Text(e.Name_Result_2.Result_Gender, 256), "U|U");
  EXPECT_EQ(Text(e.Name_Result_1.Result_Company, 256) + Text(e.Name_Result_1.Result_Prefix, 256) +
                Text(e.Name_Result_2.Result_Company, 256),
            "");
  e = Scan("First National Bank", "FML", false);
  EXPECT_EQ(e.Name_Result_1.Result_Gender[0], 'U');
  e = Scan("First National Bank", "SPLIT");
  EXPECT_EQ(e.Name_Result_1.Result_Gender[0], 'U');
}

TEST_F(Steps, ACompanyWordAtTheIndexedEntryIsFound) {
  // 999 words, then FIRST NATIONAL as the 1,000th (the first index slot), then more.
  Engine e;
  auto add = [&](const std::string& word, char code) {
    engine::CompanyWordEntry& w = e.Company_Word_Table[e.Company_Word_Count++];
    Put(w.Word, 20, word);
    w.Length = static_cast<int>(word.size());
    w.Code = static_cast<Byte>(code);
  };
  for (int i = 0; i < 998; ++i) add("A" + std::to_string(1000 + i), 'C');
  add("FIRST", 'T');
  add("FIRST NATIONAL", 'C');
  std::memcpy(e.Company_Word_Index[0], e.Company_Word_Table[999].Word, 20);
  for (int i = 0; i < 500; ++i) add("G" + std::to_string(1000 + i), 'C');
  ParseRecord r = test::NewRecord("", "FML");
  e.Record = &r;
  Put(e.Work_Name_Upper, 256, "FIRST NATIONAL BANK");
  e.Gender_Work = 'U';
  EXPECT_EQ(e.Find_Company_Word(1), 14);
  EXPECT_EQ(e.Gender_Work, 'C');
  Put(e.Work_Name_Upper, 256, "FIRST CHURCH");
  e.Gender_Work = 'U';
  EXPECT_EQ(e.Find_Company_Word(1), 0);
  EXPECT_EQ(e.Gender_Work, 'T');
  Put(e.Work_Name_Upper, 256, "G1499 LTD");
  EXPECT_EQ(e.Find_Company_Word(1), 5);
  Put(e.Work_Name_Upper, 256, "A1000");
  EXPECT_EQ(e.Find_Company_Word(1), 5);
}

// The list is walked in its stored order and the walk ends at the first name that sorts after
// the text: a name stored behind such a name is never found.
TEST_F(Steps, TheCompanyWordSearchEndsAtTheFirstNameAfterTheText) {
  Engine e;
  ParseRecord r = test::NewRecord("", "FML");
  e.Record = &r;
  for (const char* word : {"BANK", "ZENITH", "ACME", "CORP"}) {
    engine::CompanyWordEntry& w = e.Company_Word_Table[e.Company_Word_Count++];
    Put(w.Word, 20, word);
    w.Length = static_cast<int>(std::strlen(word));
    w.Code = 'C';
  }
  const std::pair<const char*, int> cases[] = {{"BANK OF ARC", 4}, {"CORP", 0}, {"ACME", 0}};
  for (const auto& [text, length] : cases) {
    Put(e.Work_Name_Upper, 256, text);
    e.Gender_Work = 'U';
    EXPECT_EQ(e.Find_Company_Word(1), length) << text;
    EXPECT_EQ(e.Gender_Work, length ? 'C' : 'U') << text;
  }
}

// A company word is a name of the list of the code "C" or "T": a record of another code, or one
// whose name is blank, matches no text (a blank name would begin every text).
TEST_F(Steps, CompanyWordsOfABlankNameOrAnotherCodeMatchNothing) {
  Engine e;
  ParseRecord r = test::NewRecord("", "FML");
  e.Record = &r;
  Put(e.Work_Name_Upper, 256, "ACME INC");
  EXPECT_EQ(e.Find_Company_Word(1), 0) << "an empty list";
  for (auto [word, code] : {std::pair{"", 'C'}, {"ACME", 'X'}, {"INC", 'C'}}) {
    engine::CompanyWordEntry& w = e.Company_Word_Table[e.Company_Word_Count++];
    Put(w.Word, 20, word);
    w.Length = static_cast<int>(std::strlen(word));
    w.Code = static_cast<Byte>(code);
  }
  e.Gender_Work = 'U';
  EXPECT_EQ(e.Find_Company_Word(1), 0);
  EXPECT_EQ(e.Gender_Work, 'U');
  EXPECT_EQ(e.Find_Company_Word(6), 3);
  EXPECT_EQ(e.Gender_Work, 'C');
}

TEST_F(Steps, WordSplit) {
  struct Row {
    const char* name;
    Words words;
  };
  const Row rows[] = {
      {"John Smith", {"John", "Smith"}},
      {"Smith, John", {"Smith/,", "John"}},
      {"Robert \"Bob\" Jones", {"Robert", "\"Bob\"", "Jones"}},
      {"\" Bob \" Jones", {"\"Bob\"", "Jones"}},
      {"\"  Bob  \" Jones", {"\" Bob \"", "Jones"}},
      {"\"\" Smith", {"Smith"}},
      {"Robert \"Bob Jones", {"Robert", "Bob", "Jones"}},
      {"Ludwig van Beethoven", {"Ludwig", "van Beethoven/PS"}},
      {"De J Smith", {"De", "J", "Smith"}},
      {"Mary-Ann Smith", {"Mary-Ann/S", "Smith"}},
      {"O'Brien MCDONALD McDonald", {"O'Brien/S", "MCDONALD/S", "McDonald"}},
      {"D'Arcy D'A", {"D'Arcy/S", "D'A"}},
      {"'Bob'", {"Bob"}},
      {"3rd 1234", {"3rd", "1234"}},
      {"Smith-- Jones", {"Smith-/S", "Jones"}},
      {"van der Berg", {"van der Berg/PS"}},
      {"Maria De La Cruz", {"Maria", "De La Cruz/PS"}},
      {"Jean-de Florette", {"Jean-de Florette/PS"}},
      {"John \"Robert\" van Berg", {"John", "\"Robert\"", "van Berg/PS"}},
      {"A B C D E F G H I J K L M N O P Q R", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P"}},
  };
  for (const Row& row : rows) EXPECT_EQ(Split(row.name), row.words) << row.name;
}

TEST_F(Steps, WordSplitReadsOneSegmentAtATime) {
  Engine& e = *engine_;
  std::string name = "a b c d e f g h i j k l m n o p q r \t Mary Jones";
  Put(e.Work_Name_Given, 256, name);
  Put(e.Work_Name_Upper, 256, name);
  e.Word_Scan_Position = 1;
  e.Split_Words();
  EXPECT_EQ(e.Word_Count, 16);
  e.Split_Words();
  ASSERT_EQ(e.Word_Count, 2);
  EXPECT_EQ(Text(e.Word_Table[0], 256), "Mary");
  // A segment of a TAB alone: no words, and the position behind the TAB.
  Put(e.Work_Name_Upper, 256, "\t John");
  e.Word_Scan_Position = 1;
  e.Split_Words();
  EXPECT_EQ(e.Word_Count, 0);
  EXPECT_EQ(e.Word_Scan_Position, 2);
  // Next_Segment: past the TAB at 10 and two blanks.
  Put(e.Work_Name_Upper, 256, "ABC DEF G\t  HIJ");
  e.Word_Scan_Position = 1;
  e.Next_Segment();
  EXPECT_EQ(e.Word_Scan_Position, 13);
}

TEST(Gender, DeterminedBySuffixTitleAndNames) {
  struct Row {
    const char* name;
    char gender;
    test::Options options = {};
  };
  const Row rows[] = {
      {"Mary Smith Jr", 'M'},        // the suffix wins over the first name
      {"Mr Mary Smith", 'M'},        // the title wins over the first name
      {"Ms John Smith", 'F'},
      {"Mrs John Smith", 'M'},       // a married title only decides when no name does
      {"Mrs Jean Smith", 'N'},       // JEAN is below the confidence asked
      {"Mrs Xyz Smith", 'F'},
      {"Miss Xyz Smith", 'F'},
      {"Mr. Xyz Smith", 'M'},
      {"J Ann Smith", 'F'},          // an initial is never looked up; the middle name decides
      {"Mary-Jane Smith", 'F'},
      {"Xyz-Paul Smith", 'M'},
      {"Xyz Abc Def Ghi Ann Smith", 'U'},  // only three middle names are looked up
      {"Xyz Abc Def Ann Smith", 'F'},
      {"Kim Smith", 'U'},            // an override of the code U
      {"Pat Smith", 'M'},            // an override of the code M
      {"Xyz Smith", 'U'},
      {"Bob Jones", 'M'},
      {"Bobby Jones", 'M'},
      {"Jean Smith", 'F', {.company = false}},
  };
  for (const Row& row : rows) {
    ParseRecord r = test::NewRecord(row.name, "FML");
    if (std::string(row.name) == "Jean Smith") std::memcpy(r.Gender_Confidence, "060", 3);
    NOMIVEXCORE(&r);
    EXPECT_EQ(r.Gender[0], row.gender) << row.name;
  }
  ParseRecord senora = test::NewRecord(test::Latin1("Señora Xyz Smith"), "FML");
  NOMIVEXCORE(&senora);
  EXPECT_EQ(senora.Gender[0], 'F');
}

// The gender step on parts placed directly: a list word matches only the whole field, and a
// lookup that decides nothing leaves the search going on.
TEST_F(Steps, GenderFromThePartsOfOnePerson) {
  struct Row {
    const char* prefix;
    const char* first;
    const char* middle;
    const char* suffix;
    char start;
    char gender;
  };
  const Row rows[] = {
      {"Mr.", "Xyz", "", "", 'U', 'U'},       // a title with a full stop is no list word
      {"Mr Mrs", "Xyz", "", "", 'U', 'U'},    // nor are two titles
      {"mrs", "Xyz", "", "", 'U', 'F'},
      {"", "Paul", "", "jr.", 'U', 'M'},
      {"Ms", "Paul", "", "Sr", 'U', 'M'},     // the suffix before the title
      {"Mrs", "Kim", "", "", 'U', 'F'},       // the override U decides nothing
      {"", "Kim", "Ann", "", 'U', 'F'},
      {"", "-Ann", "", "", 'U', 'F'},
      {"", "Xyz", "Abc Def Ghi Ann", "", 'U', 'U'},
      {"", "Xyz", "Abc Def  Ann", "", 'U', 'U'},  // two blanks make an empty third piece
      {"Mr", "Xyz", "", "", 'T', 'C'},        // a possible company skips suffix and title
      {"Mr", "Xyz", "", "", 'C', 'M'},
      {"", "Xyz", "", "", 'C', 'C'},
  };
  Engine& e = Scan("");
  for (const Row& row : rows) {
    engine::Name_Result& p = e.Name_Result_1;
    std::memset(&p, ' ', sizeof p);
    Put(p.Result_Prefix, 256, row.prefix);
    Put(p.Result_First, 256, row.first);
    Put(p.Result_Middle, 256, row.middle);
    Put(p.Result_Suffix, 256, row.suffix);
    Put(p.Result_Last, 256, "Smith");
    p.Result_Gender[0] = static_cast<Byte>(row.start);
    e.Determine_Gender(p);
    EXPECT_EQ(Text(p.Result_Gender, 256), std::string(1, row.gender)) << row.prefix << "|" << row.first << "|" << row.middle;
    EXPECT_EQ(Text(p.Result_Last, 256), row.gender == 'C' && row.start == 'T' ? "" : "Smith") << row.first;
  }
}

TEST_F(Steps, NameQualityOfBothPersons) {
  struct Row {
    const char* first;
    const char* middle;
    const char* last;
    char gender;
    char quality;
  };
  const Row rows[] = {
      {"John", "", "Smith", 'M', 'H'},
      {"J", "", "Smith", 'M', 'M'},
      {"John", "", "S", 'M', 'L'},
      {"", "", "Smith", 'M', 'L'},
      {"Sean", "", "O'Brien-Smith", 'M', 'H'},
      {"Jean", "", "D`Arcy", 'F', 'H'},
      {"John", "", "Smith2", 'M', 'L'},
      {"J.", "", "Smith", 'M', 'L'},
      {"J", "Q.", "Smith", 'M', 'L'},
      {"\xC9lise", "\xDF", "Smith", 'F', 'L'},  // the sharp s counts as another character here
      {"", "", "", 'C', 'H'},                    // a company keeps its quality
  };
  Engine& e = Scan("");
  for (const Row& row : rows) {
    for (engine::Name_Result* p : {&e.Name_Result_1, &e.Name_Result_2}) {
      std::memset(p, ' ', sizeof *p);
      Put(p->Result_First, 256, row.first);
      Put(p->Result_Middle, 256, row.middle);
      Put(p->Result_Last, 256, row.last);
      p->Result_Gender[0] = static_cast<Byte>(row.gender);
      p->Result_Quality[0] = 'H';
    }
    e.Grade_Name_Quality();
    EXPECT_EQ(Text(e.Name_Result_1.Result_Quality, 256), std::string(1, row.quality)) << row.first << " " << row.last;
    EXPECT_EQ(Text(e.Name_Result_2.Result_Quality, 256), std::string(1, row.quality)) << row.first << " " << row.last;
  }
}

// A last name that begins with one of the five first-name particles gives the particle to the
// first name; the second person's particle counts only in capitals.
TEST_F(Steps, AParticleOfTheLastNameBecomesTheFirstName) {
  using Case = Engine::Particle_Case;
  struct Row {
    const char* last;
    Case match;
    const char* first;
    const char* rest;
  };
  const Row rows[] = {
      {"Van Kessel", Case::Any, "Van", "Kessel"},
      {"van kessel", Case::Any, "van", "kessel"},
      {"LO CASCIO", Case::Any, "LO", "CASCIO"},
      {"LO CASCIO", Case::As_Written, "LO", "CASCIO"},
      {"Lo Cascio", Case::As_Written, "", "Lo Cascio"},
      {"Van Kessel", Case::As_Written, "", "Van Kessel"},
      {"VAN KESSEL", Case::As_Written, "VAN", "KESSEL"},
      {"Mac Alder Hart", Case::Any, "Mac", "Alder Hart"},
      {"Van", Case::Any, "", "Van"},
      {"Vanessa", Case::Any, "", "Vanessa"},
      {"Lowe", Case::Any, "", "Lowe"},
      {"Delgado", Case::Any, "", "Delgado"},
      {"Vonn", Case::Any, "", "Vonn"},
  };
  Engine& e = Scan("");
  for (const Row& row : rows) {
    std::memset(&e.Name_Result_1, ' ', sizeof e.Name_Result_1);
    Put(e.Name_Result_1.Result_Last, 256, row.last);
    e.Particle_As_First_Name(e.Name_Result_1, row.match);
    EXPECT_EQ(Text(e.Name_Result_1.Result_First, 256), row.first) << row.last;
    EXPECT_EQ(Text(e.Name_Result_1.Result_Last, 256), row.rest) << row.last;
  }
}

// A lone joined word that begins with a particle used as a first name is taken apart again.
TEST_F(Steps, AJoinedParticleWordIsTakenApart) {
  struct Row {
    const char* word;
    const char* first;
    const char* second;
    const char* marks;  // joined and surname mark of word 1
  };
  const Row rows[] = {
      {"Van Kessel", "Van", "Kessel", "NN"},
      {"van kessel", "van", "kessel", "NN"},
      {"Lo Cascio", "Lo", "Cascio", "NY"},
      {"Van Der Linde", "Van", "Der Linde", "NN"},
      {"De La Cruz", "De La Cruz", "", "YY"},
      {"Vander Meer", "Vander Meer", "", "YY"},
      {"Delos Reyes", "Delos Reyes", "", "YY"},
      {"St Clair", "St Clair", "", "YY"},
      {"Van", "Van", "", "YY"},
  };
  Engine& e = Scan("");
  for (const Row& row : rows) {
    std::memset(e.Word_Table, ' ', sizeof e.Word_Table);
    Put(e.Word_Table[0], 256, row.word);
    e.Word_Length[0] = static_cast<int>(std::strlen(row.word));
    e.Word_Length[1] = 0;
    e.Word_Count = 1;
    e.Word_Particle[0] = 'Y';
    e.Word_Surname[0] = 'Y';
    e.Split_Particle_Word();
    const bool split = *row.second != 0;
    EXPECT_EQ(e.Word_Count, split ? 2 : 1) << row.word;
    EXPECT_EQ(Text(e.Word_Table[0], 256), row.first) << row.word;
    EXPECT_EQ(Text(e.Word_Table[1], 256), row.second) << row.word;
    EXPECT_EQ(e.Word_Length[0], static_cast<int>(std::strlen(row.first))) << row.word;
    EXPECT_EQ(e.Word_Length[1], static_cast<int>(std::strlen(row.second))) << row.word;
    EXPECT_EQ(std::string({static_cast<char>(e.Word_Particle[0]), static_cast<char>(e.Word_Surname[0])}), row.marks) << row.word;
  }
}

TEST(Gender, APossibleCompanyBecomesOneWhenNoNameIsKnown) {
  test::Options company{.company = true};
  ParseRecord t = test::Parse("First Xyz", "FML", company);
  EXPECT_EQ(t.Gender[0], 'C');
  EXPECT_EQ(Text(t.Company, 128), "First Xyz");
  EXPECT_EQ(Text(t.First, 128), "");
  EXPECT_EQ(t.Name_Quality[0], 'H');
  ParseRecord person = test::Parse("Mary Trust", "FML", company);
  EXPECT_EQ(person.Gender[0], 'F');
  EXPECT_EQ(Text(person.First, 128), "Mary");
  EXPECT_EQ(Text(person.Company, 128), "");
}

TEST(Case, MixedCase) {
  struct Row {
    const char* given;
    const char* mixed;
  };
  const Row rows[] = {
      {"JOHN SMITH", "John Smith"},       {"smith-jones", "Smith-Jones"},
      {"st. john", "St. John"},           {"MCDONALD", "McDonald"},
      {"MC", "Mc"},                       {"MCA", "Mca"},
      {"O'NEIL", "O'Neil"},               {"D'ANGELO", "D'Angelo"},
      {"JOE'S", "Joe's"},                 {"JOHN OF THE CROSS", "John of the Cross"},
      {"THE SMITH TRUST", "The Smith Trust"}, {"JOHN SMITH III", "John Smith III"},
      {"JANE DOE PHD", "Jane Doe PhD"},   {"MCMXCIX", "MCMXCIX"},
      {"IBM CORP", "IBM Corp"},           {"AT&T", "AT&T"},
      {"B&B INN", "B&B Inn"},             {"SMITH & SONS", "Smith & Sons"},
      {"21ST CENTURY", "21st Century"},   {"2ND", "2nd"},
      {"4TH", "4th"},                     {"12ND", "12nd"},
      {"1000TH", "1000TH"},               {"3M", "3M"},
      {"\xC9LISE", "\xC9lise"},           {"ABCDEFGHIJKLMNOPQ", "Abcdefghijklmnopq"},
      {" and", " and"},                   {"AND SONS", "And Sons"},
  };
  auto e = std::make_unique<Engine>();
  for (const Row& row : rows) {
    Put(e->Case_Work, 256, row.given);
    e->Make_Mixed_Case();
    EXPECT_EQ(Text(e->Case_Work, 256), row.mixed) << row.given;
  }
  std::memset(e->Case_Work, ' ', 256);
  e->Make_Mixed_Case();
  EXPECT_TRUE(engine::All_Blank(e->Case_Work, 256));
}

TEST(Case, OutputCaseAndNicknames) {
  ParseRecord upper = test::Parse("dr bob smith phd", "FML", {.nicknames = true, .outputCase = 'U'});
  EXPECT_EQ(Text(upper.First, 128), "BOB");
  EXPECT_EQ(Text(upper.Prefix, 128), "DR.");
  EXPECT_EQ(Text(upper.Name_Out, 128), "DR. BOB SMITH PHD");
  // Nicknames are in mixed case whatever the case asked, their gender letter untouched.
  EXPECT_EQ(Text(upper.Nicknames, 16), "Bob            M");
  ParseRecord mixed = test::Parse("dr bob smith phd", "FML", {.outputCase = 'M'});
  EXPECT_EQ(Text(mixed.First, 128), "Bob");
  EXPECT_EQ(Text(mixed.Prefix, 128), "Dr.");
  EXPECT_EQ(Text(mixed.Suffix, 128), "PhD");
  EXPECT_EQ(Text(mixed.Name_Out, 128), "Dr. Bob Smith PhD");
  ParseRecord lower = test::Parse("Bob SMITH", "FML", {.outputCase = 'L'});
  EXPECT_EQ(Text(lower.Name_Out, 128), "bob smith");
  ParseRecord none = test::Parse("bOB SMITH", "FML", {.outputCase = 'N'});
  EXPECT_EQ(Text(none.First, 128), "bOB");
  // A nickname filling all fifteen positions keeps its gender letter.
  ParseRecord group = test::Parse("Ann Lee & John Roe", "FML&FML", {.nicknames = true});
  EXPECT_EQ(Text(group.Nicknames, 64), "Ann            FAnne           FAnnie          F");
  EXPECT_EQ(Text(group.Nicknames2, 48), "Jack           MJohn           MJohnny         M");
  ParseRecord off = test::Parse("Bob Jones", "FML", {.nicknames = false});
  EXPECT_TRUE(engine::All_Blank(off.Nicknames, 1024));
}

// Each nickname entry goes through the mixed case as one text of 16 characters: a name that
// fills its 15 positions runs into its gender letter, which then stays small.
TEST(Case, NicknameEntriesAreMixedWithTheirGenderLetter) {
  auto e = std::make_unique<Engine>();
  ParseRecord r = test::NewRecord("", "FML");
  e->Record = &r;
  std::memset(&e->Name_Result_1, ' ', sizeof e->Name_Result_1);
  std::memset(&e->Name_Result_2, ' ', sizeof e->Name_Result_2);
  std::memcpy(e->Name_Result_1.Result_Nicknames, "CHRISTOPHERJOHNMBOB            F", 32);
  // An entry behind the first blank one is not reached.
  std::memcpy(e->Name_Result_1.Result_Nicknames + 48, "JIM            M", 16);
  e->Apply_Output_Case();
  EXPECT_EQ(Text(e->Name_Result_1.Result_Nicknames, 1024),
            "ChristopherjohnmBob            F" + std::string(16, ' ') + "JIM            M");
}

// The case asked reaches the seven fields of both persons, a company's text included: upper
// and lower case through the alphabet pair (0xDF and 0xFF stay), mixed case past the prefix and
// the suffix, any other letter nothing.
TEST(Case, TheOutputCaseReachesTheSevenFieldsOfBothPersons) {
  struct Row {
    char mode;
    const char* expected;  // prefix|first|middle|last|suffix|name out|company
  };
  const Row rows[] = {
      {'U', "DR.|JOS\xC9|Q|O'NEIL|III|DR. JOS\xC9|ACME \xDF\xFF INC"},
      {'L', "dr.|jos\xE9|q|o'neil|iii|dr. jos\xE9|acme \xDF\xFF inc"},
      {'M', "dR.|Jos\xE9|Q|O'Neil|iIi|Dr. Jos\xE9|Acme \xDF\xFF Inc"},
      {'x', "dR.|jOS\xE9|q|o'nEIL|iIi|dR. jOS\xE9|aCME \xDF\xFF iNC"},
  };
  auto e = std::make_unique<Engine>();
  for (const Row& row : rows) {
    ParseRecord r = test::NewRecord("", "FML");
    r.Output_Case[0] = static_cast<Byte>(row.mode);
    e->Record = &r;
    for (engine::Name_Result* p : {&e->Name_Result_1, &e->Name_Result_2}) {
      std::memset(p, ' ', sizeof *p);
      Put(p->Result_Prefix, 256, "dR.");
      Put(p->Result_First, 256, "jOS\xE9");
      Put(p->Result_Middle, 256, "q");
      Put(p->Result_Last, 256, "o'nEIL");
      Put(p->Result_Suffix, 256, "iIi");
      Put(p->Result_Name_Out, 256, "dR. jOS\xE9");
      Put(p->Result_Company, 256, "aCME \xDF\xFF iNC");
    }
    e->Apply_Output_Case();
    for (const engine::Name_Result* p : {&e->Name_Result_1, &e->Name_Result_2}) {
      std::string got;
      for (const Byte* f : {p->Result_Prefix, p->Result_First, p->Result_Middle, p->Result_Last, p->Result_Suffix,
                            p->Result_Name_Out, p->Result_Company})
        got += (got.empty() ? "" : "|") + Text(f, 256);
      EXPECT_EQ(got, row.expected) << row.mode << (p == &e->Name_Result_1 ? " first person" : " second person");
    }
  }
}

// The full name strings the filled parts with one blank between them; a company's is not
// assembled, and what the field held behind the text stays.
TEST(NameOut, TheFilledPartsWithOneBlankBetween) {
  struct Row {
    std::array<const char*, 5> parts;  // prefix, first, middle, last, suffix
    char gender;
    const char* before;  // the full name as an earlier step left it
    const char* expected;
  };
  const Row rows[] = {
      {{"", "Anna", "", "Lind", ""}, 'U', "", "Anna Lind"},
      {{"Dr.", "Anna", "Maria K", "Van Holt", "PhD"}, 'F', "", "Dr. Anna Maria K Van Holt PhD"},
      {{"Mr", "", "", "Lind", ""}, 'M', "", "Mr Lind"},
      {{"", "Anna     Maria", "", "Lind", ""}, 'F', "", "Anna Lind"},  // a part ends at five blanks
      {{"", "Anna", "", "Lind", ""}, 'C', "Acme Inc", "Acme Inc"},
      {{"", "", "", "", ""}, 'U', "", ""},
      {{"", "", "", "", ""}, 'U', "Acme Inc", "Acme Inc"},
  };
  auto e = std::make_unique<Engine>();
  for (const Row& row : rows) {
    for (engine::Name_Result* p : {&e->Name_Result_1, &e->Name_Result_2}) {
      std::memset(p, ' ', sizeof *p);
      Byte* fields[] = {p->Result_Prefix, p->Result_First, p->Result_Middle, p->Result_Last, p->Result_Suffix};
      for (int i = 0; i < 5; ++i) Put(fields[i], 256, row.parts[i]);
      p->Result_Gender[0] = static_cast<Byte>(row.gender);
      Put(p->Result_Name_Out, 256, row.before);
    }
    e->Build_Name_Out();
    EXPECT_EQ(Text(e->Name_Result_1.Result_Name_Out, 256), row.expected) << row.parts[1] << " " << row.gender;
    EXPECT_EQ(Text(e->Name_Result_2.Result_Name_Out, 256), row.expected) << row.parts[1] << " " << row.gender;
  }
}

TEST(Transfer, ByTheGenderOfEachPerson) {
  test::Options company{.company = true};
  // A company person: its company text only.
  ParseRecord c = test::Parse("Smith Inc & Mary Jones", "FML&FML", company);
  EXPECT_EQ(Text(c.Company, 128), "Smith Inc");
  EXPECT_EQ(Text(c.First, 128), "");
  EXPECT_EQ(Text(c.Name_Out, 128), "");
  EXPECT_EQ(Text(c.First2, 128), "Mary");
  EXPECT_EQ(Text(c.Company2, 128), "");
  // A person still marked T: only its gender, quality and filtered words.
  ParseRecord t = test::Parse("Estate First Xyz", "RECURSIVE", company);
  EXPECT_EQ(t.Gender[0], 'T');
  EXPECT_EQ(Text(t.Company, 128), "");
  EXPECT_EQ(Text(t.Name_Filtered_Data, 128), "Estate");
  // No second person: blank but for its gender code.
  ParseRecord one = test::Parse("Mary Jones", "FML&FML");
  EXPECT_EQ(one.Gender2[0], 'U');
  EXPECT_TRUE(engine::All_Blank(one.Prefix2, 128 * 7));
  // A name of 128 characters is parsed whole; parts are cut at 128 in the record.
  std::string longName = "Mary " + std::string(123, 'x');
  ParseRecord full = test::Parse(longName, "FML");
  EXPECT_EQ(Text(full.Last, 128), std::string(123, 'x'));
}

// The transfer on result areas filled directly: the gender code alone decides between name
// parts and company, whatever the other fields hold; the style COMPANY overrides it for the
// first person only; the filtered words and the codes always travel.
TEST_F(Steps, TransferPicksNamePartsOrCompanyByTheGenderCode) {
  struct Row {
    const char* style;
    char gender;
    const char* expected;  // first person's First|Company|Filtered
  };
  const Row rows[] = {
      {"FML", 'C', "|Acme Inc|Estate"},      // names filled by the parse are dropped
      {"FML", 'M', "Paul||Estate"},          // a collected company text is dropped
      {"FML", 'U', "Paul||Estate"},
      {"FML", 'T', "||Estate"},              // a possible company: codes and filtered words only
      {"COMPANY", 'M', "|Acme Inc|Estate"},  // the style wins over the code
      {"COMPANY", 'T', "|Acme Inc|Estate"},
  };
  Engine& e = Scan("");
  for (const Row& row : rows) {
    Put(record_.Name_Style, 15, row.style);
    for (engine::Name_Result* p : {&e.Name_Result_1, &e.Name_Result_2}) {
      std::memset(p, ' ', sizeof *p);
      Put(p->Result_First, 256, "Paul");
      Put(p->Result_Last, 256, std::string(200, 'b'));
      Put(p->Result_Company, 256, "Acme Inc");
      Put(p->Result_Filtered_Data, 256, "Estate");
      Put(p->Result_Quality, 256, "M");
      p->Result_Gender[0] = static_cast<Byte>(row.gender);
    }
    e.Transfer_Results();
    std::string got = Text(record_.First, 128) + "|" + Text(record_.Company, 128) + "|" + Text(record_.Name_Filtered_Data, 128);
    EXPECT_EQ(got, row.expected) << row.style << " " << row.gender;
    EXPECT_EQ(record_.Gender[0], row.gender);
    EXPECT_EQ(record_.Name_Quality[0], 'M');
    if (!std::string(row.expected).starts_with("|")) EXPECT_EQ(Text(record_.Last, 128), std::string(128, 'b'));
    // The second person by its own code, never by the style.
    const bool company2 = row.gender == 'C';
    const bool parts2 = row.gender == 'M' || row.gender == 'U';
    EXPECT_EQ(Text(record_.Company2, 128), company2 ? "Acme Inc" : "") << row.style << " " << row.gender;
    EXPECT_EQ(Text(record_.First2, 128), parts2 ? "Paul" : "") << row.style << " " << row.gender;
    EXPECT_EQ(Text(record_.Name2_Filtered_Data, 128), "Estate");
    EXPECT_EQ(record_.Gender2[0], row.gender);
  }
}

}  // namespace
}  // namespace nomivex

namespace nomivex {
namespace {

// Random names of the characters the steps treat specially, over every style: nothing is
// written outside a field (the sanitizers watch), and every call gives a known code.
TEST(Robustness, RandomNamesStayInsideTheirFields) {
  const char* styles[] = {"FML", "FML&FM", "FML&FM(L)", "FML&FML", "FM(L)&FML", "FM&FML", "LFM", "LFM&FM",
                          "LFM&(L)FM", "LFM&LFM", "COMPANY", "RECURSIVE", "VARIABLE", "SPLIT"};
  const char* pieces[] = {"van ", "de la ", "\"", "\" ", ", ", "&", " and ", "-", "'", "`", "Mc", "O'",
                          "D'", "Mr. ", "Jr ", "Estate of ", "First National ", "Inc ", "Bob ", "J. ",
                          "\t", "\xFF", "\xDF", "\xE9", "1", "  ", "x", "Lo ", "Van "};
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < 20000; ++i) {
    std::string name;
    int n = static_cast<int>(next() % 40);
    for (int k = 0; k < n && name.size() < 140; ++k) name += pieces[next() % std::size(pieces)];
    test::Options options{.company = next() % 2 == 0, .nicknames = next() % 2 == 0,
                          .outputCase = "ULMN"[next() % 4]};
    ParseRecord r = test::Parse(name.substr(0, 128), styles[i % std::size(styles)], options);
    ASSERT_EQ(Text(r.Return_Code, 3), "") << name;
    ASSERT_NE(std::string("MFNUCT").find(static_cast<char>(r.Gender[0])), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace nomivex

namespace nomivex {
namespace {

TEST(CharacterTables, CaseMappingAndLetterClass) {
  using engine::Alphabetic_Class;
  using engine::kToLower;
  using engine::kToUpper;
  struct Row {
    int lower, upper;
  };
  for (const Row& r : {Row{'a', 'A'}, Row{'z', 'Z'}, Row{0xE0, 0xC0}, Row{0xE7, 0xC7}, Row{0xE9, 0xC9}, Row{0xF1, 0xD1},
                       Row{0xF7, 0xD7}, Row{0xFE, 0xDE}}) {
    EXPECT_EQ(kToUpper[r.lower], r.upper);
    EXPECT_EQ(kToLower[r.upper], r.lower);
  }
  for (int unchanged : std::initializer_list<int>{0xDF, 0xFF, '0', '-', '\'', '&', 0x80, 0xBF, ' '}) {
    EXPECT_EQ(kToUpper[unchanged], unchanged);
    EXPECT_EQ(kToLower[unchanged], unchanged);
  }
  // The pair of 57-character alphabets: each upper-cased is the other, and no byte outside them
  // changes case.
  std::array<Byte, 57> upper = engine::Lower_Alphabet, lower = engine::Upper_Alphabet;
  engine::To_Upper(upper.data(), upper.size());
  engine::To_Lower(lower.data(), lower.size());
  EXPECT_EQ(upper, engine::Upper_Alphabet);
  EXPECT_EQ(lower, engine::Lower_Alphabet);
  EXPECT_EQ(engine::Upper_Alphabet[26], 0xC0);
  EXPECT_EQ(engine::Lower_Alphabet[56], 0xFE);
  int changed = 0;
  for (int c = 0; c < 256; ++c) changed += (kToUpper[c] != c) + (kToLower[c] != c);
  EXPECT_EQ(changed, 2 * 57);
  for (int letter : std::initializer_list<int>{' ', 'A', 'z', 0xC0, 0xD7, 0xDF, 0xF7, 0xFF}) EXPECT_TRUE(Alphabetic_Class[letter]) << letter;
  for (int other : std::initializer_list<int>{'0', '9', '-', '\'', '&', '"', 0x7F, 0x80, 0xBF, '\t'}) EXPECT_FALSE(Alphabetic_Class[other]) << other;
}

}  // namespace
}  // namespace nomivex

namespace nomivex {
namespace {

// A record used for one name after another: every call starts from blank results, also one
// that the style refuses.
// The upper-case working copy changes letters through the alphabet pair only; the parts keep
// the case of the name until the output-case step, and a name filling all 128 characters is
// read whole.
TEST(MainLine, WorkingCopiesOfTheName) {
  auto e = test::LoadedEngine();
  ParseRecord r = test::NewRecord("jos\xE9 mu\xF1oz \xDF\xFF\xF7", "FML");
  e->Call(&r);
  EXPECT_EQ(Text(e->Work_Name_Upper, 256), "JOS\xC9 MU\xD1OZ \xDF\xFF\xD7");
  EXPECT_EQ(Text(e->Work_Name_Given, 256), "jos\xE9 mu\xF1oz \xDF\xFF\xF7");
  EXPECT_EQ(Text(r.First, 128), "jos\xE9");
  EXPECT_EQ(Text(r.Middle, 128), "mu\xF1oz");
  const std::string full(128, 'q');
  r = test::NewRecord(full, "FML");
  e->Call(&r);
  EXPECT_EQ(Text(e->Work_Name_Upper, 256), std::string(128, 'Q'));
  EXPECT_TRUE(engine::All_Blank(e->Work_Name_Upper + 128, 128));
  EXPECT_EQ(Text(r.First, 128), full);
}

TEST(MainLine, AReusedRecordHoldsNothingOfTheCallBefore) {
  ParseRecord r = test::Parse("Dr Bob Smith Jr & Mary Jones", "FML&FML", {.nicknames = true});
  ASSERT_EQ(Text(r.First, 128), "Bob");
  ASSERT_FALSE(engine::All_Blank(r.Nicknames, 1024));
  // A lower-case check letter asks for no nicknames.
  Put(r.Name_In, 128, "Ann");
  Put(r.Name_Style, 15, "FML");
  r.Nickname_Check[0] = 'y';
  NOMIVEXCORE(&r);
  EXPECT_EQ(Text(r.First, 128), "Ann");
  EXPECT_EQ(Text(r.Prefix, 128) + Text(r.Last, 128) + Text(r.Suffix, 128), "");
  EXPECT_EQ(Text(r.Name_Out, 128), "Ann");
  EXPECT_TRUE(engine::All_Blank(r.Nicknames, 1024));
  EXPECT_TRUE(engine::All_Blank(r.Prefix2, 128 * 7));
  EXPECT_EQ(r.Gender2[0], 'U');
  EXPECT_EQ(r.Name2_Quality[0], 'L');
  // A refused style: the code, and both output blocks blank, the one-letter codes included.
  Put(r.Name_Style, 15, "");
  NOMIVEXCORE(&r);
  EXPECT_EQ(Text(r.Return_Code, 3), "S00");
  EXPECT_TRUE(engine::All_Blank(reinterpret_cast<const Byte*>(&r) + kOutputBlockOffset, 2 * kOutputBlockSize));
}

// Only the first 15 characters of a first name are looked up for its gender.
TEST(Gender, AFirstNameIsLookedUpByItsFirst15Characters) {
  std::string ref = test::TempPath("long-name.ref");
  test::WriteFile(ref, "[GENDEROVERRIDE]\nF\tABCDEFGHIJKLMNO\n");
  struct Row {
    const char* name;
    char gender;
  };
  for (const Row& row : {Row{"Abcdefghijklmnopqr Smith", 'F'}, Row{"Abcdefghijklmno Smith", 'F'},
                         Row{"Abcdefghijklmn Smith", 'U'}}) {
    ParseRecord r = test::NewRecord(row.name, "FML");
    Put(r.Reference_File_Path, 255, ref);
    NOMIVEXCORE(&r);
    EXPECT_EQ(r.Gender[0], row.gender) << row.name;
  }

}

// Middle names fill at most the 256 positions of their field; the rest is cut off.
// The word table as the splitter would leave it holding `words`, each of its own length.
void LoadWords(Engine& e, const std::vector<std::string>& words) {
  std::memset(e.Word_Table, ' ', sizeof e.Word_Table);
  e.Word_Count = static_cast<std::int32_t>(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    Put(e.Word_Table[i], 256, words[i]);
    e.Word_Length[i] = static_cast<std::int32_t>(words[i].size());
  }
}

// The three assignments over one table of words ("" a blank entry; the stored length decides
// where a final word goes): first | middle | last.
TEST(Assignment, WordsPlacedFirstMiddleLast) {
  struct Row {
    std::vector<std::string> words;
    const char* fml;
    const char* fm;
    const char* lfm;
  };
  const Row rows[] = {
      {{"JOHN", "PAUL", "SMITH"}, "JOHN|PAUL|SMITH", "JOHN|PAUL SMITH|", "PAUL|SMITH|JOHN"},
      {{"JOHN", "SMITH"}, "JOHN||SMITH", "JOHN|SMITH|", "SMITH||JOHN"},
      {{"JOHN", "Q"}, "JOHN|Q|", "JOHN|Q|", "Q||JOHN"},
      {{"JOHN", "A", "B"}, "JOHN|A B|", "JOHN|A B|", "A|B|JOHN"},
      {{"JOHN", "A", "B", "SMITH"}, "JOHN|A B|SMITH", "JOHN|A B SMITH|", "A|B SMITH|JOHN"},
      {{"JOHN", "", "PAUL", "SMITH"}, "JOHN| PAUL|SMITH", "JOHN| PAUL SMITH|", "|PAUL SMITH|JOHN"},
      {{"JOHN", "VAN DER", "SMITH"}, "JOHN|VAN DER|SMITH", "JOHN|VAN DER SMITH|", "VAN DER|SMITH|JOHN"},
      {{"JOHN"}, "JOHN||JOHN", "JOHN||", "||JOHN"},
      {{"J"}, "J|J|", "J||", "||J"},
  };
  auto e = std::make_unique<Engine>();
  for (const Row& row : rows) {
    LoadWords(*e, row.words);
    using Split = void (Engine::*)(engine::Name_Result&);
    for (auto [split, expected] : {std::pair<Split, const char*>{&Engine::Assign_FML, row.fml},
                                   {&Engine::Assign_First_Middle, row.fm},
                                   {&Engine::Assign_LFM, row.lfm}}) {
      engine::Name_Result person;
      std::memset(&person, ' ', sizeof person);
      ((*e).*split)(person);
      EXPECT_EQ(Text(person.Result_First, 256) + "|" + Text(person.Result_Middle, 256) + "|" + Text(person.Result_Last, 256),
                expected)
          << row.words[0] << " " << row.words.size();
    }
  }
}

TEST(Assignment, MiddleNamesAreCutAt256Characters) {
  auto e = std::make_unique<Engine>();
  const std::string words[] = {"JOHN", std::string(100, 'A'), std::string(100, 'B'), std::string(100, 'C'), "SMITH"};
  e->Word_Count = 5;
  for (int i = 0; i < 5; ++i) {
    Put(e->Word_Table[i], 256, words[i]);
    e->Word_Length[i] = static_cast<std::int32_t>(words[i].size());
  }
  engine::Name_Result person;
  std::memset(&person, ' ', sizeof person);
  e->Assign_FML(person);
  EXPECT_EQ(Text(person.Result_Middle, 256), words[1] + " " + words[2] + " " + std::string(54, 'C'));
  EXPECT_EQ(Text(person.Result_Last, 256), "SMITH");
  // First and middle only: the word cut at position 256 is the last written, the later ones
  // are dropped, and the last name is left alone.
  std::memset(&person, ' ', sizeof person);
  e->Assign_First_Middle(person);
  EXPECT_EQ(Text(person.Result_First, 256), "JOHN");
  EXPECT_EQ(Text(person.Result_Middle, 256), words[1] + " " + words[2] + " " + std::string(54, 'C'));
  EXPECT_EQ(Text(person.Result_Last, 256), "");
  std::memset(&person, ' ', sizeof person);
  e->Assign_LFM(person);
  EXPECT_EQ(Text(person.Result_Last, 256), "JOHN");
  EXPECT_EQ(Text(person.Result_First, 256), words[1]);
  EXPECT_EQ(Text(person.Result_Middle, 256), words[2] + " " + words[3] + " SMITH");
}

// The middle name is written from its first position and never blanked: what lies past the
// joined words stays, the separators are skipped, not written, and a single word leaves it as
// it was.
// The final word goes by its stored length, not by its text: a stored length of 1 or 0 makes
// it one more middle initial and leaves the last name as it was, one of 2 or more makes it the
// last name; the word table itself is left unchanged.
TEST(Assignment, TheFinalWordGoesByItsStoredLength) {
  const struct {
    const char* final;
    std::int32_t stored;
    const char* middle;
    const char* last;
  } rows[] = {
      {"SMITH", 1, "PAUL SMITH", "KEPT"},
      {"SMITH", 0, "PAUL SMITH", "KEPT"},
      {"Q", 2, "PAUL", "Q"},
      {"SMITH", 5, "PAUL", "SMITH"},
  };
  auto e = std::make_unique<Engine>();
  for (const auto& row : rows) {
    LoadWords(*e, {"JOHN", "PAUL", row.final});
    e->Word_Length[2] = row.stored;
    engine::Name_Result person;
    std::memset(&person, ' ', sizeof person);
    Put(person.Result_Last, 256, "KEPT");
    e->Assign_FML(person);
    EXPECT_EQ(Text(person.Result_First, 256), "JOHN");
    EXPECT_EQ(Text(person.Result_Middle, 256), row.middle) << row.final << " " << row.stored;
    EXPECT_EQ(Text(person.Result_Last, 256), row.last) << row.final << " " << row.stored;
    EXPECT_EQ(e->Word_Count, 3);
    EXPECT_EQ(e->Word_Length[2], row.stored);
    EXPECT_EQ(Text(e->Word_Table[2], 256), row.final);
  }
}

TEST(Assignment, TheMiddleNameIsWrittenOverNotBlanked) {
  struct Row {
    std::vector<std::string> words;
    const char* middle;
  };
  const Row rows[] = {
      {{"JOHN"}, "xxxxxxxxxxxxxxxxxxxx"},
      {{"JOHN", "AL"}, "ALxxxxxxxxxxxxxxxxxx"},
      {{"JOHN", "PAUL", "GEORGE"}, "PAULxGEORGExxxxxxxxx"},
  };
  auto e = std::make_unique<Engine>();
  for (const Row& row : rows) {
    LoadWords(*e, row.words);
    engine::Name_Result person;
    std::memset(&person, ' ', sizeof person);
    Put(person.Result_Middle, 256, std::string(20, 'x'));
    Put(person.Result_Last, 256, "KEPT");
    e->Assign_First_Middle(person);
    EXPECT_EQ(Text(person.Result_First, 256), row.words[0]);
    EXPECT_EQ(Text(person.Result_Middle, 256), row.middle) << row.words.size();
    EXPECT_EQ(Text(person.Result_Last, 256), "KEPT");
  }
}

}  // namespace
}  // namespace nomivex
