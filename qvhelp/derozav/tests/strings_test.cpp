/*
 * Exercises the linked lists and the byte string that the indexing code is built on. The two list
 * helpers flatten a list into text so that one comparison covers both content and order, while the
 * string tests run tables of input and expected output or follow one object through several edits.
 * The reading tests write small files into a temporary folder and pull them back line by line,
 * including at the length limit. One test switches the process locale and has to restore it on
 * each way out, since the locale is shared by the whole test program.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "fixture.h"
#include "idb/ListBase.h"
#include "idb/String.h"

namespace {

struct Named : LISTNODE {
  explicit Named(char c) : Name(c) {}
  char Name;
};

// Casts each node without a check, so it may be used only on lists made up entirely of Named
// nodes.
std::string Names(const LISTBASE& list) {
  std::string out;
  for (LISTNODE* n = list.GetHead(); n; n = n->Next) out += static_cast<Named*>(n)->Name;
  return out;
}

// The brackets make empty entries visible: "a", an empty entry and "b" come out as "[a][][b]".
std::string Entries(const STRINGLIST& list) {
  std::string out;
  for (LISTNODE* n = list.GetHead(); n; n = n->Next) out += "[" + static_cast<STRINGNODE*>(n)->Value.Str() + "]";
  return out;
}

TEST(ListBaseTest, CountsFindsReversesAndKeeps) {
  LISTBASE list;
  EXPECT_EQ(list.GetTotalEntries(), 0);
  // This pointer is kept to check identity and not just the letter; the list links the very node
  // it was given.
  auto* c = new Named('c');
  list.AddNode(new Named('a'));
  list.AddNode(new Named('b'));
  list.AddNode(c);
  EXPECT_EQ(list.GetTotalEntries(), 3);
  EXPECT_EQ(list.GetNode(3), c);
  // Positions count from 1, but 0 is answered with the head as well, and a position past the end
  // gives null.
  EXPECT_EQ(list.GetNode(0), list.GetHead());
  EXPECT_EQ(list.GetNode(1), list.GetHead());
  EXPECT_EQ(list.GetNode(4), nullptr);
  list.Reverse();
  EXPECT_EQ(Names(list), "cba");
  EXPECT_EQ(list.GetHead(), c);
  EXPECT_EQ(static_cast<Named*>(list.GetTail())->Name, 'a');
  EXPECT_EQ(list.GetTail()->Next, nullptr);
  // After the reversal c is the head, so its successor is the node at position 2.
  EXPECT_EQ(list.GetNextNode(c), list.GetNode(2));
  EXPECT_EQ(list.GetNextNode(nullptr), nullptr);  // no node has no next one
  list.Reverse();
  EXPECT_EQ(Names(list), "abc");
  // Asking to keep more nodes than there are leaves the list as it was.
  list.KeepFirst(5);
  EXPECT_EQ(Names(list), "abc");
  list.KeepFirst(-1);  // no such node: nothing changes
  EXPECT_EQ(Names(list), "abc");
  list.KeepFirst(2);
  EXPECT_EQ(Names(list), "ab");
  EXPECT_EQ(static_cast<Named*>(list.GetTail())->Name, 'b');
  EXPECT_EQ(list.GetTail()->Next, nullptr);
  // Emptying has to reset the tail too, or it would go on pointing at a node that is no longer in
  // the list.
  list.KeepFirst(0);
  EXPECT_EQ(list.GetTotalEntries(), 0);
  EXPECT_EQ(list.GetTail(), nullptr);
}

TEST(StringTest, GrowsByTheFixedStepAndNeverShrinks) {
  STRING s;
  EXPECT_EQ(s.GetCapacity(), 20);
  // 25 characters and the terminator need 26 bytes. The capacity goes up by 18, from 20 to 38, and
  // is not fitted to the text.
  s.Cat(std::string(25, 'x').c_str());
  EXPECT_EQ(s.GetCapacity(), 38);
  s = "short";
  EXPECT_EQ(s.GetCapacity(), 38);
  EXPECT_EQ(s.GetLength(), 5);
}

TEST(StringTest, PositionsAreOneBased) {
  STRING s("ab");
  EXPECT_EQ(s.GetChr(0), 0);
  EXPECT_EQ(s.GetChr(1), 'a');
  EXPECT_EQ(s.GetChr(3), 0);
  // Writing past the end pads the gap with blanks: positions 3 and 4 are filled before "x" lands
  // on 5. Position 0 does not exist, so the next write is ignored.
  s.SetChr(5, 'x');
  EXPECT_EQ(s.Str(), "ab  x");
  s.SetChr(0, 'y');
  EXPECT_EQ(s.Str(), "ab  x");
  // Zero means not found, which is unambiguous because the first position is 1. The last backslash
  // of the five characters is the fourth.
  EXPECT_EQ(STRING("a\\b\\c").SearchReverse('\\'), 4);
  EXPECT_EQ(STRING("abc").SearchReverse('\\'), 0);
  EXPECT_EQ(STRING("abcabc").Search("ca"), 3);
  EXPECT_EQ(STRING("abcabc").SearchReverse("bc"), 5);
  EXPECT_EQ(STRING("ab").SearchReverse(""), 0);
  EXPECT_EQ(STRING("ab").SearchReverse("abc"), 0);
}

TEST(StringTest, Edits) {
  // The lambdas capture nothing, so they convert to plain function pointers. EraseAfter(3) keeps
  // positions 1 to 3, while EraseBefore(3) keeps position 3 itself, giving "cdef". XmlEscape
  // leaves an entity that is already there alone, so "&lt;" does not turn into "&amp;lt;".
  struct Case {
    const char* text;
    void (*edit)(STRING*);
    const char* expected;
  } cases[] = {
      {"abcdef", [](STRING* s) { s->EraseAfter(0); }, ""},
      {"abcdef", [](STRING* s) { s->EraseAfter(3); }, "abc"},
      {"abcdef", [](STRING* s) { s->EraseAfter(9); }, "abcdef"},
      {"abcdef", [](STRING* s) { s->EraseBefore(1); }, "abcdef"},
      {"abcdef", [](STRING* s) { s->EraseBefore(3); }, "cdef"},
      {"abcdef", [](STRING* s) { s->EraseBefore(9); }, ""},
      {"abef", [](STRING* s) { s->Insert(3, STRING("cd")); }, "abcdef"},
      {"", [](STRING* s) { s->Insert(5, STRING("cd")); }, "cd"},
      {"  a b \t\n", [](STRING* s) { s->TrimLeading(); s->TrimTrailing(); }, "a b"},
      {"a\tb", [](STRING* s) { s->MakePrintable(); }, "a b"},
      {"aBc", [](STRING* s) { s->UpperCase(); }, "ABC"},
      {"a<b & c&lt;d", [](STRING* s) { s->XmlEscape(); }, "a&lt;b &amp; c&lt;d"},
      {"&amp;lt;", [](STRING* s) { s->XmlEscape(); }, "&amp;lt;"},
      {"\"it's\" \xC3\xA9", [](STRING* s) { s->XmlEscape(); }, "&quot;it&apos;s&quot; \xC3\xA9"},
  };
  for (const Case& c : cases) {
    STRING s(c.text);
    c.edit(&s);
    EXPECT_EQ(s.Str(), c.expected) << c.text;
  }
  STRING r("a&amp;amp;b");
  // Replaced text is not scanned again: the "&" put in forms a new "&amp;" with the letters after
  // it, and that one stays. The result is the number of replacements.
  EXPECT_EQ(r.Replace("&amp;", "&"), 1);
  EXPECT_EQ(r.Str(), "a&amp;b");
}

TEST(StringTest, ComparesAndClassifies) {
  EXPECT_TRUE(STRING("abc") == "abc");
  EXPECT_FALSE(STRING("abc") == "abcd");
  EXPECT_TRUE(STRING("Title").CaseEquals("TITLE"));
  EXPECT_FALSE(STRING("Title").CaseEquals("TITLES"));
  // An empty string passes both as a number and as printable, so callers that need content must
  // check the length as well.
  EXPECT_TRUE(STRING("").IsNumber());
  EXPECT_TRUE(STRING("-12.5").IsNumber());
  EXPECT_FALSE(STRING("12 kg").IsNumber());
  EXPECT_TRUE(STRING("").IsPrint());
  EXPECT_FALSE(STRING("a\tb").IsPrint());
  STRING n;
  n = 42;
  EXPECT_EQ(n.Str(), "42");
  EXPECT_EQ(n.GetInt(), 42);
  // 233 stands for a byte above 127, which counts as part of a word.
  for (int c : {int('_'), int('A'), int('7'), 233}) EXPECT_TRUE(IsTermChar(c)) << c;
  for (int c : {' ', '-', '.', '\t'}) EXPECT_FALSE(IsTermChar(c)) << c;
  // An array and not a pointer to a literal, because the trimming is done in place.
  char text[] = "  padded \t";
  TrimCString(text);
  EXPECT_STREQ(text, "padded");
}

// The program runs under the user's locale (the desktop sets it from the environment); the
// strings classify and fold bytes as the C locale does whatever that locale is, so that an
// 8-bit locale's letters above 127 are neither upper-cased, folded together nor printable.
TEST(StringTest, BytesAreClassifiedAsInTheCLocaleWhateverTheProcessLocale) {
  // Copied into a string, because a later setlocale call may overwrite the buffer the returned
  // pointer refers to.
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  const char* latin1 = nullptr;
  // A locale counts only if toupper maps byte E9 to C9. That rules out multibyte locales of the
  // same name, in which the test would prove nothing.
  for (const char* name : {"de_DE", "fr_FR", "en_US.iso885915", "de_DE@euro"})
    if (std::setlocale(LC_CTYPE, name) && std::toupper(0xE9) == 0xC9) {
      latin1 = name;
      break;
    }
  // The skip macro returns from the test, so the locale is restored first.
  if (!latin1) {
    std::setlocale(LC_CTYPE, previous.c_str());
    GTEST_SKIP() << "no 8-bit Latin locale installed";
  }
  SCOPED_TRACE(latin1);
  STRING upper("caf\xE9");
  upper.UpperCase();
  EXPECT_EQ(upper.Str(), "CAF\xE9");
  EXPECT_FALSE(STRING("caf\xE9").CaseEquals("CAF\xC9"));
  EXPECT_FALSE(STRING("\xE9").IsPrint());
  STRING printable("a\xE9z");
  printable.MakePrintable();
  EXPECT_EQ(printable.Str(), "a z");
  EXPECT_NE(StrCaseCmp("\xE9", "\xC9"), 0);
  EXPECT_NE(StrNCaseCmp("a\xE9", "A\xC9", 2), 0);
  std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(StringTest, ReadsLinesAndFiles) {
  TempDir dir;
  // 25 bytes in all: 5 for the first line with its CR LF, 6 and 10 for the continued pair, and 4
  // for the last.
  const std::string path = dir.Write("lines.txt", "one\r\ntwo \\\ncontinued\nlast");
  FILE* f = std::fopen(path.c_str(), "r");
  STRING line;
  EXPECT_TRUE(line.FGet(f, 100));
  EXPECT_EQ(line.Str(), "one");
  // The backslash and the line end after it are dropped and the next line is appended, while the
  // blank before the backslash stays.
  EXPECT_TRUE(line.FGetMultiLine(f, 100));
  EXPECT_EQ(line.Str(), "two continued");
  EXPECT_TRUE(line.FGet(f, 100));
  EXPECT_EQ(line.Str(), "last");
  // At the end of the file the read fails and also clears the string, unlike ReadFile below, which
  // leaves the old text when the file cannot be opened.
  EXPECT_FALSE(line.FGet(f, 100));
  EXPECT_EQ(line.GetLength(), 0);
  std::fclose(f);
  STRING whole("kept");
  EXPECT_FALSE(whole.ReadFile(dir.File("missing").c_str()));
  EXPECT_EQ(whole.Str(), "kept");
  EXPECT_TRUE(whole.ReadFile(path.c_str()));
  EXPECT_EQ(whole.GetLength(), 25);
}

// A line of at most the limit reads whole with its end; a longer one is cut at the limit and
// its rest is the next line. A line that fills the limit exactly takes its end along, so no
// empty line follows it.
TEST(StringTest, LinesAtTheLimitReadWholeAndLongerOnesAreCut) {
  // Counts the characters of the text without its end: "abcd" and CR LF are six bytes, yet they
  // are read as one line.
  constexpr int kLimit = 4;
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one short, LF", "abc\nend\n", {"abc", "end"}},
      {"one short, CR LF", "abc\r\nend\r\n", {"abc", "end"}},
      {"at the limit, LF", "abcd\nend\n", {"abcd", "end"}},
      {"at the limit, CR LF", "abcd\r\nend\r\n", {"abcd", "end"}},
      {"one over, LF", "abcde\nend\n", {"abcd", "e", "end"}},
      {"one over, CR LF", "abcde\r\nend\r\n", {"abcd", "e", "end"}},
      {"an empty line after one at the limit", "abcd\n\nend", {"abcd", "", "end"}},
      {"a CR at the cut inside a longer line", "abcd\rx\nend\n", {"abcd", "\rx", "end"}},
      {"last line short, no end", "ab", {"ab"}},
      {"last line at the limit, no end", "abcd", {"abcd"}},
      {"last line one over, no end", "abcde", {"abcd", "e"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* f = std::fopen(dir.Write("lines.txt", c.text).c_str(), "r");
    ASSERT_TRUE(f);
    std::vector<std::string> lines;
    STRING line;
    while (line.FGet(f, kLimit)) lines.push_back(line.Str());
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(line.GetLength(), 0);
    std::fclose(f);
  }
  // A continued line that fills the limit takes its end along too.
  FILE* f = std::fopen(dir.Write("continued.txt", "abc\\\r\nde\nend\n").c_str(), "r");
  ASSERT_TRUE(f);
  STRING line;
  // The limit applies to each piece. "abc" and its backslash fill it exactly, then "de" is added,
  // so the joined line may be longer than the limit.
  EXPECT_TRUE(line.FGetMultiLine(f, kLimit));
  EXPECT_EQ(line.Str(), "abcde");
  EXPECT_TRUE(line.FGet(f, kLimit));
  EXPECT_EQ(line.Str(), "end");
  std::fclose(f);
}

TEST(StringListTest, SplitsJoinsAndFindsValues) {
  STRINGLIST list;
  // Splitting at a character keeps an empty last entry, whereas the string separator below drops
  // it but keeps empty ones in the middle. Each Split replaces the earlier entries.
  list.Split(',', STRING("12,13,"));
  EXPECT_EQ(Entries(list), "[12][13][]");
  list.Split("\n", STRING("a\nb\n"));
  EXPECT_EQ(Entries(list), "[a][b]");
  list.Split("\n", STRING("a\n\nb"));
  EXPECT_EQ(Entries(list), "[a][][b]");
  STRING joined;
  list.Join("|", &joined);
  EXPECT_EQ(joined.Str(), "a||b");

  STRINGLIST options;
  options.AddEntry("no equals");
  options.AddEntry(" KEY = v");
  options.AddEntry("key=second");
  STRING value("old");
  // The name is matched without regard to case or to blanks around it, and the first match wins.
  // The value keeps its leading blank. A name that is not there empties the result instead of
  // leaving it.
  options.GetValue("key", &value);
  EXPECT_EQ(value.Str(), " v");
  options.GetValue("other", &value);
  EXPECT_EQ(value.Str(), "");

  STRING out("untouched");
  EXPECT_FALSE(options.GetEntry(9, &out));
  EXPECT_EQ(out.Str(), "untouched");
  // Position 0 is answered with the first entry.
  EXPECT_TRUE(options.GetEntry(0, &out));
  EXPECT_EQ(out.Str(), "no equals");
  STRINGLIST sparse;
  sparse.SetEntry(0, STRING("ignored"));
  EXPECT_EQ(sparse.GetTotalEntries(), 0);
  // Setting an entry past the end fills the positions before it with empty entries.
  sparse.SetEntry(3, STRING("c"));
  EXPECT_EQ(Entries(sparse), "[][][c]");
  STRINGLIST copy;
  copy = sparse;
  EXPECT_EQ(Entries(copy), "[][][c]");
}

}  // namespace
