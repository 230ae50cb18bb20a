// Query texts: the tokenizer and string stack, infix to reverse Polish, the term notation,
// the query stack's words, and the synonym dictionary.
#include <gtest/gtest.h>

#include "fixture.h"
#include "idb/SearchQuery.h"
#include "idb/Synonyms.h"
#include "idb/Tokenizer.h"

namespace {

// Joins the tokens with "~", which none of the texts below contains, so that one string shows
// where each cut falls. Entries are numbered from 1. The mode has to be set before the entries are
// read, since it decides whether quotes stay in a token.
std::string Tokens(const std::string& text, int mode) {
  TOKENIZER tokens{STRING(text)};
  tokens.SetMode(mode);
  std::string out;
  STRING token;
  for (int i = 1; i <= tokens.GetTotalEntries(); ++i) {
    tokens.GetEntry(i, &token);
    out += (i > 1 ? "~" : "") + token.Str();
  }
  return out;
}

// Doubled symbols and "!" part words without blanks, while a single "&" or "|" stays inside its
// word: "a&b a|b" gives two tokens, "a&&b" three. "&!" counts as one token. A quoted text keeps
// its blanks and takes a following weight with it, but "\"x\":ab" keeps its quotes as they are. An
// opening brace also protects blanks; the closing brace is dropped.
TEST(TokenizerTest, CutsQueryTexts) {
  struct Case {
    const char* text;
    int mode;
    const char* tokens;
  } cases[] = {
      {"", 0, ""},
      {"   \t ", 0, ""},
      {"a!b", 0, "a~!~b"},
      {"a&b a|b", 0, "a&b~a|b"},
      {"a&&b", 0, "a~&&~b"},
      {"a&!b", 0, "a~&!~b"},
      {"title/help* && (index || \"full text\":2)", 0, "title/help*~&&~(~index~||~\"full text\":2~)"},
      {"\"full text\"", 1, "full text"},
      {"\"full text\":12", 1, "full text:12"},
      {"\"x\":ab", 0, "\"x\":ab"},
      {"RECT{1 2 3 4}", 0, "RECT{1 2 3 4"},
      // Unclosed: the quote stays an ordinary character (dropped when quotes are), the brace
      // restarts the token.
      {"ab\"cd", 0, "ab\"cd"},
      {"ab\"cd", 1, "abcd"},
      {"a{bc", 0, "bc"},
  };
  // The mode is part of the failure message because the same text occurs under both modes with
  // different results.
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text, c.mode), c.tokens) << c.text << " mode " << c.mode;
}

// Top reads the last string without removing it, so the count is still 3 afterwards. Pop returns
// false on an empty stack, which is what ends the loop below.
TEST(StringStackTest, PopsInReverseAndRefusesWhenEmpty) {
  STRINGSTACK stack;
  for (const char* s : {"a", "b", "c"}) stack.Push(STRING(s));
  STRING out("x");
  ASSERT_TRUE(stack.Top(&out));
  EXPECT_EQ(out.Str(), "c");
  EXPECT_EQ(stack.GetCount(), 3);
  std::string popped;
  while (stack.Pop(&out)) popped += out.Str();
  EXPECT_EQ(popped, "cba");
  // The preset text shows that a failed Pop or Top leaves the caller's string untouched instead of
  // clearing it.
  out = "kept";
  EXPECT_FALSE(stack.Pop(&out));
  EXPECT_FALSE(stack.Top(&out));
  EXPECT_EQ(out.Str(), "kept");
  EXPECT_TRUE(stack.IsEmpty());
}

