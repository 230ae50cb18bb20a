// The front end Nomivex.Parse: its property rules, the binding of the engine by path, and
// names outside ISO-8859-1.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "fixture.h"
#include "nomivex/Parse.h"

namespace nomivex {
namespace {

// Each test gets a new parser with the test data paths. TearDown sets the library path again
// because one test points it at a file that does not exist, and the path is not held by the
// parser.
class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEngineLibraryPath(NOMIVEX_ENGINE_LIBRARY);
    parser = com::MakeObject<Parse>();
    parser->SetReference_File_Path(test::TestReferencePath());
    parser->SetGender_File_Path(test::TestGenderPath());
  }
  void TearDown() override { SetEngineLibraryPath(NOMIVEX_ENGINE_LIBRARY); }
  com::ComPtr<Parse> parser;
};

// Only the whole word, in either case, is recognised: "LOWER" stores 'L', but "LOWER " with its
// trailing blank, an unknown word and an empty text all store 'N' and read back as "None".
TEST_F(FrontEnd, OutputCaseIsStoredAsOneLetter) {
  struct Row {
    const char* given;
    const char* read;
    char stored;
  };
  const Row rows[] = {{"mixed", "Mixed", 'M'}, {"LOWER", "Lower", 'L'}, {"Upper", "Upper", 'U'},
                      {"Title", "None", 'N'},  {"LOWER ", "None", 'N'}, {"", "None", 'N'}};
  for (const Row& row : rows) {
    parser->SetOutput_Case(row.given);
    EXPECT_EQ(parser->Output_Case(), row.read) << row.given;
    EXPECT_EQ(parser->Record().Output_Case[0], row.stored) << row.given;
  }
}

TEST_F(FrontEnd, ChecksAreTrueOnlyForTrue) {
  struct Row {
    com::Variant given;
    bool read;
  };
  // The number -1 counts as true because that is the value of COM's VARIANT_TRUE; 1 and the text
  // "True" are taken as false instead of being converted.
  const Row rows[] = {{com::Variant(true), true}, {com::Variant(false), false},
                      {com::Variant(std::int32_t{-1}), true}, {com::Variant(std::int32_t{1}), false},
                      {com::Variant(std::string("True")), false}};
  for (const Row& row : rows) {
    parser->SetCompany_Check(row.given);
    parser->SetNickname_Check(row.given);
    EXPECT_EQ(parser->Company_Check(), row.read);
    EXPECT_EQ(parser->Nickname_Check(), row.read);
    EXPECT_EQ(parser->Record().Company_Check[0], row.read ? 'Y' : 'N');
  }
}

TEST_F(FrontEnd, TextPropertiesAreCutUpperCasedAndTrimmed) {
  parser->SetName_Style("lfm");
  // Name_Style reads back at its full width of 15, so "lfm" returns with 12 blanks after it, while
  // Name_In below comes back trimmed.
  EXPECT_EQ(parser->Name_Style(), "LFM            ");
  parser->SetName_Style("fml&fml-and-much-more");
  EXPECT_EQ(parser->Name_Style(), "FML&FML-AND-MUC");
  parser->SetVariable_Default("fml");
  EXPECT_EQ(parser->Variable_Default(), "FML");
  parser->SetName_In("   John Smith   ");
  EXPECT_EQ(parser->Name_In(), "John Smith");
  parser->SetName_In(std::string(200, 'x'));
  EXPECT_EQ(parser->Name_In().size(), 128u);
  parser->SetGender_Confidence("80");
  EXPECT_EQ(parser->Gender_Confidence(), "80");
}

// A name is stored as given: control characters stay in the record and in what Name_In reads
// back, and only blanks are trimmed from it.
TEST_F(FrontEnd, NameInKeepsControlCharacters) {
  // The explicit length of 15 is needed because the literal holds a zero byte, at which a plain C
  // string would end.
  parser->SetName_In(std::string(" \tJohn\x7F Smith\0 ", 15));
  // Only the outer blanks go: 15 characters less one at each end leave 13. The record below still
  // has the leading blank, which puts the tab at index 1 and the zero byte at 13.
  EXPECT_EQ(parser->Name_In(), std::string("\tJohn\x7F Smith\0", 13));
  const ParseRecord& r = parser->Record();
  EXPECT_EQ(r.Name_In[1], '\t');
  EXPECT_EQ(r.Name_In[6], 0x7F);
  EXPECT_EQ(r.Name_In[13], 0);
  EXPECT_EQ(r.Name_In[14], ' ');
}

TEST_F(FrontEnd, ClearBlanksAllButThePaths) {
  parser->SetName_In("John Smith");
  parser->SetName_Style("FML");
  parser->DoParse();
  // Without a parsed first name here, the blank results after Clear would prove nothing.
  ASSERT_EQ(parser->First(), "John");
  parser->Clear();
  EXPECT_EQ(parser->Name_In(), "");
  EXPECT_EQ(parser->First(), "");
  EXPECT_EQ(parser->Gender(), "");
  // A blank quality reads as "Low", not as an empty text.
  EXPECT_EQ(parser->Name_Quality(), "Low");
  EXPECT_EQ(parser->Reference_File_Path(), test::TestReferencePath());
  EXPECT_EQ(parser->Gender_File_Path(), test::TestGenderPath());
}

TEST_F(FrontEnd, ParseRunsTheEngineAndReadsItsResults) {
  parser->SetName_In("Dr. John A. Smith Jr and Mary Smith");
  parser->SetName_Style("fml&fml");
  parser->SetGender_Confidence("80");
  parser->SetCompany_Check(com::Variant(true));
  parser->DoParse();
  EXPECT_EQ(parser->Return_Code(), "");
  EXPECT_EQ(parser->Gender_Confidence(), "080");
  EXPECT_EQ(parser->Prefix(), "Dr.");
  EXPECT_EQ(parser->First(), "John");
  EXPECT_EQ(parser->Middle(), "A");
  EXPECT_EQ(parser->Last(), "Smith");
  EXPECT_EQ(parser->Suffix(), "Jr");
  EXPECT_EQ(parser->Name_Out(), "Dr. John A Smith Jr");
  EXPECT_EQ(parser->Gender(), "M");
  EXPECT_EQ(parser->Name_Quality(), "High");
  EXPECT_EQ(parser->First2(), "Mary");
  EXPECT_EQ(parser->Last2(), "Smith");
  EXPECT_EQ(parser->Gender2(), "F");

  // Late-bound, as the import handlers use it.
  com::ComPtr<com::IDispatch> d(parser.get());
  // d refers to the same object as parser, so these values replace the earlier ones. The method is
  // called by the name PARSE here, not DoParse as in C++.
  com::Put(d, "Name_In", std::string("Smith, John"));
  com::Put(d, "Name_Style", std::string("LFM"));
  com::Call(d, "PARSE");
  EXPECT_EQ(com::Get(d, "First").ToString(), "John");
  EXPECT_EQ(com::Get(d, "Last").ToString(), "Smith");
}

// The import handlers set only the paths, the name, the style and the company check: the inputs
// never assigned reach the engine as blank ones would (case as entered, no nicknames,
// last-first-middle where VARIABLE's words leave the order open, confidence "070"), and a
// style never assigned is refused.
TEST_F(FrontEnd, InputsNeverAssignedParseAsBlankOnes) {
  parser->SetName_In("public j");
  parser->SetName_Style("VARIABLE");
  parser->SetCompany_Check(com::Variant(true));
  parser->DoParse();
  EXPECT_EQ(parser->Return_Code(), "");
  EXPECT_EQ(parser->Last(), "public");
  EXPECT_EQ(parser->First(), "j");
  EXPECT_EQ(parser->Gender_Confidence(), "070");
  parser->SetName_In("bob jones");
  parser->SetName_Style("FML");
  parser->DoParse();
  EXPECT_EQ(parser->First(), "bob");
  EXPECT_EQ(parser->Gender(), "M");
  EXPECT_EQ(com::Get(parser->Nicknames().RawArray()->Get({0}), "Name").ToString(), "");

  auto fresh = com::MakeObject<Parse>();
  fresh->SetReference_File_Path(test::TestReferencePath());
  fresh->SetGender_File_Path(test::TestGenderPath());
  fresh->SetName_In("John Smith");
  fresh->DoParse();
  EXPECT_EQ(fresh->Return_Code(), "S00");
  EXPECT_EQ(fresh->First(), "");
}