// AND, OR and the others have equal rank and bind from the left: in "a OR b AND c" the AND first
// pushes out the waiting OR, giving "a b OR c AND". Parentheses alone change that order. Two terms
// side by side get the default operator. A lone term keeps its trailing blank, and an invalid
// query still yields a text, so callers must ask IsValid rather than test for an empty result.
TEST(InfixParserTest, ConvertsToReversePolish) {
  struct Case {
    const char* infix;
    const char* postfix;
    int valid;
  } cases[] = {
      {"task/42:3 and module/help", "task/42:3 module/help AND", 1},
      {"keywords/index*:5 or title/index*:4 or content/index*",
       "keywords/index*:5 title/index*:4 OR content/index* OR", 1},
      {"a b", "a b AND", 1},
      {"a OR b AND c", "a b OR c AND", 1},
      {"a AND (b OR c)", "a b c OR AND", 1},
      {"a || b", "a b OR", 1},
      {"a or b", "a b OR", 1},
      {"a &! b", "a b ANDNOT", 1},
      {"a NEAR b", "a b NEAR", 1},
      {"a", "a ", 1},
      {"a AND", "a AND", 0},
      {"AND a", "a AND", 0},
      {"(a", "a (", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    STRING postfix;
    // The constructor does the whole conversion and writes through the pointer, so the result can
    // be compared at once.
    INFIXPARSER parser(STRING(c.infix), &postfix);
    EXPECT_EQ(postfix.Str(), c.postfix) << c.infix;
    EXPECT_EQ(parser.IsValid(), c.valid) << c.infix;
  }
}

// The same output string serves three parsers in turn, and each result is compared whole, so a
// conversion replaces the earlier text and does not append to it.
TEST(InfixParserTest, DefaultOperatorOfAtMostSevenCharacters) {
  STRING postfix;
  // Room for seven characters and the closing zero, the longest operator text the parser keeps.
  char op[8];
  INFIXPARSER orParser(STRING("a b"), &postfix, "OR");
  EXPECT_EQ(postfix.Str(), "a b OR");
  // An operator text of no known word is written only where it leaves at the end (or a ")"),
  // and as an empty text where the next term flushes it.
  INFIXPARSER otherParser(STRING("a b c"), &postfix, "XOR");
  // The XOR between a and b is flushed by c as an empty text, hence the two blanks; the one
  // between b and c leaves at the end and is written out.
  EXPECT_EQ(postfix.Str(), "a b  c XOR");
  EXPECT_EQ(otherParser.IsValid(), 1);
  // Nine characters are over the limit, so the operator becomes AND; it is not cut to seven.
  INFIXPARSER longParser(STRING("a b"), &postfix, "TOOLONGOP");
  longParser.GetDefaultOperator(op);
  EXPECT_STREQ(op, "AND");
  EXPECT_EQ(postfix.Str(), "a b AND");
  STRING message;
  EXPECT_EQ(longParser.GetErrorMessage(&message), 0);
}

// A token reads as field/term*:weight. The first slash ends the field and a second one ends the
// term, so "a/b/c" gives field A and term b. A slash or colon with nothing after it stays in the
// term. Field names are put in upper case, terms are not.
TEST(SearchQueryTest, ReadsTheTermNotation) {
  struct Case {
    const char* token;
    const char* term;
    const char* field;  // null: no field
    const char* weight;  // null: no weight
    bool truncated;
  } cases[] = {
      {"keywords/help*:5", "help", "KEYWORDS", "5", true},
      {"content/help*", "help", "CONTENT", nullptr, true},
      {"help", "help", nullptr, nullptr, false},
      {"a/b/c", "b", "A", nullptr, false},
      {"help:", "help:", nullptr, nullptr, false},
      {"help/", "help/", nullptr, nullptr, false},
      {"/help", "help", "", nullptr, false},
  };
  for (const Case& c : cases) {
    STRING term, field, weight;
    ATTRIBUTELIST attributes;
    ReadTermToken(STRING(c.token), &term, &attributes);
    EXPECT_EQ(term.Str(), c.term) << c.token;
    // The return value tells an empty field from an absent one: "/help" has a field named "",
    // "help" has none.
    ASSERT_EQ(attributes.GetFieldName(&field), c.field != nullptr) << c.token;
    if (c.field) {
      EXPECT_EQ(field.Str(), c.field) << c.token;
    }
    ASSERT_EQ(attributes.GetTermWeight(&weight), c.weight != nullptr) << c.token;
    if (c.weight) {
      EXPECT_EQ(weight.Str(), c.weight) << c.token;
    }
    EXPECT_EQ(attributes.IsRightTruncated(), c.truncated) << c.token;
  }
}

// The stack's objects from the top: "op<type>" or the term.
std::vector<std::string> StackItems(const SEARCHQUERY& query) {
  QUERYSTACK stack;
  query.GetQueryStack(&stack);
  std::vector<std::string> items;
  // Popped objects belong to the caller, so each is deleted once its text is in the list. Object
  // type 2 marks an operator.
  for (QUERYOBJ* o; stack.Pop(&o);) {
    STRING term;
    o->GetTerm(&term);
    items.push_back(o->GetObjectType() == 2 ? "op" + std::to_string(o->GetOperatorType()) : term.Str());
    delete o;
  }
  return items;
}

// Operator type 2 is AND and 1 is OR. GetWords lists the terms from the top of the stack, so the
// last word of the query comes first, with its field and weight put back.
TEST(SearchQueryTest, PostfixWordsAndTheirOrder) {
  SEARCHQUERY query;
  query.SetPostfix(STRING("task/42:3 module/help AND"));
  EXPECT_EQ(StackItems(query), (std::vector<std::string>{"op2", "help", "42"}));
  STRING words;
  query.GetWords(&words);
  EXPECT_EQ(words.Str(), "MODULE/help TASK/42:3");

  query.SetText(STRING("note"));
  // A copy takes over the stack but not the text given to SetText.
  const SEARCHQUERY copy(query);
  STRING text;
  copy.GetText(&text);
  EXPECT_EQ(text.Str(), "");
  EXPECT_EQ(StackItems(copy), StackItems(query));

  // Plain words replace the earlier query and are joined by OR as they arrive: help, index, OR,
  // search, OR, which reads backwards from the top.
  query.SetWords(STRING("help index search"));
  EXPECT_EQ(StackItems(query), (std::vector<std::string>{"op1", "search", "op1", "index", "help"}));
  query.SetWords(STRING("x y"));
  query.GetWords(&words);
  EXPECT_EQ(words.Str(), "y x");
}

// Reverse Polish text knows the four operator words in any case (not the infix symbols); plain
// words take every token as a term, operator words included.
TEST(SearchQueryTest, OperatorWordsInPostfixAndInPlainWords) {
  // The items are listed from the top of the stack, so each row reads as the text backwards. The
  // second row also fixes the numbers 3 for ANDNOT and 15 for NEAR. In the last row "or" is a term
  // like its neighbours, so three terms bring two OR operators.
  const struct { bool postfix; const char* text; std::vector<std::string> items; } cases[] = {
      {true, "a b and", {"op2", "b", "a"}},
      {true, "a b Or c andnot d near", {"op15", "d", "op3", "c", "op1", "b", "a"}},
      {true, "a b ||", {"||", "b", "a"}},
      {true, "\"full text\":2 x AND", {"op2", "x", "full text"}},
      {false, "a or b", {"op1", "b", "op1", "or", "a"}},
  };
  for (const auto& c : cases) {
    SEARCHQUERY query;
    if (c.postfix) query.SetPostfix(STRING(c.text));
    else query.SetWords(STRING(c.text));
    EXPECT_EQ(StackItems(query), c.items) << c.text;
  }
  SEARCHQUERY quoted;
  quoted.SetPostfix(STRING("\"full text\":2"));
  STRING words;
  quoted.GetWords(&words);
  // The quotes are gone once a term is on the stack, so this text would not read back as one term.
  EXPECT_EQ(words.Str(), "full text:2");
}

TEST(InfixParserTest, ErrorTextIsGivenOnlyOnceSet) {
  INFIXPARSER parser;
  STRING message("kept");
  EXPECT_EQ(parser.GetErrorMessage(&message), 0);
  EXPECT_EQ(message.Str(), "kept");
  parser.SetErrorMessage(STRING("Unbalanced query"));
  EXPECT_EQ(parser.GetErrorMessage(&message), 1);
  EXPECT_EQ(message.Str(), "Unbalanced query");
  char op[8];
  parser.SetDefaultOperator("ANDNOT");
  parser.GetDefaultOperator(op);
  EXPECT_STREQ(op, "ANDNOT");
  // Eight characters are one too many: the operator goes back to AND and does not stay at the
  // earlier ANDNOT.
  parser.SetDefaultOperator("12345678");
  parser.GetDefaultOperator(op);
  EXPECT_STREQ(op, "AND");
}

// GetEntry returns false past the last entry, which ends the loop without asking for a count.
std::vector<std::string> Expanded(const SYNONYMS& synonyms, const char* word) {
  STRINGLIST list;
  synonyms.Expand(STRING(word), &list);
  std::vector<std::string> out;
  STRING w;
  for (int i = 1; list.GetEntry(i, &w); ++i) out.push_back(w.Str());
  return out;
}

TEST(SynonymsTest, BuildsThenOpensTheDictionary) {
  TempDir dir;
  // Empty lines and comments define nothing; a line of blanks alone defines an empty term.
  const std::string source =
      dir.Write("defs.txt", "help=aid + assistance\n# a comment\n   # another\n\n   \nfix = mend\n");
  // Cuts the closing slash off the folder's path, so the dictionary is given a folder name without
  // one.
  const STRING path(dir.File("").substr(0, dir.Path().size() - 1).c_str());
  SYNONYMS built(STRING(source.c_str()), path, STRING("qvp"));
  EXPECT_EQ(ReadAll(dir.File("qvp.syn")), "HELP=AID+ASSISTANCE\n=\nFIX =MEND\n");
  // The first pass checks the tables left in memory by the build, the second those read back from
  // disk; both must give the same answers.
  for (int pass = 0; pass < 2; ++pass) {
    SYNONYMS opened(path, STRING("qvp"));
    const SYNONYMS& s = pass == 0 ? built : opened;
    ASSERT_EQ(s.GetMainTermCount(), 3);
    ASSERT_EQ(s.GetSynonymCount(), 4);
    SYNONYMTERM blank, aid, assistance;
    // Synonym entries are numbered from 0, unlike the string lists, and the empty term comes first
    // although its line is the second. Offsets are byte positions in the .syn file:
    // "HELP=AID+ASSISTANCE\n" takes bytes 0 to 19, so the empty line's "=" is at 20 and its
    // synonym at 21.
    s.GetSynonymEntry(0, &blank);
    s.GetSynonymEntry(1, &aid);
    s.GetSynonymEntry(2, &assistance);
    EXPECT_EQ(blank.Term.Str(), "");
    EXPECT_EQ(blank.Offset, 21);
    EXPECT_EQ(blank.MainOffset, 20);
    EXPECT_EQ(aid.Offset, 5);
    EXPECT_EQ(assistance.Offset, 9);
    EXPECT_EQ(assistance.MainOffset, 0);
    STRING main;
    s.GetMainTerm(STRING("assistance"), &main);
    EXPECT_EQ(main.Str(), "HELP");
    // A word the dictionary does not know comes back as it was given, case included.
    s.GetMainTerm(STRING("other"), &main);
    EXPECT_EQ(main.Str(), "other");
    EXPECT_EQ(Expanded(s, "help"), (std::vector<std::string>{"HELP", "AID", "ASSISTANCE\n"}));
    EXPECT_EQ(Expanded(s, "other"), (std::vector<std::string>{"other"}));
    int offset = 0;
    EXPECT_EQ(s.FindMainTerm(STRING("fix"), &offset), 0);  // stored as "FIX " with its blank
  }
}

TEST(SynonymsTest, LongDictionariesLoadWholeAndBadCountsOrAMissingSourceChangeNothing) {
  TempDir dir;
  std::string defs;
  for (int i = 0; i < 150; ++i) defs += "w" + std::to_string(i) + "=s" + std::to_string(i) + "\n";
  const STRING path(dir.File("").substr(0, dir.Path().size() - 1).c_str());
  // The unnamed object ends with this statement, so the next one has to take its entries from
  // disk.
  SYNONYMS(STRING(dir.Write("defs.txt", defs).c_str()), path, STRING("big"));
  SYNONYMS opened(path, STRING("big"));
  EXPECT_EQ(opened.GetMainTermCount(), 150);
  EXPECT_EQ(opened.GetSynonymCount(), 150);
  STRING main;
  opened.GetMainTerm(STRING("s149"), &main);
  EXPECT_EQ(main.Str(), "W149");

  // A definitions file that is not there leaves the dictionary as it was.
  SYNONYMS(STRING(dir.File("missing.txt").c_str()), path, STRING("big"));
  EXPECT_EQ(SYNONYMS(path, STRING("big")).GetMainTermCount(), 150);

  // An index whose count is larger than the file holds is not read.
  const uint32_t words[] = {1000000, 0};
  dir.Write("big.spx", std::string(reinterpret_cast<const char*>(words), sizeof words));
  SYNONYMS damaged(path, STRING("big"));
  // Main terms and synonyms are read separately, so the damaged index costs the main terms alone.
  EXPECT_EQ(damaged.GetMainTermCount(), 0);
  EXPECT_EQ(damaged.GetSynonymCount(), 150);
}

TEST(SynonymsTest, ExpansionWidensTermsWithinTheirField) {
  TempDir dir;
  const STRING path(dir.File("").substr(0, dir.Path().size() - 1).c_str());
  SYNONYMS(STRING(dir.Write("defs.txt", "help=aid+assistance\n").c_str()), path, STRING("qvp"));
  SEARCHQUERY query;
  query.SetPostfix(STRING("title/assistance"));
  query.ExpandSynonyms();  // nothing attached: unchanged
  STRING words;
  query.GetWords(&words);
  EXPECT_EQ(words.Str(), "TITLE/assistance");
  query.AttachSynonyms(path, STRING("qvp"));
  query.ExpandSynonyms();
  query.GetWords(&words);
  // The term is traced to its main term HELP, then replaced by HELP, AID and ASSISTANCE, each
  // under TITLE. GetWords reads from the top, so they appear in reverse.
  EXPECT_EQ(words.Str(), "TITLE/ASSISTANCE TITLE/AID TITLE/HELP");
}

}  // namespace