// One extra character, the period, makes the style unknown. DoParse does not throw for it: the
// caller has to look at Return_Code, and the name fields stay blank.
TEST_F(FrontEnd, AnUnknownStyleComesBackAsItsCode) {
  parser->SetName_In("John Smith");
  parser->SetName_Style("FML.");
  parser->DoParse();
  EXPECT_EQ(parser->Return_Code(), "S00");
  EXPECT_EQ(parser->First(), "");
  EXPECT_EQ(parser->Gender(), "");
}

TEST_F(FrontEnd, NicknamesAreAnArrayOf65Entries) {
  parser->SetName_In("bob jones");
  parser->SetName_Style("FML");
  parser->SetNickname_Check(com::Variant(true));
  parser->DoParse();
  com::Variant list = parser->Nicknames();
  ASSERT_TRUE(list.IsArray());
  const com::SafeArray& a = *list.RawArray();
  // The array has its full 65 entries although only four names are found, so the loop below passes
  // over those with a blank name.
  ASSERT_EQ(a.size(), 65u);
  EXPECT_EQ(a.LBound(), 0);
  EXPECT_EQ(a.UBound(), 64);
  std::vector<std::string> names;
  for (std::int32_t i = 0; i <= 64; ++i) {
    com::Variant entry = a.Get({i});
    std::string name = com::Get(entry, "Name").ToString();
    if (!name.empty()) names.push_back(name + "/" + com::Get(entry, "Gender").ToString());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Bob/M", "Bobby/M", "Rob/M", "Robert/M"}));
  // No second person was parsed, yet Nicknames2 can be indexed at 0 and gives a blank name.
  com::Variant none = parser->Nicknames2();
  EXPECT_EQ(com::Get(none.RawArray()->Get({0}), "Name").ToString(), "");
}

TEST_F(FrontEnd, AMissingEngineLibraryRaisesAndKeepsTheRecord) {
  parser->SetName_In("John Smith");
  parser->SetName_Style("FML");
  parser->DoParse();
  // The path changes after a successful parse, so the next DoParse has to notice the change and
  // bind again instead of calling the engine it already has.
  SetEngineLibraryPath(test::TempPath("no-such-engine.so"));
  parser->SetName_In("Mary Jones");
  try {
    parser->DoParse();
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 53);
    EXPECT_NE(e.description().find("no-such-engine.so"), std::string::npos);
  }
  // The failed call leaves the results of the parse before it beside the new input: First is still
  // from John Smith, Name_In is already Mary Jones.
  EXPECT_EQ(parser->First(), "John");
  EXPECT_EQ(parser->Name_In(), "Mary Jones");
}

TEST_F(FrontEnd, NamesOutsideLatin1ComeBackUnchanged) {
  struct Row {
    const char* name;
    const char* style;
    const char* first;
    const char* last;
    const char* nameOut;
  };
  // Ł, ą and Ō lie outside ISO-8859-1, ë, Æ and ø inside it, so the rows mix both kinds. The first
  // two give the same person in both orders, which moves the characters to other positions between
  // input and output.
  const Row rows[] = {
      {"Łukasz Wąs", "FML", "Łukasz", "Wąs", "Łukasz Wąs"},
      {"Wąs, Łukasz", "LFM", "Łukasz", "Wąs", "Łukasz Wąs"},
      {"Zoë Ōtani", "FML", "Zoë", "Ōtani", "Zoë Ōtani"},
      {"Dr. Ærøskøbing Ÿves", "FML", "Ærøskøbing", "Ÿves", "Dr. Ærøskøbing Ÿves"},
  };
  for (const Row& row : rows) {
    parser->SetName_In(row.name);
    parser->SetName_Style(row.style);
    parser->DoParse();
    EXPECT_EQ(parser->First(), row.first) << row.name;
    EXPECT_EQ(parser->Last(), row.last) << row.name;
    EXPECT_EQ(parser->Name_Out(), row.nameOut) << row.name;
    EXPECT_EQ(parser->Name_In(), row.name);
  }
  parser->SetName_In("Łukasz Wąs");
  parser->SetName_Style("FML");
  // The case change has to reach the characters outside ISO-8859-1 too: ą becomes Ą.
  parser->SetOutput_Case("upper");
  parser->DoParse();
  EXPECT_EQ(parser->First(), "ŁUKASZ");
  EXPECT_EQ(parser->Last(), "WĄS");
}

TEST_F(FrontEnd, CharactersOutsideLatin1GoBackWhereTheyCameFrom) {
  struct Row {
    const char* name;
    const char* style;
    const char* last;
    const char* last2;
  };
  // Šmid and Žmid differ only in the character outside ISO-8859-1, so putting those back in the
  // wrong order would swap the two last names. In "Ašo Ažo" both belong to one person. ß is inside
  // ISO-8859-1 but has no upper-case letter there.
  const Row rows[] = {
      {"Anna Šmid & Paul Žmid", "FML&FML", "Šmid", "Žmid"},
      {"Ašo Ažo", "FML", "Ažo", ""},
      {"Straße & Maßen", "FML&FML", "Straße", "Maßen"},
  };
  for (const Row& row : rows) {
    parser->SetName_In(row.name);
    parser->SetName_Style(row.style);
    parser->DoParse();
    EXPECT_EQ(parser->Last(), row.last) << row.name;
    EXPECT_EQ(parser->Last2(), row.last2) << row.name;
  }
}

}  // namespace
}  // namespace nomivex

namespace nomivex {
namespace {

// The data files installed beside the handler library load and parse.
TEST(InstalledData, ParsesWithTheInstalledFiles) {
  SetEngineLibraryPath(NOMIVEX_ENGINE_LIBRARY);
  auto parser = com::MakeObject<Parse>();
  parser->SetReference_File_Path(std::string(NOMIVEX_APP_DIR) + "/Nomivex.ref");
  parser->SetGender_File_Path(std::string(NOMIVEX_APP_DIR) + "/Nomivex.gnd");
  parser->SetCompany_Check(com::Variant(true));
  parser->SetNickname_Check(com::Variant(true));
  parser->SetName_Style("FML&FML");
  parser->SetName_In("Mr. and Mrs. Robert A. Smith Jr. & Señora Maria Lopez");
  parser->DoParse();
  ASSERT_EQ(parser->Return_Code(), "");
  // The "and" inside the prefix does not split the name; the "&" does, and Señora begins the
  // second person.
  EXPECT_EQ(parser->Prefix(), "Mr. and Mrs.");
  EXPECT_EQ(parser->First(), "Robert");
  EXPECT_EQ(parser->Suffix(), "Jr.");
  EXPECT_EQ(parser->Gender(), "M");
  EXPECT_EQ(parser->Prefix2(), "Señora");
  EXPECT_EQ(parser->Gender2(), "F");
  com::Variant nicknames = parser->Nicknames();
  EXPECT_EQ(com::Get(nicknames.RawArray()->Get({0}), "Name").ToString(), "Bert");

  parser->SetName_In("First National Bank of Springfield");
  parser->DoParse();
  // The company check set above still holds, since only the name changes between these parses. A
  // company is reported by the gender code C.
  EXPECT_EQ(parser->Gender(), "C");
  EXPECT_EQ(parser->Company(), "First National Bank of Springfield");
  parser->SetName_In("Pat Jones");
  parser->DoParse();
  EXPECT_EQ(parser->Gender(), "N");
  parser->SetName_In("The Estate of Mary Jones");
  parser->DoParse();
  // The filtered words are kept apart from the name, so Mary is still read as the first name and
  // gives F.
  EXPECT_EQ(parser->Name_Filtered_Data(), "The Estate of");
  EXPECT_EQ(parser->Gender(), "F");
}

}  // namespace
}  // namespace nomivex
